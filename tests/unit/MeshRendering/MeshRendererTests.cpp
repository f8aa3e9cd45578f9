/*
 * Checks the mesh renderer from the entity's component down to the recorded device calls:
 * batching, removal, lighting, loading and hot reload. A test spawns entities, runs frames and
 * then compares the device's draws, instances, meshes and textures with what it set up. Messages
 * are read from the captured console, and taking them also empties it, so tests clear old output
 * before the step they measure. Reload tests change the platform's file stamp and then move the
 * clock past the next check; without both, no reload is expected.
 */
#include "unit/MeshRendering/MeshRendererFixture.h"

using namespace MeshRendererTesting;

namespace
{
TEST_F(MeshRendererTest, AGameWithoutMeshRenderersTouchesNothing)
{
    // Asking for a mesh gives an id but must not create the device, which waits for the first
    // draw.
    renderer->BuiltInMesh(GeometryType::Box); // named, never drawn
    Frames(3);
    EXPECT_EQ(renderer->GetDevice(), nullptr) << "no shader read, no GPU object";
    EXPECT_EQ(windowManager->GetDeviceObjects()->draws.size(), 0u);
    EXPECT_EQ(Console::TakeErr().find("lit.hlsl"), std::string::npos);
}

TEST_F(MeshRendererTest, ObjectsSharingMeshAndMaterialAreOneInstancedDrawAtTheirWorldPlaces)
{
    const MaterialId red = renderer->CreateMaterial({{1.0f, 0.0f, 0.0f, 1.0f}, {}});
    const MaterialId blue = renderer->CreateMaterial({{0.0f, 0.0f, 1.0f, 1.0f}, {}});
    const GeometryType types[] = {GeometryType::Box, GeometryType::PyramidSquare, GeometryType::PyramidTriangle};
    // Even boxes are red and odd ones blue, so instance 3 is expected to be blue. The ten boxes
    // take instances 0 to 9, which puts the two pyramids at 10 and 11.
    for (int i = 0; i < 10; ++i)
        Spawn(renderer->BuiltInMesh(GeometryType::Box), i % 2 == 0 ? red : blue, {float(i), 0.0f, 5.0f});
    Entity* tinted = Spawn(renderer->BuiltInMesh(GeometryType::PyramidSquare), red);
    systems->GetComponent<MeshRendererComponent>(tinted)->color = glm::vec4(0.5f);
    Spawn(renderer->BuiltInMesh(GeometryType::PyramidTriangle));
    Frames(1);

    // Colours are per instance: red and blue boxes share one draw.
    ASSERT_EQ(Device().draws.size(), 3u);
    // The tables' triangles, with a vertex per face corner.
    const uint32_t indexCounts[] = {36, 18, 12};
    // A box has 6 faces of 4 corners, 24 vertices, and 12 triangles, 36 indices. The square
    // pyramid has 4 sides of 3 corners and a base of 4, so 16 vertices and 6 triangles. The
    // triangular one has 4 faces of 3 corners, 12 of each.
    const uint32_t vertexCounts[] = {24, 16, 12};
    for (size_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(static_cast<int>(types[b]));
        EXPECT_EQ(Device().draws[b].indexCount, indexCounts[b]);
        EXPECT_EQ(Device().meshes.at(Device().draws[b].gpuMesh).vertexCount, vertexCounts[b]);
    }
    EXPECT_EQ(Device().draws[0].instanceCount, 10u);
    // Ten boxes and two pyramids: instances are counted here, not draw calls.
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), 12u);
    ASSERT_EQ(Device().instances.size(), 12u);
    EXPECT_EQ(Device().instances[3].color, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // The component's colour multiplies the material's: 0.5 in all four channels times red (1, 0,
    // 0, 1) gives (0.5, 0, 0, 0.5).
    EXPECT_EQ(Device().instances[10].color, glm::vec4(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Device().instances[11].color, glm::vec4(1.0f)) << "the built-in meshes' own material is white";

    // Moved during the frame's update: drawn at the new place, the world matrix read at draw time.
    Entity* first = game->GetEntities()[0];
    first->transform->SetPosition(7.0f, 8.0f, 9.0f);
    Frames(1);
    EXPECT_EQ(Device().instances[0].World(), first->transform->m_TransformMatrix);
    // glm matrices are indexed by column first, so [3][1] is the y of the translation.
    EXPECT_EQ(Device().instances[0].World()[3][1], 8.0f);
    EXPECT_EQ(Device().frames, 2u);
}

TEST_F(MeshRendererTest, RemovingTheComponentOrDestroyingTheEntityTakesItOutOfTheNextFrame)
{
    const MeshId box = renderer->BuiltInMesh(GeometryType::Box);
    Entity* kept = Spawn(box);
    Entity* unrendered = Spawn(box);
    Entity* destroyed = Spawn(box);
    Entity* parent = Spawn(box);
    Entity* child = Spawn(box);
    Frames(1);
    // Parenting comes after a drawn frame, and the count of 5 below shows that it neither drops
    // nor doubles an instance.
    game->SetParent(child, parent);
    Frames(1);
    ASSERT_EQ(renderer->GetDrawnInstanceCount(), 5u);

    // Three ways out in one frame: the component alone, a lone entity, and a parent with its
    // child. That takes 4 of the 5 instances away.
    systems->RemoveComponent<MeshRendererComponent>(unrendered);
    game->DestroyEntity(destroyed);
    game->DestroyEntity(parent); // its child goes with it
    Frames(1);
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), 1u);
    EXPECT_EQ(Device().instances.at(0).World(), kept->transform->m_TransformMatrix);

    // Removing the last one checks that an empty frame resets the count to 0 instead of leaving
    // the 1 of the frame before.
    systems->RemoveComponent<MeshRendererComponent>(kept);
    Frames(1);
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), 0u);
}

