#include "Core/Entity.h"
#include "World/EntityRegistry.h"
#include "World/EntityStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// What the game manager asks before it touches a pointer it was given: is it an entity now?
// Entities made with new, on the stack and inside other objects are all answered without reading
// them, and a deleted one is not an entity any more, whoever took its memory since.
TEST(EntityStorageTest, TellsLiveEntitiesWhereverTheyLive)
{
    struct Holder
    {
        int before = 0;
        Entity member;
    };
    const size_t before = EntityRegistry::Count();
    Entity onStack;
    auto held = std::make_unique<Holder>();
    std::vector<Entity*> made;
    for (int i = 0; i < 3000; ++i) // several chunks
        made.push_back(new Entity());

    EXPECT_TRUE(EntityRegistry::Contains(&onStack));
    EXPECT_TRUE(EntityRegistry::Contains(&held->member));
    for (Entity* e : made)
        ASSERT_TRUE(EntityRegistry::Contains(e));
    EXPECT_EQ(EntityRegistry::Count(), before + 3002);
    // An address inside an entity is not one.
    EXPECT_FALSE(EntityRegistry::Contains(reinterpret_cast<const Entity*>(reinterpret_cast<const char*>(made[7]) + 8)));

    Entity* gone = made[1500];
    delete gone;
    EXPECT_FALSE(EntityRegistry::Contains(gone));
    // Its address is kept out of reuse until thousands of entities went after it, so a pointer
    // kept to it is still told from the entities made since.
    std::vector<Entity*> later;
    for (int i = 0; i < 5000; ++i)
    {
        later.push_back(new Entity());
        ASSERT_NE(later.back(), gone) << "reused after " << i << " new entities";
    }
    EXPECT_FALSE(EntityRegistry::Contains(gone));
    for (Entity* e : later)
        delete e;
    Entity* again = new Entity();
    EXPECT_TRUE(EntityRegistry::Contains(again));
    made[1500] = again;

    for (Entity* e : made)
        delete e;
    for (Entity* e : made)
        ASSERT_FALSE(EntityRegistry::Contains(e));
    EXPECT_EQ(EntityRegistry::Count(), before + 2);
}

#if defined(__SANITIZE_ADDRESS__)
// Entities come from the engine's own chunks, not the heap: a use after delete must still be caught.
TEST(EntityStorageDeathTest, AUseOfADeletedEntityIsStillReported)
{
    EXPECT_DEATH(
        {
            Entity* entity = new Entity();
            delete entity;
            volatile int32_t id = entity->id;
            (void)id;
        },
        "AddressSanitizer");
}
#endif
} // namespace
