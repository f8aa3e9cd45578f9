// An entity's memory, handle and transform come from the world's storage: Entity.h declares
// these members, and they are defined here, beside the storage they use, so that the entity's
// own folder does not include the world's.
#include "Core/Entity.h"

#include "Core/Script.h"
#include "World/EntityRegistry.h"
#include "World/EntityStorage.h"
#include "World/TransformStorage.h"

#include <algorithm>

void* Entity::operator new(size_t size)
{
    return EntityStorage::Allocate(size);
}

void Entity::operator delete(void* place, size_t size)
{
    EntityStorage::Free(place, size);
}

Entity::Entity() : id(nextEntityId++), transform(TransformStorage::Acquire()), m_OwnedTransform(transform)
{
    transform->m_IsDirty.MarkInto(&m_TransformMarked);
    m_Handle = EntityRegistry::Register(this);
}

Entity::~Entity()
{
    if (m_Placement == Placement::Made && s_Hooks.deletedUnplaced != nullptr)
    {
        // Deleted by its maker, never in the world: the world's removal path takes what the
        // engine made for it (script ended, components, key callbacks, render items).
        s_Hooks.deletedUnplaced(*this);
    }
    else if (m_Ending == Ending::None && script != nullptr)
    {
        m_Ending = Ending::ScriptEnded;
        script->OnDestroy();
    }
    // Whatever order a batch deletes them in, no link is left pointing at this entity.
    if (m_Links != nullptr)
    {
        if (Entity* parent = m_Links->parent)
        {
            std::vector<Entity*>& siblings = parent->m_Links->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            --s_ChildCount;
        }
        for (Entity* child : m_Links->children)
        {
            child->m_Links->parent = nullptr;
            --s_ChildCount;
        }
    }
    EntityRegistry::Unregister(m_Handle);
    TransformStorage::Release(m_OwnedTransform);
}
