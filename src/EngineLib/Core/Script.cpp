/*
 * Ties a new script to its entity and ignores collisions by default.
 */
#include "Core/Script.h"

#include "Core/Entity.h"

EntityScript::EntityScript(Entity* entity) : m_Entity(entity)
{
    entity->script = this;
}

void EntityScript::OnCollision(CollisionResult)
{
}
