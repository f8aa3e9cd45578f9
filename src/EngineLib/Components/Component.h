#pragma once

#include <cstdint>
#include <list>

// Base of every component. The engine's component types are identified by a one-bit type flag
// whose bit position is also the systems-table position of the system that serves it. A game's
// own component types need no flag (GetType gives 0): as many as it likes, found by their type.
struct Component
{
    virtual ~Component() = default;
    virtual uint32_t GetType() const { return 0; }

    // Whether a component found under this type's flag is of this type. Types that share a flag
    // with others (the collider shapes) hide this with their own test.
    static bool IsOwnType(const Component&) { return true; }
};

using ComponentList = std::list<Component*>;
