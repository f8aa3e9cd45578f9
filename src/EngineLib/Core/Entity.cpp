#include "Core/Entity.h"

#include "Core/Script.h"
#include "Core/Transform.h"

int32_t Entity::nextEntityId = 0;

Entity::Entity() : id(nextEntityId++), transform(new Transform())
{
}

Entity::~Entity()
{
    if (script != nullptr)
        script->OnDestroy();
    // The entity owns its transform; render items of the entity are dropped before it is deleted.
    delete transform;
    transform = nullptr;
}
