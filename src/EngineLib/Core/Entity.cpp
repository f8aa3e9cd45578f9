#include "Core/Entity.h"

#include <memory>

int32_t Entity::nextEntityId = 0;
int32_t Entity::s_ChildCount = 0;
Entity::WorldHooks Entity::s_Hooks;

// The passes over every entity read one cache line each.
static_assert(sizeof(void*) != 8 || sizeof(Entity) == 64, "an entity is 64 bytes");

Entity::Links& Entity::GetOrMakeLinks()
{
    if (m_Links == nullptr)
        m_Links = std::make_unique<Links>();
    return *m_Links;
}
