#include "Components/CameraComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Systems/CameraSystem.h"
#include "common/GameFixture.h"
#include "common/QuietScene.h"

#include <cmath>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace
{
// A camera that stays where it is put, looking at a point, and follows nothing; the renderer draws
// from it from the next frame on.
CameraComponent* PlaceStillCamera(const glm::vec3& position, const glm::vec3& lookAt)
{
    Entity* viewpoint = new Entity();
    GameManager::GetInstance()->AddEntity(viewpoint);
    auto* camera = SystemsManager::GetInstance()->AddComponent<CameraComponent>(viewpoint);
    camera->isFollowing = false; // the default: a following camera would sit behind its entity
    // The camera has a transform of its own; its entity's is not used. Yaw 0 looks along +Z and
    // turns towards +X; a positive pitch looks down.
    const glm::vec3 direction = glm::normalize(lookAt - position);
    const float yaw = glm::degrees(std::atan2(direction.x, direction.z));
    const float pitch = glm::degrees(-std::asin(direction.y));
    camera->transform.SetPosition(position);
    camera->transform.SetLocalRotation(pitch, yaw, 0.0f);
    CameraSystem::GetInstance()->SetActiveCamera(camera);
    return camera;
}

class StillCameraTest : public GameFixture
{
protected:
    // Where the renderer draws a point: x and y from -1 (left, bottom) to 1, and the depth.
    glm::vec3 OnScreen(const glm::vec3& point) const
    {
        const glm::vec4 clip = windowManager->GetProj() * windowManager->GetView() * glm::vec4(point, 1.0f);
        return glm::vec3(clip) / clip.w;
    }
};

TEST_F(StillCameraTest, StaysWherePutAndDrawsWhatItLooksAtInTheMiddle)
{
    struct Case
    {
        const char* name;
        glm::vec3 position, lookAt;
        glm::vec3 rightward; // a world direction the picture shows to the right
    };
    const Case cases[] = {
        {"above and behind, looking ahead and down", {0, 6, -12}, {0, 0, 4}, {1, 0, 0}},
        {"looking towards -X", {10, 2, 0}, {0, 0, 0}, {0, 0, 1}},
        {"looking up, towards +X and +Z", {-3, -1, -3}, {2, 4, 2}, {1, 0, -1}},
    };
    Start<QuietScene, QuietScript>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CameraComponent* camera = PlaceStillCamera(c.position, c.lookAt);
        // The camera's entity (its target, which the system sets) moves and turns: a following
        // camera would go with it.
        Entity* viewpoint = camera->targetEntity;
        ASSERT_NE(viewpoint, nullptr);
        for (int frame = 0; frame < 8; ++frame)
        {
            viewpoint->transform->SetPosition(glm::vec3(1, 0, 1) * static_cast<float>(frame));
            viewpoint->transform->SetLocalRotation(0, 15.0f * frame, 0);
            Frames(1);
        }
        EXPECT_EQ(CameraSystem::GetInstance()->GetActiveCamera(), camera);
        EXPECT_EQ(camera->transform.GetPosition(), c.position);
        const glm::vec3 forward = camera->transform.GetForwardVector();
        const glm::vec3 expected = glm::normalize(c.lookAt - c.position);
        EXPECT_NEAR(glm::dot(forward, expected), 1.0f, 1e-5f);

        const glm::vec3 middle = OnScreen(c.lookAt);
        EXPECT_NEAR(middle.x, 0.0f, 1e-4f);
        EXPECT_NEAR(middle.y, 0.0f, 1e-4f);
        EXPECT_GT(middle.z, 0.0f) << "in front of the near plane";
        EXPECT_LT(middle.z, 1.0f) << "behind the far plane";
        EXPECT_GT(OnScreen(c.lookAt + c.rightward).x, 0.0f) << "right on screen";
        EXPECT_GT(OnScreen(c.lookAt + glm::vec3(0, 1, 0)).y, 0.0f) << "+Y up on screen";
    }
}
} // namespace