TEST_F(MeshRendererTest, TheLightSetByTheGameReachesTheFrameConstants)
{
    // The constants are read from the device, which needs something drawn to exist.
    Spawn(renderer->BuiltInMesh(GeometryType::Box));
    DirectionalLight light;
    // Length 2 on purpose, so that a direction passed on unchanged would fail the check.
    light.direction = {0.0f, -2.0f, 0.0f};
    light.color = {1.0f, 0.5f, 0.25f};
    light.intensity = 2.0f;
    light.ambient = {0.1f, 0.2f, 0.3f};
    renderer->SetLight(light);
    Frames(1);
    const FrameConstants& constants = Device().constants;
    EXPECT_EQ(constants.lightDirection, glm::vec4(0.0f, -1.0f, 0.0f, 0.0f)) << "made unit length";
    // Intensity is multiplied into the colour: (1, 0.5, 0.25) times 2. The ambient below is passed
    // on without it.
    EXPECT_EQ(constants.lightColor, glm::vec4(2.0f, 1.0f, 0.5f, 0.0f));
    EXPECT_EQ(constants.ambient, glm::vec4(0.1f, 0.2f, 0.3f, 0.0f));
}

TEST_F(MeshRendererTest, BadFilesGiveOneLineAndTheGameGoesOnWithoutThem)
{
    const std::string missingModel = TempPath("missing-model.glb");
    const std::string missingTexture = TempPath("missing-texture.png");
    // Throws away earlier output, because the comparison below is against every asset line
    // captured.
    Console::TakeErr();
    Spawn(renderer->LoadModel(missingModel));
    Spawn(renderer->BuiltInMesh(GeometryType::Box), renderer->CreateMaterial({{1.0f, 1.0f, 1.0f, 1.0f}, missingTexture}));
    // Two frames, so that a message repeated each frame would show up as extra lines.
    Frames(2);
    EXPECT_EQ(AssetLines(Console::TakeErr()), "[ASSET] " + missingModel + ": cannot open the file\n" + "[ASSET] " +
                                      missingTexture + ": cannot open the file\n");
    // The box is drawn, without its texture; the model is not.
    ASSERT_EQ(Device().draws.size(), 1u);
    // Handle 0 means that the draw has no texture.
    EXPECT_EQ(Device().draws[0].gpuTexture, 0u);
    EXPECT_EQ(renderer->LoadModel(missingModel), renderer->LoadModel(missingModel)) << "one record per path";
}

TEST_F(MeshRendererTest, ModelsAndTexturesComeWithTheirMaterialsAndMipChains)
{
    const std::string model = TempPath("triangle.gltf");
    const std::string texture = TempPath("four.png");
    Write(model, Bytes(TriangleGltf(1.0f)));
    Write(texture, Png4x4());
    // No material is given, so the model's own base colour must reach the instance; the box's
    // material supplies the texture instead.
    Spawn(renderer->LoadModel(model));
    Spawn(renderer->BuiltInMesh(GeometryType::Box), renderer->CreateMaterial({{1.0f, 1.0f, 1.0f, 1.0f}, texture}));
    Frames(1);
    ASSERT_EQ(Device().draws.size(), 2u);
    EXPECT_EQ(Device().instances[0].color, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f)) << "the model's own material";
    const uint32_t gpuTexture = Device().draws[1].gpuTexture;
    // Stops the test here if there is no texture, since the lookup by handle below needs a real
    // one.
    ASSERT_NE(gpuTexture, 0u);
    EXPECT_EQ(Device().textures.at(gpuTexture).mipLevels, 3u); // 4, 2, 1
    // More frames with nothing changed must reuse what is on the device: one texture, and two
    // meshes for the model and the box.
    Frames(3);
    EXPECT_EQ(Device().textures.size(), 1u) << "uploaded once";
    EXPECT_EQ(Device().meshes.size(), 2u);
}

