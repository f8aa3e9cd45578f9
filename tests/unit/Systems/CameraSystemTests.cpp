/*
 * Tests where the camera system puts a following camera and when it leaves the camera alone. The
 * fixture gives one entity a camera component and makes that camera active, so the entity is both
 * the camera's owner and, unless a test changes targetEntity, what it follows. Tests change the
 * target or the camera, call Update on the system (or on the whole game when entities are
 * destroyed), and compare the camera's own transform with the expected one.
 */
#include "common/EngineFixture.h"

#include "Components/CameraComponent.h"
#include "Core/Transform.h"
#include "Systems/CameraSystem.h"

namespace
{
class CameraSystemTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        target = Spawn();
        camera = systems->AddComponent<CameraComponent>(target);
        camera->isFollowing = true;
        cameraSystem = CameraSystem::GetInstance();
        cameraSystem->SetActiveCamera(camera);
        game->Update();
        systems->StartSystems(game->GetEntities());
    }

    void ExpectVec(const glm::vec3& actual, const glm::vec3& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }

    Entity* target = nullptr;
    CameraComponent* camera = nullptr;
    CameraSystem* cameraSystem = nullptr;
};

TEST_F(CameraSystemTest, FollowsBehindTarget)
{
    struct Case
    {
        const char* name;
        glm::vec3 targetPosition;
        float yaw;
        float distance;
        glm::vec3 expectedPosition;
        glm::vec3 expectedForward;
    };
    // The expected position is the target's position minus its forward vector times the distance.
    // For the quarter turn, (2, 3, 4) - 5 * (1, 0, 0) gives (-3, 3, 4); a distance of -2 puts the
    // camera 2 in front, still looking the target's way.
    const Case cases[] = {
        {"no rotation", {0, 0, 0}, 0.0f, 5.0f, {0, 0, -5}, {0, 0, 1}},
        {"quarter turn", {2, 3, 4}, 90.0f, 5.0f, {-3, 3, 4}, {1, 0, 0}},
        {"negative distance is in front", {0, 0, 0}, 0.0f, -2.0f, {0, 0, 2}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        target->transform->SetPosition(c.targetPosition);
        target->transform->SetLocalRotation(0.0f, c.yaw, 0.0f);
        camera->followDistance = c.distance;
        cameraSystem->Update();
        ExpectVec(camera->transform.GetPosition(), c.expectedPosition);
        ExpectVec(camera->transform.GetForwardVector(), c.expectedForward);
        ExpectVec(camera->transform.GetRightVector(), target->transform->GetRightVector());
        ExpectVec(camera->transform.GetUpVector(), target->transform->GetUpVector());
        EXPECT_FALSE(camera->transform.m_IsDirty) << "the camera rebuilds its own matrix";
        // Column 3 of a glm matrix holds the translation, so this shows that the rebuilt matrix
        // already has the new position.
        EXPECT_EQ(camera->transform.m_TransformMatrix[3][0], camera->transform.GetPosition().x);
    }
}

TEST_F(CameraSystemTest, FrozenOrMissingCamerasAreLeftAlone)
{
    cameraSystem->Update();
    const glm::vec3 placed = camera->transform.GetPosition();
    // The target moves away so that a camera still following it would leave the placed position in
    // the checks below.
    target->transform->SetPosition(10.0f, 0.0f, 0.0f);

    camera->isFollowing = false;
    cameraSystem->Update();
    ExpectVec(camera->transform.GetPosition(), placed);

    camera->isFollowing = true;
    camera->targetEntity = nullptr; // following nothing: skipped, not a crash
    cameraSystem->Update();
    ExpectVec(camera->transform.GetPosition(), placed);
    camera->targetEntity = target;

    cameraSystem->SetActiveCamera(nullptr);
    cameraSystem->Update();
    ExpectVec(camera->transform.GetPosition(), placed);
    EXPECT_FALSE(cameraSystem->Init());
}

TEST_F(CameraSystemTest, DestroyingTheCameraEntityClearsTheActiveCamera)
{
    game->DestroyEntity(target);
    game->Update(); // deletes the component once, through the entity's list
    EXPECT_EQ(cameraSystem->GetActiveCamera(), nullptr);
    cameraSystem->Update();
}

// A camera may follow another entity than its own; that entity can go first.
TEST_F(CameraSystemTest, DestroyingTheFollowedEntityStopsTheFollowing)
{
    Entity* followed = Spawn();
    game->Update();
    camera->targetEntity = followed;
    game->DestroyEntity(followed);
    game->Update(); // the camera system runs in this update, after the removal
    // Only the link to the dead entity is cleared; the camera's own entity is alive, so it stays
    // the active one.
    EXPECT_EQ(camera->targetEntity, nullptr);
    EXPECT_EQ(cameraSystem->GetActiveCamera(), camera);
}
} // namespace
