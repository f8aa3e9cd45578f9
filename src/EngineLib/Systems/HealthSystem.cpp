/*
 * Reads and changes health on an entity's HealthComponent, found anew on each call; the system
 * keeps no health itself, and an entity without the component is left alone.
 */
#include "Systems/HealthSystem.h"

#include "Components/ComponentStore.h"
#include "Components/HealthComponent.h"
#include "Core/Report.h"

HealthSystem* HealthSystem::GetInstance()
{
    static HealthSystem instance;
    return &instance;
}

HealthSystem::HealthSystem()
{
    HealthSystem::Uninit();
}

HealthSystem::~HealthSystem()
{
    HealthSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~HealthSystem");
}

bool HealthSystem::Init()
{
    ECSystem::Init();
    // Tests this class's own flag, which hides the base's, so the base Init just above does not
    // affect it.
    if (m_IsInitialized)
        return false;
    m_ComponentType = HealthComponent::typeFlag;
    m_Order = 2;
    m_IsInitialized = true;
    return true;
}

void HealthSystem::Uninit()
{
    m_IsInitialized = false;
}

float HealthSystem::GetHealth(Entity* entity) const
{
    HealthComponent* health = FindComponent<HealthComponent>(entity);
    return health != nullptr ? health->health : -1.0f;
}

// Stores the value as given: the cap and the death mark are applied in ChangeHealth.
void HealthSystem::SetHealth(Entity* entity, float value)
{
    if (HealthComponent* health = FindComponent<HealthComponent>(entity))
        health->health = value;
}

bool HealthSystem::ChangeHealth(Entity* entity, float amount)
{
    HealthComponent* health = FindComponent<HealthComponent>(entity);
    if (health == nullptr)
        return false;
    // With a maximum of 100, 90 + 25 is cut to 100, and 10 - 30 becomes 0 and marks death. Later
    // healing leaves isDead set.
    health->health += amount;
    if (health->health > health->maxHealth)
        health->health = health->maxHealth;
    if (health->health <= 0.0f)
    {
        health->health = 0.0f;
        health->isDead = true;
    }
    return true;
}
