#include "Core/Entity.h"

#include "Core/Script.h"
#include "World/EntityRegistry.h"
#include "World/EntityStorage.h"
#include "World/TransformStorage.h"

#include <algorithm>

int32_t Entity::nextEntityId = 0;
int32_t Entity::s_ChildCount = 0;
Entity::WorldHooks Entity::s_Hooks;

// The passes over every entity read one cache line each.
static_assert(sizeof(void*) != 8 || sizeof(Entity) == 64, "an entity is 64 bytes");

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

Entity::Links& Entity::GetOrMakeLinks()
{
    if (m_Links == nullptr)
        m_Links = std::make_unique<Links>();
    return *m_Links;
}
