/*
 * Exercises the systems manager: which system sits at which table position, how components are
 * added, found and dropped per entity, and when world matrices are rebuilt. Components are reached
 * both by entity, through GetComponent, and by slot, through GetComponentsArray. Nearly all checks
 * compare pointers, so a lookup has to return the very object that AddComponent created. The
 * transform tests move an entity, run an update and read the matrix. The death tests at the end
 * cover the one kind of add that stops the program.
 */
#include "common/EngineFixture.h"

#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Systems/AudioSystem.h"
#include "Systems/CameraSystem.h"
#include "Systems/CollisionsSystem.h"
#include "Systems/HealthSystem.h"
#include "Systems/ScriptsSystem.h"

#include <functional>

namespace
{
using SystemsManagerTest = EngineFixture;

// A system's table position is the bit number of its component flag. Moving a system without
// changing its flag, or the reverse, breaks the pairing checked here.
TEST_F(SystemsManagerTest, TableHoldsSystemsAtTheirFlagPositions)
{
    EXPECT_EQ(systems->GetSystem(0), ScriptsSystem::GetInstance());
    EXPECT_EQ(systems->GetSystem(1), nullptr);
    EXPECT_EQ(systems->GetSystem(2), HealthSystem::GetInstance());
    EXPECT_EQ(systems->GetSystem(3), CameraSystem::GetInstance());
    EXPECT_EQ(systems->GetSystem(4), CollisionsSystem::GetInstance());
    // Position 5 stays free for a game's flag: audio sources take none, and the audio system runs
    // after collisions from outside the table.
    EXPECT_EQ(systems->GetSystem(5), nullptr);
    // Positions 1 and 5 are left out because they hold null and the loop dereferences what it
    // gets. For position 3 the expected flag is 1u << 3 = 8.
    for (int position : {0, 2, 3, 4})
        EXPECT_EQ(systems->GetSystem(position)->GetComponentType(), 1u << position);
}

TEST_F(SystemsManagerTest, ComponentsShareOneListAndAreUniquePerType)
{
    Entity* e = Spawn();
    game->Update();
    // The list is created with the first component, so a slot can hold an entity and still have a
    // null list.
    EXPECT_EQ(systems->GetComponentsArray()[0], nullptr);
    HealthComponent* health = systems->AddComponent<HealthComponent>(e);
    ComponentList* list = systems->GetComponentsArray()[0];
    ASSERT_NE(list, nullptr);
    CameraComponent* camera = systems->AddComponent<CameraComponent>(e);
    EXPECT_EQ(systems->GetComponentsArray()[0], list);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(e->componentMask, HealthComponent::typeFlag | CameraComponent::typeFlag);
    // The camera system binds its component to the entity when it is added.
    EXPECT_EQ(camera->targetEntity, e);

    // Clearing the target is a probe: if the second add told the camera system again, it would
    // bind the camera to the entity once more and the null check below would fail.
    camera->targetEntity = nullptr;
    EXPECT_EQ(systems->AddComponent<HealthComponent>(e), health);
    EXPECT_EQ(systems->AddComponent<CameraComponent>(e), camera);
    EXPECT_EQ(camera->targetEntity, nullptr) << "a second add notifies nobody";
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(systems->GetComponent<HealthComponent>(e), health);
}

TEST_F(SystemsManagerTest, LookupsWithoutComponents)
{
    Entity* e = Spawn();
    EXPECT_FALSE(systems->HasAnyComponent(e));
    EXPECT_EQ(systems->GetComponent<HealthComponent>(e), nullptr);
    systems->DestroyComponents(e); // nothing to delete
    // Neither the failed lookups nor the destroy may create a list as a side effect.
    EXPECT_EQ(systems->GetComponentsArray()[0], nullptr);
    systems->AddComponent<HealthComponent>(e);
    ComponentList* list = systems->GetComponentsArray()[0];
    // Swapping a slot with itself has to leave its list where it was.
    systems->SwapComponents(0, 0);
    EXPECT_EQ(systems->GetComponentsArray()[0], list);
}

TEST_F(SystemsManagerTest, UpdateRebuildsDirtyTransformsBeforeSystems)
{
    Entity* e = Spawn();
    game->Update();
    e->transform->SetPosition(1.0f, 2.0f, 3.0f);
    // SetPosition does not touch the matrix; the translation still reads 0 until an update
    // rebuilds it.
    EXPECT_EQ(e->transform->m_TransformMatrix[3][0], 0.0f);
    // The systems are started and updated directly, without game->Update(), which shows that the
    // rebuild belongs to the systems manager's own update.
    systems->StartSystems(game->GetEntities());
    systems->Update();
    EXPECT_EQ(e->transform->m_TransformMatrix[3][0], 1.0f);
    EXPECT_EQ(e->transform->m_TransformMatrix[3][2], 3.0f);
}

// However a game marks a transform changed, the next update rebuilds its world matrix; a change
// it does not mark stays unbuilt, as it always has.
TEST_F(SystemsManagerTest, UpdateRebuildsTransformsMarkedInEveryWay)
{
    // Declared outside the cases because an entity keeps pointing at it after the lambda that
    // installs it has returned.
    Transform gameOwn;
    struct Case
    {
        const char* name;
        std::function<void(Entity*)> move;
    };
    const Case cases[] = {
        {"setter", [](Entity* e) { e->transform->SetPosition(4.0f, 5.0f, 6.0f); }},
        {"field, then flag",
         [](Entity* e) {
             // Writing the field marks nothing by itself, so the flag has to be set by hand. The
             // end of the loop below relies on the same fact.
             e->transform->m_Position = glm::vec3(4.0f, 5.0f, 6.0f);
             e->transform->m_IsDirty = true;
         }},
        {"assigned a changed transform",
         [](Entity* e) {
             Transform moved;
             // The mark is made on the local transform and has to arrive with the assignment,
             // since nothing else marks the entity's own transform.
             moved.SetPosition(4.0f, 5.0f, 6.0f);
             *e->transform = moved;
         }},
        {"a game's own transform in place of the entity's",
         [&](Entity* e) {
             gameOwn = Transform();
             gameOwn.SetPosition(4.0f, 5.0f, 6.0f);
             e->transform = &gameOwn;
         }},
    };
    for (const Case& c : cases)
    {
        Entity* e = Spawn();
        Transform* const own = e->transform;
        game->Update();
        c.move(e);
        game->Update();
        // Column 3 of a glm matrix is the translation, so a rebuilt matrix reads (4, 5, 6) there,
        // with w = 1.
        EXPECT_EQ(e->transform->m_TransformMatrix[3], glm::vec4(4.0f, 5.0f, 6.0f, 1.0f)) << c.name;
        EXPECT_FALSE(e->transform->m_IsDirty) << c.name;
        // The flag is clear by now, so this bare write goes unnoticed: after the update x is still
        // 4, not 7.
        e->transform->m_Position = glm::vec3(7.0f, 8.0f, 9.0f);
        game->Update();
        EXPECT_EQ(e->transform->m_TransformMatrix[3][0], 4.0f) << c.name;
        // Puts the entity's own transform back, because gameOwn is a local that is gone before the
        // fixture tears the world down.
        e->transform = own;
    }
}

// All collider shapes share one type flag: a typed lookup must not hand one shape out as another.
TEST_F(SystemsManagerTest, ColliderLookupsAreTypedByShape)
{
    Entity* sphere = Spawn();
    Entity* box = Spawn();
    Entity* oriented = Spawn();
    SphereCollisionComponent* s = systems->AddComponent<SphereCollisionComponent>(sphere);
    AABBCollisionComponent* b = systems->AddComponent<AABBCollisionComponent>(box);
    OBBCollisionComponent* o = systems->AddComponent<OBBCollisionComponent>(oriented);
    game->Update();
    struct Case
    {
        Entity* entity;
        CollisionComponent* collider;
    };
    const Case cases[] = {{sphere, s}, {box, b}, {oriented, o}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.collider->shapeType));
        EXPECT_EQ(systems->GetComponent<CollisionComponent>(c.entity), c.collider)
            << "the base sees every shape";
        // Gives the expected answer of a typed lookup: the collider for its own shape, null for
        // the others. For the box entity the three lookups below must give null, b, null.
        const auto own = [&](CollisionShapeType shape)
        { return c.collider->shapeType == shape ? c.collider : nullptr; };
        EXPECT_EQ(systems->GetComponent<SphereCollisionComponent>(c.entity), own(CollisionShapeType::Sphere));
        EXPECT_EQ(systems->GetComponent<AABBCollisionComponent>(c.entity), own(CollisionShapeType::AABB));
        EXPECT_EQ(systems->GetComponent<OBBCollisionComponent>(c.entity), own(CollisionShapeType::OBB));
    }
    // Adding the shape an entity already has returns it and creates nothing.
    EXPECT_EQ(systems->AddComponent<AABBCollisionComponent>(box), b);
    // One component in the list proves that the repeated add did not append a second collider.
    EXPECT_EQ(systems->GetComponentsArray()[box->index]->size(), 1u);
    EXPECT_EQ(b->size, glm::vec3(1.0f, 1.0f, 1.0f));
}

