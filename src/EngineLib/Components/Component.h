#pragma once

#include <cstdint>
#include <list>

// Base of every component. A component type is identified by a one-bit type flag whose bit
// position is also the systems-table position of the system that serves it.
struct Component
{
    virtual ~Component() = default;
    virtual uint32_t GetType() const = 0;

    // Whether a component found under this type's flag is of this type. Types that share a flag
    // with others (the collider shapes) hide this with their own test.
    static bool IsOwnType(const Component&) { return true; }
};

using ComponentList = std::list<Component*>;
