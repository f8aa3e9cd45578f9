/*
 * Base state for systems: Init sets a flag once, Start stores the array addresses, Uninit clears
 * all three, and the entity and component events default to doing nothing.
 */
#include "Systems/ECSystem.h"

#include "Core/Report.h"

ECSystem::ECSystem()
{
    ECSystem::Uninit();
}

ECSystem::~ECSystem()
{
    ECSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~ECSystem");
    // The derived part is already destroyed here, so the handler can no longer reach its
    // overrides.
    if (s_Destroyed != nullptr)
        s_Destroyed(this);
}

bool ECSystem::Init()
{
    if (m_IsInitialized)
        return false;
    m_IsInitialized = true;
    return true;
}

void ECSystem::Uninit()
{
    m_Entities = nullptr;
    m_Components = nullptr;
    m_IsInitialized = false;
}

void ECSystem::Start(Entity** entities, ComponentList** components)
{
    m_Entities = entities;
    m_Components = components;
}

void ECSystem::OnEntityAdded(Entity*)
{
}

void ECSystem::OnComponentAdded(Entity*)
{
}

void ECSystem::OnComponentRemoved(Entity*, Component*)
{
}

void ECSystem::OnEntityRemoved(Entity*)
{
}

void ECSystem::OnArraysMoved(Entity** entities, ComponentList** components)
{
    // Both null means Start has not run since the last Uninit.
    if (m_Entities == nullptr && m_Components == nullptr)
        return;
    m_Entities = entities;
    m_Components = components;
}