// A model file saved while the game runs, as the platform reports it: a new stamp, then reads.
TEST_F(MeshRendererTest, SavedModelsReloadByTheShaderRules)
{
    const std::string model = TempPath("reloaded.gltf");
    Write(model, Bytes(TriangleGltf(1.0f)));
    Spawn(renderer->LoadModel(model));
    Frames(1);
    // The handle of the first upload tells later whether the draw still uses the old mesh or a new
    // one.
    const uint32_t firstUpload = Device().draws.at(0).gpuMesh;
    Console::TakeOut();
    Console::TakeErr();
    // Hides the shared Save within this test. It also scripts the results of the coming file reads
    // and sets their counter back to 0, so the script starts at its first entry.
    auto Save = [](int64_t time, std::vector<bool> reads = {}) {
        HeadlessPlatform::Get().file = Platform::FileStamp{true, time, 100};
        HeadlessPlatform::Get().fileReads = reads;
        HeadlessPlatform::Get().fileReadsMade = 0;
    };
    const std::string reloaded = "[ASSET] " + model + " reloaded.\n";

    // A broken save: one line, the last good mesh stays, and later checks say nothing more.
    Write(model, Bytes("{ broken"));
    // The second check sees the same stamp, so a broken file must not be parsed and reported
    // again.
    Save(2);
    NextCheck();
    NextCheck();
    const std::string errors = Console::TakeErr();
    // Equal first and last positions mean that the line does not occur twice. They would also be
    // equal if it were missing, which the next expectation rules out.
    EXPECT_EQ(errors.find("[ASSET] " + model + ": "), errors.rfind("[ASSET] " + model + ": ")) << errors;
    EXPECT_NE(errors.find("(kept the last good one)\n"), std::string::npos) << errors;
    EXPECT_EQ(Device().draws.at(0).gpuMesh, firstUpload);

    // A save still being written: the platform refuses the reads of one check (color.hlsl's,
    // lit.hlsl's and the model's), which says nothing; the next check reloads it.
    Write(model, Bytes(TriangleGltf(0.5f)));
    // Three refusals use up one check. No new stamp is set before the later check, so a refused
    // read must leave the change pending.
    Save(3, {false, false, false});
    Frames(1, 0.01); // not yet a check
    NextCheck();
    EXPECT_EQ(Console::TakeOut().find(reloaded), std::string::npos);
    EXPECT_EQ(Console::TakeErr().find("[ASSET]"), std::string::npos);
    NextCheck();
    EXPECT_NE(Console::TakeOut().find(reloaded), std::string::npos);
    // Draws once more after the reload, so that the record below holds the new mesh.
    Frames(1);
    EXPECT_NE(Device().draws.at(0).gpuMesh, firstUpload);
    EXPECT_EQ(Device().meshes.size(), 1u) << "the old mesh was released";
    EXPECT_EQ(Device().instances.at(0).color, glm::vec4(0.5f, 0.5f, 0.25f, 1.0f));
}

TEST_F(MeshRendererTest, ALitShaderThatDoesNotCompileDrawsNothingUntilAGoodSave)
{
    Spawn(renderer->BuiltInMesh(GeometryType::Box));
    // Made here so the first build can be told to fail: the device exists from the first draw on.
    Frames(1);
    // The accessor gives a const record; the test needs to write to it to make compilation fail.
    auto& device = const_cast<MeshDeviceRecord&>(Device());
    device.compileFails = true;
    // The new stamp starts a rebuild, which now fails. The second check after it must not report
    // the same failure again.
    HeadlessPlatform::Get().file = Platform::FileStamp{true, 2, 100};
    NextCheck();
    NextCheck();
    const std::string errors = Console::TakeErr();
    const std::string heading = "[SHADER] lit.hlsl not reloaded; still drawing with the last good shader:\n"
                                "lit.hlsl(1,1): error X3000: syntax error\n";
    EXPECT_NE(errors.find(heading), std::string::npos) << errors;
    EXPECT_EQ(errors.find(heading), errors.rfind(heading)) << "reported once";
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), 1u) << "the last good pipelines still draw";

    device.compileFails = false;
    // The time must differ from the failed save's 2, or the file would not count as changed.
    HeadlessPlatform::Get().file = Platform::FileStamp{true, 3, 100};
    NextCheck();
    EXPECT_NE(Console::TakeOut().find("[SHADER] lit.hlsl reloaded.\n"), std::string::npos);
    // The build at the first draw and the good reload; the failed attempt adds nothing.
    EXPECT_EQ(device.pipelineBuilds, 2u);
}
} // namespace
