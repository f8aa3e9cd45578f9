#pragma once

#include <cstdint>
#include <list>

// Base of every component. A component type is identified by a one-bit type flag whose bit
// position is also the systems-table position of the system that serves it.
struct Component
{
    virtual ~Component() = default;
    virtual uint32_t GetType() const = 0;
};

using ComponentList = std::list<Component*>;