// A scene may give an entity its components before handing it to the game manager: they must not
// land in the slot of the entity that index 0 names, nor be lost.
TEST_F(SystemsManagerTest, ComponentsAddedBeforeHandOverStayWithTheirEntity)
{
    Entity* first = Spawn();
    HealthComponent* firstHealth = systems->AddComponent<HealthComponent>(first);
    game->Update();

    // Made with new rather than Spawn(), so the game manager does not know the entity while its
    // component is added.
    Entity* second = new Entity();
    HealthComponent* secondHealth = systems->AddComponent<HealthComponent>(second);
    // The lookup already has to work before the hand-over, and the same pointer must come back
    // after the update that follows it.
    EXPECT_EQ(systems->GetComponent<HealthComponent>(second), secondHealth);
    game->AddEntity(second);
    game->Update();
    EXPECT_EQ(systems->GetComponent<HealthComponent>(first), firstHealth);
    EXPECT_EQ(systems->GetComponent<HealthComponent>(second), secondHealth);
    EXPECT_NE(firstHealth, secondHealth);

    // Given components and never handed over: they go with it (the leak checker watches).
    Entity* unused = new Entity();
    systems->AddComponent<HealthComponent>(unused);
    delete unused;
}

using SystemsManagerDeathTest = EngineFixture;

TEST_F(SystemsManagerDeathTest, AddingASecondColliderShapeIsReported)
{
    Entity* box = Spawn();
    systems->AddComponent<AABBCollisionComponent>(box);
    Entity* sphere = Spawn();
    systems->AddComponent<SphereCollisionComponent>(sphere);
    // EXPECT_DEATH matches this as a regular expression, hence the escaped dots and parentheses.
    // The open parts leave the header's path and the text after the colon free, so moving the
    // assert within the header does not break the test.
    const char* report = "ASSERT was triggered at: .*SystemsManager\\.h:.+ in AddComponent msg"
                         "AddComponent\\(\\): the entity already has a collider of another shape\\.";
    // Each death statement runs in a child process, so box still has only its AABB collider for
    // the next check. The write through the returned pointer must not be reached: the assert ends
    // the process inside AddComponent.
    EXPECT_DEATH(systems->AddComponent<SphereCollisionComponent>(box)->radius = 3.0f, report);
    EXPECT_DEATH(systems->AddComponent<OBBCollisionComponent>(box), report);
    EXPECT_DEATH(systems->AddComponent<AABBCollisionComponent>(sphere)->size.x = 3.0f, report);
}
} // namespace
