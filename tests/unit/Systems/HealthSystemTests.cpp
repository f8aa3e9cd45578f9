/*
 * Checks the arithmetic of health and death through HealthSystem calls on freshly spawned
 * entities. ChangeHealth adds to the stored value, holds the result between zero and maxHealth and
 * marks the entity dead when it lands on zero, while SetHealth stores its number untouched and
 * leaves isDead alone. The other tests cover a heal after death and an entity that has no health
 * component.
 */
#include "common/EngineFixture.h"

#include "Components/HealthComponent.h"
#include "Systems/HealthSystem.h"

#include <optional>

namespace
{
using HealthSystemTest = EngineFixture;

TEST_F(HealthSystemTest, ChangeRules)
{
    struct Case
    {
        const char* name;
        // Empty means the change applies to the starting 20: -25 would give -5 and is held at 0.
        std::optional<float> set; // SetHealth before the change
        float change;
        float expectedHealth;
        bool expectedDead;
    };
    const Case cases[] = {
        {"heal on full is capped", {}, 5.0f, 20.0f, false},
        {"overkill pins at zero", {}, -25.0f, 0.0f, true},
        {"exactly zero dies", {}, -20.0f, 0.0f, true},
        {"partial damage", {}, -7.5f, 12.5f, false},
        {"set above max then zero change caps", 50.0f, 0.0f, 20.0f, false},
        {"set below zero then zero change dies", -3.0f, 0.0f, 0.0f, true},
        {"zero change at zero dies", 0.0f, 0.0f, 0.0f, true},
    };
    HealthSystem* healthSystem = HealthSystem::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new entity per case, because isDead stays set once a case has killed its entity.
        Entity* e = Spawn();
        HealthComponent* health = systems->AddComponent<HealthComponent>(e);
        EXPECT_EQ(health->health, 20.0f);
        EXPECT_EQ(health->maxHealth, 20.0f);
        EXPECT_FALSE(health->isDead);
        if (c.set)
        {
            healthSystem->SetHealth(e, *c.set);
            EXPECT_EQ(healthSystem->GetHealth(e), *c.set) << "SetHealth stores as given";
            EXPECT_FALSE(health->isDead);
        }
        EXPECT_TRUE(healthSystem->ChangeHealth(e, c.change));
        EXPECT_EQ(health->health, c.expectedHealth);
        EXPECT_EQ(health->isDead, c.expectedDead);
        game->Update();
    }
}

TEST_F(HealthSystemTest, DeathIsNeverUndone)
{
    Entity* e = Spawn();
    systems->AddComponent<HealthComponent>(e);
    HealthSystem* healthSystem = HealthSystem::GetInstance();
    healthSystem->ChangeHealth(e, -25.0f);
    healthSystem->ChangeHealth(e, 10.0f);
    EXPECT_EQ(healthSystem->GetHealth(e), 10.0f);
    EXPECT_TRUE(systems->GetComponent<HealthComponent>(e)->isDead);
}

TEST_F(HealthSystemTest, EntityWithoutHealth)
{
    Entity* e = Spawn();
    HealthSystem* healthSystem = HealthSystem::GetInstance();
    EXPECT_EQ(healthSystem->GetHealth(e), -1.0f);
    healthSystem->SetHealth(e, 5.0f);
    EXPECT_FALSE(healthSystem->ChangeHealth(e, 1.0f));
    // Neither SetHealth nor ChangeHealth may create the component they did not find.
    EXPECT_FALSE(systems->HasAnyComponent(e));
    EXPECT_FALSE(healthSystem->Init()) << "already initialised";
    EXPECT_EQ(healthSystem->GetOrder(), 2);
}
} // namespace
