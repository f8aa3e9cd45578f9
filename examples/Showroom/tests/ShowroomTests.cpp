#include "Core/Entity.h"
#include "MeshRendering/MeshRenderer.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Showroom.h"
#include "ShowroomScene.h"
#include "Testing/GameTest.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>

// The build gives the source tree's folder; elsewhere, the one beside the program.
#ifndef SHOWROOM_ASSET_DIR
#define SHOWROOM_ASSET_DIR "assets/"
#endif

namespace
{
class ShowroomTest : public Zelk::GameTest
{
protected:
    void SetUp() override
    {
        Zelk::GameTest::SetUp();
        SetAssetFolder(SHOWROOM_ASSET_DIR);
    }
    ShowroomScript* Script() const { return static_cast<ShowroomScript*>(game->GetScene()->GetScript()); }
};

// Everything the scene places is drawn, and what shares mesh and material shares a draw: the
// floor, the red box and the thousand boxes of the field in one, the crate, the two pyramids.
TEST_F(ShowroomTest, DrawsTheWholeSceneInFourInstancedDraws)
{
    ShowroomScene* scene = Start<ShowroomScene, ShowroomScript>();
    Frames(1);

    const MeshRenderer& renderer = MeshRenderer::Get();
    EXPECT_EQ(renderer.GetDrawnInstanceCount(), 5u + ShowroomScene::FieldColumns * ShowroomScene::FieldRows);
    const std::vector<DrawBatch>& batches = renderer.GetBatches();
    ASSERT_EQ(batches.size(), 4u);
    const auto largest = std::max_element(batches.begin(), batches.end(), [](const DrawBatch& a, const DrawBatch& b) {
        return a.instanceCount < b.instanceCount;
    });
    EXPECT_EQ(largest->instanceCount, 2u + ShowroomScene::FieldColumns * ShowroomScene::FieldRows);
    // The crate came from its file, with its texture: one textured draw, and nothing to complain of.
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(), [](const DrawBatch& b) { return b.gpuTexture != 0; }), 1);
    EXPECT_TRUE(scene->GetCrateMesh());
    for (const std::string& line : OutputLines())
        EXPECT_EQ(line.find("crate"), std::string::npos) << line;
}

// The light turns a quarter a second while L is held, about the vertical only.
TEST_F(ShowroomTest, HoldingLTurnsTheLight)
{
    Start<ShowroomScene, ShowroomScript>();
    Frames(1);
    const glm::vec3 before = MeshRenderer::Get().GetLight().direction;
    EXPECT_NEAR(std::atan2(before.z, before.x), glm::radians(ShowroomScript::StartYaw), 1e-5f);

    Hold(Zelk::Key::L, true);
    Frames(64);
    Hold(Zelk::Key::L, false);
    Frames(8);
    EXPECT_NEAR(Script()->GetLightYaw(), ShowroomScript::StartYaw + 90.0f, 2.0f);
    const glm::vec3 after = MeshRenderer::Get().GetLight().direction;
    EXPECT_NEAR(std::atan2(after.z, after.x), glm::radians(ShowroomScript::StartYaw + 90.0f), glm::radians(2.0f));
    EXPECT_NEAR(after.y, before.y, 1e-6f);
}

} // namespace
