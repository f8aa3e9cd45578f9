#pragma once

#include "Core/EntityHandle.h"
#include "World/SlotChunks.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

struct Entity;
struct Component;

// The components of one type, whoever owns the entities: a sparse index by entity (its registry
// slot) to a dense list of (entity, component). Lookup is one index; a pass over every component of
// the type walks the dense list. Components are built in place in fixed chunks, so a component
// never moves while it lives (systems and games keep pointers to them), and the chunks fill in
// order, so a pass over a type reads its components mostly in address order.
class ComponentPoolBase
{
public:
    virtual ~ComponentPoolBase() = default;
    // The entity's component of this type, or null.
    Component* Find(uint32_t entitySlot) const
    {
        return entitySlot < m_ByEntity.size() ? m_ByEntity[entitySlot] : nullptr;
    }
    // Destroys the entity's component; false if it had none.
    virtual bool Remove(uint32_t entitySlot) = 0;
    size_t Size() const { return m_Entities.size(); }
    Entity* EntityAt(size_t i) const { return m_Entities[i]; }
    Component* ComponentAt(size_t i) const { return m_Components[i]; }
    uint32_t SlotAt(size_t i) const { return m_Slots[i]; }

protected:
    // By entity slot: the component (null: none), read by every lookup, and its dense index + 1,
    // read only to remove it.
    std::vector<Component*> m_ByEntity;
    std::vector<uint32_t> m_Sparse;
    std::vector<Entity*> m_Entities;
    std::vector<Component*> m_Components;
    std::vector<uint32_t> m_Slots; // the entity slot of each dense entry
};

template <typename T> class ComponentPool final : public ComponentPoolBase
{
public:
    ~ComponentPool() override
    {
        for (Component* component : m_Components)
            static_cast<T*>(component)->~T();
    }

    T* Add(uint32_t entitySlot, Entity* entity)
    {
        T* component = new (m_Storage.Allocate()) T();
        if (entitySlot >= m_Sparse.size())
        {
            m_Sparse.resize(entitySlot + 1 + entitySlot / 2, 0);
            m_ByEntity.resize(m_Sparse.size(), nullptr);
        }
        m_Entities.push_back(entity);
        m_Components.push_back(component);
        m_Slots.push_back(entitySlot);
        m_Sparse[entitySlot] = static_cast<uint32_t>(m_Components.size());
        m_ByEntity[entitySlot] = component;
        return component;
    }

    bool Remove(uint32_t entitySlot) override
    {
        if (entitySlot >= m_Sparse.size() || m_Sparse[entitySlot] == 0)
            return false;
        const size_t i = m_Sparse[entitySlot] - 1;
        T* component = static_cast<T*>(m_Components[i]);
        component->~T();
        m_Storage.Free(component);
        // The last entry takes the hole.
        const size_t last = m_Components.size() - 1;
        if (i != last)
        {
            m_Entities[i] = m_Entities[last];
            m_Components[i] = m_Components[last];
            m_Slots[i] = m_Slots[last];
            m_Sparse[m_Slots[i]] = static_cast<uint32_t>(i + 1);
        }
        m_Entities.pop_back();
        m_Components.pop_back();
        m_Slots.pop_back();
        m_Sparse[entitySlot] = 0;
        m_ByEntity[entitySlot] = nullptr;
        return true;
    }

private:
    SlotChunks<T> m_Storage;
};
