#include "Core/Entity.h"

#include "Core/Script.h"
#include "Managers/SystemsManager.h"

int32_t Entity::nextEntityId = 0;

Entity::Entity() : id(nextEntityId++), transform(&m_Transform)
{
}

Entity::~Entity()
{
    if (script != nullptr)
        script->OnDestroy();
    if (!m_IsHandedOver && componentMask != 0)
        SystemsManager::OnUnplacedEntityDeleted(this);
}
