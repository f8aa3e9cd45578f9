/*
 * Drives the window manager through start-up, frames, resizing and shutdown without a real GPU.
 * The headless device records steps, draws, submissions and fence values, and the tests compare
 * these records with the console text and the matrices written for each item. Each test starts
 * from a manager the fixture has already initialised, with its start-up output set aside. Entities
 * own the transforms that render items point to, so an entity's items have to go before the entity
 * does.
 */
#include "common/HeadlessWindowFixture.h"

#include "Components/CameraComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "DirectXFiles/d3dUtil.headless.h"
#include "DirectXFiles/UploadBuffer.h"
#include "DXEncaps/DXGeometry.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "Managers/DirectXWindowEventsManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/WindowInformation.h"
#include "Platform/HeadlessPlatform.h"
#include "Renderer/DeviceObjects.h"
#include "Systems/CameraSystem.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The literal is split because a hex escape takes in all hex digits that follow: without the
// break, the b of the next word would become part of the character.
const std::string FlushLine = "[DEBUG] D\xE9"
                              "but de FlushCommandQueue()\n";

// Projection terms for a 45-degree vertical field of view, near 1 and far 1000.
const float YScale = 2.41421356f; // 1 / tan(pi / 8)
// With near 1 and far 1000, depth after the divide is ZScale + ZOffset / z. That gives 0 at z = 1
// and 1 at z = 1000.
const float ZScale = 1000.0f / 999.0f;
const float ZOffset = -1000.0f / 999.0f;

using Steps = std::vector<std::string>;

// The steps of a size change: wait, record the new buffers on the open list, submit, wait.
const Steps ResizeSteps = {"SignalAndWait", "OpenCommandList", "RecreateSizeDependentBuffers", "SubmitCommandList",
                           "SignalAndWait"};

Steps Concat(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string Repeat(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// Compares element by element with an absolute tolerance, as the expected values are themselves
// rounded floats. The indices in the message show which term is wrong.
void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], 2e-5f) << "element [" << r << "][" << c << "]";
}

// Row-by-row literal in the DirectX layout: rows[r][c] is row r, column c.
glm::mat4 Rows(const float (&rows)[4][4])
{
    glm::mat4 m(0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = rows[r][c];
    return m;
}

// Adds entities, boxes and a camera to the headless window. The test owns the entities and the
// camera, while the manager and the camera system hold plain pointers to them, which is why the
// order in TearDown matters.
class RendererTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        manager = windowManager;
        // Taking the text also empties the capture, so a test sees only the lines it causes
        // itself. The start-up lines stay available here.
        startupErr = Console::TakeErr();
    }

    void TearDown() override
    {
        // The camera system is a singleton that outlasts this test, while the camera dies with the
        // fixture. Clearing the pointer keeps the next test from reading a freed camera.
        CameraSystem::GetInstance()->SetActiveCamera(nullptr);
        HeadlessWindowFixture::TearDown();
        // Entities outlive their render items, as in the game manager.
        entities.clear();
    }

    Entity* MakeEntity(float x, float y, float z)
    {
        // Each entity has its own allocation, so its address, and that of its transform, survives
        // growth of the vector. Render items depend on this.
        entities.push_back(std::make_unique<Entity>());
        Entity* entity = entities.back().get();
        entity->transform->SetPosition(x, y, z);
        // Setting the position does not stand alone here: items read the finished matrix, so it is
        // rebuilt before the entity is handed out.
        entity->transform->UpdateTransformMatrix();
        return entity;
    }

    RenderItem* AddBox(Entity* entity)
    {
        GeometryType box = GeometryType::Box;
        manager->BuildRenderItems(box, entity);
        // A new item goes to the end of the manager's list, so the last element is the one just
        // built.
        return manager->GetRenderItems().back();
    }

    // Makes a camera from explicit axes and activates it. A second call frees the camera of the
    // first, so a pointer from an earlier call must not be kept.
    CameraComponent* MakeActiveCamera(glm::vec3 position, glm::vec3 forward, glm::vec3 up)
    {
        camera = std::make_unique<CameraComponent>();
        camera->transform.m_Position = position;
        camera->transform.m_Forward = forward;
        camera->transform.m_Up = up;
        CameraSystem::GetInstance()->SetActiveCamera(camera.get());
        return camera.get();
    }

    const DeviceObjects& Gpu() const { return *manager->GetDeviceObjects(); }

    // Copies the device's step log. A frame starts the log afresh, so after Draw it holds that
    // frame alone; a resize appends to what is there.
    Steps StepsTaken() const { return Steps(Gpu().steps.begin(), Gpu().steps.end()); }

    // The address expected for the buffer of the given slot, counting 256 bytes per one-element
    // buffer: slot 0 is the base itself, slot 1 is base + 256.
    static uint64_t Address(int slot)
    {
        return HeadlessResource::AddressBase + 256ull * static_cast<uint64_t>(slot);
    }

    // Borrowed from the base fixture, not owned; it is set again for each test.
    DirectXWindowManager* manager = nullptr;
    std::string startupErr;
    std::vector<std::unique_ptr<Entity>> entities;
    std::unique_ptr<CameraComponent> camera;
};

TEST_F(RendererTest, InitBuildsTheWindowMeshesAndWaitsForTheGpu)
{
    // OnResize waits twice, then the start-up uploads once.
    EXPECT_EQ(startupErr, Repeat(FlushLine, 3));
    // The order matters: device first, then the size-dependent buffers, then a second open list
    // that takes the heap, root signature, shaders and pipeline state before it is submitted and
    // waited for.
    EXPECT_EQ(StepsTaken(), Concat({{"CreateDeviceObjects"},
                                    ResizeSteps,
                                    {"OpenCommandList", "CreateCbvHeap", "BuildRootSig", "CompileShadersAndLayout",
                                     "BuildPipelineState", "SubmitCommandList", "SignalAndWait"}}));
    EXPECT_FALSE(Gpu().commandListOpen);
    // One submission comes from the resize and one from the start-up uploads. The fence stands at
    // 3 because it rises with each wait, and the resize waits twice.
    EXPECT_EQ(Gpu().submissions, 2u);
    EXPECT_EQ(Gpu().completedFence, 3u);
    EXPECT_EQ(Gpu().cbvHeapDescriptors, 1u) << "no render item exists yet";
    EXPECT_TRUE(Gpu().rootSignatureCreated && Gpu().shadersCompiled && Gpu().pipelineStateCreated);
    EXPECT_EQ(Gpu().bufferWidth, 720);
    EXPECT_EQ(Gpu().bufferHeight, 480);
    EXPECT_NE(DirectXWindowManager::m_Device, nullptr);
    const WindowInformation& window = *DirectXWindowManager::m_WindowInformationPtr;
    EXPECT_STREQ(window.title, L"Engine");
    EXPECT_NE(window.hwnd, nullptr);
    EXPECT_EQ(window.width, 720);
    EXPECT_EQ(window.height, 480);

    // The manager's own start-up meshes. The first name is both the key in the manager's map and
    // the key of the range inside the mesh; the second is the mesh's own name.
    const struct
    {
        const char* drawArgument;
        const char* name;
        uint32_t vertexBytes, indexBytes, indexCount;
        const MeshTable& table;
    } meshes[] = {
        {"box", "boxGeo", 224, 72, 36, MeshTables::Box},
        {"prisme_triangle", "PrismeGeo", 112, 24, 12, MeshTables::PyramidTriangle},
        {"prisme_triangle_carre", "Prisme2Geo", 140, 36, 18, MeshTables::PyramidSquare},
    };
    ASSERT_EQ(manager->GetNamedGeometries().size(), 3u);
    for (const auto& m : meshes)
    {
        SCOPED_TRACE(m.drawArgument);
        const MeshBuffers* mesh = manager->GetNamedGeometries().at(m.drawArgument);
        EXPECT_EQ(mesh->Name, m.name);
        EXPECT_EQ(mesh->VertexStride, 28u);
        EXPECT_EQ(mesh->VertexBufferSize, m.vertexBytes);
        EXPECT_EQ(mesh->IndexBufferSize, m.indexBytes);
        EXPECT_EQ(mesh->DrawArguments.at(m.drawArgument).IndexCount, m.indexCount);
        // The CPU copies hold the table's bytes.
        ASSERT_NE(mesh->VertexBufferCPU, nullptr);
        ASSERT_NE(mesh->IndexBufferCPU, nullptr);
        ASSERT_EQ(mesh->VertexBufferCPU->GetBufferSize(), m.vertexBytes);
        ASSERT_EQ(mesh->IndexBufferCPU->GetBufferSize(), m.indexBytes);
        EXPECT_EQ(std::memcmp(mesh->VertexBufferCPU->GetBufferPointer(), m.table.vertices, m.vertexBytes), 0);
        EXPECT_EQ(std::memcmp(mesh->IndexBufferCPU->GetBufferPointer(), m.table.indices, m.indexBytes), 0);
    }
    // Two box meshes exist side by side, one in the manager's map and one in the geometry cache. A
    // change made to one does not reach the other.
    EXPECT_NE(DXGeometry::GetGeometry(GeometryType::Box), manager->GetNamedGeometries().at("box")) << "render items draw the geometry cache's own box";
    EXPECT_TRUE(DXGeometry::IsCached(GeometryType::Box));

    // A second Init is refused: it returns false, keeps the same window information object and
    // writes nothing.
    EXPECT_FALSE(manager->Init(1024, 768, L"Other"));
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr, &window);
    EXPECT_EQ(Console::TakeErr(), "");
}

TEST_F(RendererTest, RenderItemsTakeTheBoxRangeAndAnIndexEach)
{
    Entity* first = MakeEntity(1, 2, 3);
    Entity* second = MakeEntity(4, 5, 6);
    RenderItem* a = AddBox(first);
    RenderItem* b = AddBox(second);

    EXPECT_EQ(Console::TakeErr(), "[DEBUG] ObjectCB bien cr\xE9\xE9 pour ObjCBIndex = 0\n"
                                  "[DEBUG] ObjectCB bien cr\xE9\xE9 pour ObjCBIndex = 1\n");
    const RenderItem* items[] = {a, b};
    const Entity* owners[] = {first, second};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // The index is the item's position in the list, starting at 0.
        EXPECT_EQ(items[i]->ObjCBIndex, i);
        // The item points at the entity's matrix instead of copying it, so a later move shows up
        // without rebuilding the item. It also means the entity has to stay alive as long as the
        // item.
        EXPECT_EQ(items[i]->WorldMatrix, &owners[i]->transform->m_TransformMatrix);
        EXPECT_EQ(items[i]->Geometry, DXGeometry::GetGeometry(GeometryType::Box));
        EXPECT_EQ(items[i]->IndexCount, 36u);
        EXPECT_EQ(items[i]->StartIndexLocation, 0u);
        EXPECT_EQ(items[i]->BaseVertexLocation, 0);
        EXPECT_EQ(items[i]->PrimitiveTopology, 4);
        ASSERT_NE(items[i]->ObjectCB, nullptr);
        EXPECT_EQ(items[i]->ObjectCB->ElementStride(), 256u);
    }
}

// Camera at (0, 0, -10) looking down +Z, box at (2, 3, 4), 720 x 480: world x view x projection
// is a translation by (2, 3, 14) followed by the projection; the constant holds its transpose.
TEST_F(RendererTest, UpdateWritesTransposedWorldViewProjection)
{
    MakeActiveCamera({0, 0, -10}, {0, 0, 1}, {0, 1, 0});
    RenderItem* item = AddBox(MakeEntity(2, 3, 4));
    manager->Update();

    // The horizontal scale is the vertical one divided by the aspect ratio, 720 / 480 = 1.5, which
    // gives about 1.609.
    const float xScale = YScale / 1.5f;
    // The view is kept untransposed, with the translation in the last row. A camera at z = -10
    // moves the world by +10.
    ExpectMatrixNear(manager->GetView(), Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}));
    // In the transposed constant the translation sits in the last column. The third row ends in 14
    // * ZScale + ZOffset, about 13.013, and the last element is w, the view depth 4 + 10 = 14.
    ExpectMatrixNear(manager->ReadObjectConstants(*item).WorldViewProjection,
                     Rows({{xScale, 0, 0, 2 * xScale},
                           {0, YScale, 0, 3 * YScale},
                           {0, 0, ZScale, 14 * ZScale + ZOffset},
                           {0, 0, 1, 14}}));
}

TEST_F(RendererTest, UpdatePlacesEntitiesOnScreenFromTheActiveCamera)
{
    const float xScale = YScale / 1.5f;
    const struct
    {
        const char* what;
        glm::vec3 eye, forward, up, entity;
        // Expected values follow from the distance along the view direction. To the right, an
        // offset of 5 at depth 10 gives xScale * 0.5, about 0.805, and the depth there is ZScale +
        // ZOffset / 10, about 0.901.
        glm::vec3 ndc; // x, y and depth after the perspective divide
    } cases[] = {
        {"straight ahead", {0, 0, -10}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, ZScale + ZOffset / 10}},
        {"camera turned to +X", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {0, 0, ZScale + ZOffset / 10}},
        {"to the right",
         {0, 0, 0},
         {0, 0, 1},
         {0, 1, 0},
         {5, 0, 10},
         {xScale * 0.5f, 0, ZScale + ZOffset / 10}},
        {"above", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 2.5f, 5}, {0, YScale * 0.5f, ZScale + ZOffset / 5}},
        {"looking down", {0, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, -20, 0}, {0, 0, ZScale + ZOffset / 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeActiveCamera(c.eye, c.forward, c.up);
        // Boxes from earlier cases stay in the list and are updated again, so the check reads the
        // constants of the item just added.
        RenderItem* item = AddBox(MakeEntity(c.entity.x, c.entity.y, c.entity.z));
        manager->Update();
        // The shader multiplies the row vector of the position by the stored matrix.
        const glm::vec4 clip =
            glm::vec4(0, 0, 0, 1) * manager->ReadObjectConstants(*item).WorldViewProjection;
        // For the model's origin only the fourth element of each stored row counts: clip.x comes
        // from row 0 and clip.w from row 3. Here w equals the view depth, between 5 and 20 in
        // these cases, so the divide is well defined.
        EXPECT_NEAR(clip.x / clip.w, c.ndc.x, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w, c.ndc.y, 1e-5f);
        EXPECT_NEAR(clip.z / clip.w, c.ndc.z, 1e-5f);
    }
}

// Without a camera the eye is (0, 1, 0) looking at the origin along the up vector: the view is
// degenerate, but finite.
TEST_F(RendererTest, UpdateWithoutActiveCameraUsesTheDefaultView)
{
    RenderItem* item = AddBox(MakeEntity(0, 0, 0));
    manager->Update();
    // The view direction (0, -1, 0) is parallel to the up vector, so their cross product is zero
    // and the x and y columns vanish. What remains is the depth column: -1 for y and an offset of
    // 1 from the eye's height.
    ExpectMatrixNear(manager->GetView(), Rows({{0, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}}));
    const glm::mat4 constants = manager->ReadObjectConstants(*item).WorldViewProjection;
    // Normalising a zero-length axis by plain division would put NaN into the product; this check
    // would catch that.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(constants[r][c]));
}

TEST_F(RendererTest, FrameWritesAddressAndDrawLinesPerItemThenTheFlushLine)
{
    // The positions exercise number formatting: whole values print without a decimal point, 0.1f
    // prints as 0.1, and a large value goes to six significant digits with an exponent.
    AddBox(MakeEntity(850, 2731, 1300));
    AddBox(MakeEntity(-1.5f, 0.1f, 123456789.0f));
    // Drops the lines written when the constant buffers were created, which would otherwise
    // precede the frame's text.
    Console::TakeErr();

    manager->Update();
    manager->Draw();
    EXPECT_EQ(
        Console::TakeErr(),
        "[DEBUG] ObjCBIndex = 0 - GPU Virtual Address: " + std::to_string(Address(0)) +
            "\n"
            "[DEBUG] Draw : ObjCBIndex = 0 - IndexCount = 36 - Position X = 850 Y = 2731 Z = 1300\n"
            "[DEBUG] ObjCBIndex = 1 - GPU Virtual Address: " +
            std::to_string(Address(1)) +
            "\n"
            "[DEBUG] Draw : ObjCBIndex = 1 - IndexCount = 36 - Position X = -1.5 Y = 0.1 Z = 1.23457e+08\n" +
            FlushLine);
    EXPECT_EQ(Console::TakeOut(), "");
}

// Every item is drawn with its own constants and its own range, the pipeline bound before it.
TEST_F(RendererTest, FrameBindsAndDrawsEachItemWithItsOwnConstantsAndRange)
{
    // The three items share one cached box mesh, so the geometry alone cannot tell them apart;
    // their constant addresses and ranges must.
    RenderItem* items[] = {AddBox(MakeEntity(1, 0, 0)), AddBox(MakeEntity(2, 0, 0)), AddBox(MakeEntity(3, 0, 0))};
    // A range of its own, as a mesh with several draw arguments would give.
    items[1]->IndexCount = 12;
    // These differ from the other items' values, so a draw that reused a neighbour's range or fell
    // back to the whole mesh would fail the comparison below.
    items[1]->StartIndexLocation = 6;
    items[1]->BaseVertexLocation = 2;
    // Start-up has already submitted work, so the frame is measured as a difference from this
    // count.
    const uint32_t submitted = Gpu().submissions;

    manager->Update();
    manager->Draw();
    // The pipeline is bound again ahead of each draw, not once per frame, and the single wait
    // follows the end of the frame.
    EXPECT_EQ(StepsTaken(), (Steps{"BeginFrame", "BindPipeline", "DrawItem", "BindPipeline", "DrawItem",
                                   "BindPipeline", "DrawItem", "EndFrame", "SignalAndWait"}));
    ASSERT_EQ(Gpu().draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const DeviceObjects::DrawCall& draw = Gpu().draws[i];
        EXPECT_EQ(draw.constantsAddress, items[i]->ObjectCB->Resource()->GetGPUVirtualAddress());
        EXPECT_EQ(draw.geometry, items[i]->Geometry);
        EXPECT_EQ(draw.indexCount, items[i]->IndexCount);
        EXPECT_EQ(draw.startIndexLocation, items[i]->StartIndexLocation);
        EXPECT_EQ(draw.baseVertexLocation, items[i]->BaseVertexLocation);
        EXPECT_EQ(draw.primitiveTopology, 4);
    }
    EXPECT_EQ(Gpu().submissions, submitted + 1);
    EXPECT_EQ(Gpu().presents, 1u);
    EXPECT_FALSE(Gpu().commandListOpen);
    // Start-up left the fence at 3 and this frame adds one wait.
    EXPECT_EQ(Gpu().completedFence, 4u);
}

TEST_F(RendererTest, FramesAlternateBackBuffersAndAnEmptyFrameOnlyFlushes)
{
    std::vector<int> backBuffers;
    for (int frame = 0; frame < 3; ++frame)
    {
        // Read before Draw, because Draw moves on to the other buffer when the frame ends. With
        // two buffers, three frames see 0, 1, 0.
        backBuffers.push_back(manager->GetCurrentBackBufferIndex());
        manager->Update();
        manager->Draw();
        // With no items a frame still goes through its wait, so one flush line is written and no
        // draw line.
        EXPECT_EQ(Console::TakeErr(), FlushLine);
    }
    EXPECT_EQ(backBuffers, (std::vector<int>{0, 1, 0}));
}

TEST_F(RendererTest, ItemWithoutConstantBufferIsReportedBySkippingDrawAndFailingUpdate)
{
    RenderItem* item = AddBox(MakeEntity(0, 0, 0));
    delete item->ObjectCB;
    // The pointer is cleared after the delete because both Draw and Update recognise a missing
    // buffer by null.
    item->ObjectCB = nullptr;
    Console::TakeErr();

    manager->Draw();
    EXPECT_EQ(Console::TakeErr(), "[ERREUR] ObjectCB est nullptr pour ObjCBIndex = 0\n" + FlushLine);
    // The binding comes before the buffer check, so it is still recorded for the skipped item. The
    // frame then ends and waits as usual.
    EXPECT_EQ(StepsTaken(), (Steps{"BeginFrame", "BindPipeline", "EndFrame", "SignalAndWait"}));
    EXPECT_TRUE(Gpu().draws.empty());

    try
    {
        // Draw tolerates the missing buffer, but Update has nowhere to write its matrix and
        // throws. FAIL is reached only if it returns normally.
        manager->Update();
        FAIL() << "Update must throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Erreur : ObjectCB est nullptr dans Update() !");
    }
    // The console line names the item's index, while the exception's text leaves it out.
    EXPECT_EQ(Console::TakeErr(), "Erreur : ObjectCB est nullptr dans Update() pour ObjCBIndex = 0\n");
}

// The game manager removes an entity's items before deleting it; later frames never read the
// freed transform (the sanitizers would see it) and indices stay positions in the list.
TEST_F(RendererTest, RemovingAnEntityDropsItsItemsOnly)
{
    Entity* a = MakeEntity(1, 0, 0);
    Entity* b = MakeEntity(2, 0, 0);
    Entity* c = MakeEntity(3, 0, 0);
    AddBox(a);
    AddBox(b);
    AddBox(c);
    AddBox(b);

    // This has to run before the entity is erased, since its items point into its transform. Both
    // items of b go, although they are not neighbours in the list.
    manager->RemoveRenderItems(b);
    entities.erase(entities.begin() + 1);
    ASSERT_EQ(manager->GetRenderItems().size(), 2u);
    Entity* d = MakeEntity(4, 0, 0);
    // After the removal a and c hold indices 0 and 1: c has moved down from 2. The next item
    // therefore gets 2 and no index is used twice.
    EXPECT_EQ(AddBox(d)->ObjCBIndex, 2u);

    const Entity* expected[] = {a, c, d};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager->GetRenderItems()[i]->ObjCBIndex, i);
        EXPECT_EQ(manager->GetRenderItems()[i]->Owner, expected[i]);
    }
    Console::TakeErr();
    manager->Update();
    manager->Draw();
    const std::string lines = Console::TakeErr();
    // The space at the end of the search text closes the number, so X = 1 cannot match a value
    // such as 10.
    EXPECT_NE(lines.find("ObjCBIndex = 0 - IndexCount = 36 - Position X = 1 "), std::string::npos);
    EXPECT_NE(lines.find("ObjCBIndex = 1 - IndexCount = 36 - Position X = 3 "), std::string::npos);
    EXPECT_NE(lines.find("ObjCBIndex = 2 - IndexCount = 36 - Position X = 4 "), std::string::npos);
    EXPECT_EQ(lines.find("Position X = 2 "), std::string::npos);

    // Removing an entity that has no items leaves the list as it was.
    manager->RemoveRenderItems(MakeEntity(9, 9, 9));
    EXPECT_EQ(manager->GetRenderItems().size(), 3u);
}

TEST_F(RendererTest, ResizeFollowsTheClientAreaAndRestartsAtBackBufferZero)
{
    // One frame moves the index to 1; without it, the return to 0 after the resize would prove
    // nothing.
    manager->Draw();
    ASSERT_EQ(manager->GetCurrentBackBufferIndex(), 1);
    HeadlessPlatform::Get().clientOrigin = Point{40, 30};
    DirectXWindowManager::m_WindowInformationPtr->SetSize(1024, 768);
    Console::TakeErr();

    // A resize adds to the step log instead of restarting it, so the comparison begins at this
    // offset.
    const size_t before = Gpu().steps.size();

    manager->OnResize();
    // Two waits, one before the old buffers are replaced and one after the new ones are submitted.
    EXPECT_EQ(Console::TakeErr(), Repeat(FlushLine, 2));
    EXPECT_EQ(Steps(Gpu().steps.begin() + static_cast<std::ptrdiff_t>(before), Gpu().steps.end()), ResizeSteps);
    EXPECT_EQ(manager->GetCurrentBackBufferIndex(), 0);
    EXPECT_EQ(Gpu().bufferWidth, 1024);
    EXPECT_EQ(Gpu().bufferHeight, 768);

    const DirectXWindowManager::ViewportRect viewport = manager->GetViewport();
    EXPECT_EQ(viewport.TopLeftX, 0.0f);
    EXPECT_EQ(viewport.TopLeftY, 0.0f);
    EXPECT_EQ(viewport.Width, 1024.0f);
    EXPECT_EQ(viewport.Height, 768.0f);
    EXPECT_EQ(viewport.MinDepth, 0.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);
    const DirectXWindowManager::ScissorRect scissor = manager->GetScissorRect();
    EXPECT_EQ(scissor.left, 0);
    EXPECT_EQ(scissor.top, 0);
    EXPECT_EQ(scissor.right, 1024);
    EXPECT_EQ(scissor.bottom, 768);
    // The projection is held untransposed, with 1 at the end of the third row and ZOffset below
    // ZScale. The new aspect ratio of 1024 / 768 brings the horizontal scale to about 1.811.
    ExpectMatrixNear(manager->GetProj(), Rows({{YScale * 768.0f / 1024.0f, 0, 0, 0},
                                               {0, YScale, 0, 0},
                                               {0, 0, ZScale, 1},
                                               {0, 0, ZOffset, 0}}));
    // The resize also refreshes the stored screen position of the client area, here from the
    // origin set above.
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr->firstPixelPosition.x, 40);
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr->firstPixelPosition.y, 30);
}

TEST_F(RendererTest, ZeroSizedClientAreaKeepsTheBuffers)
{
    const glm::mat4 projection = manager->GetProj();
    const size_t steps = Gpu().steps.size();
    // One zero side is enough to count as empty. A height of 0 would otherwise be the divisor in
    // the aspect ratio.
    const std::pair<uint16_t, uint16_t> sizes[] = {{800, 0}, {0, 600}, {0, 0}};
    for (const auto& size : sizes)
    {
        DirectXWindowManager::m_WindowInformationPtr->SetSize(size.first, size.second);
        manager->OnResize();
        // The start-up size of 720 x 480 stays in force for the viewport, the buffers and the
        // projection alike.
        EXPECT_EQ(manager->GetViewport().Width, 720.0f);
        EXPECT_EQ(manager->GetViewport().Height, 480.0f);
        EXPECT_EQ(Gpu().bufferWidth, 720);
        ExpectMatrixNear(manager->GetProj(), projection);
    }
    // The step count is unchanged after all three calls: the resize returns before it waits for
    // the GPU or opens a list.
    EXPECT_EQ(Gpu().steps.size(), steps);
    EXPECT_EQ(Console::TakeErr(), "");
}

// A window that starts with an empty client area has no back buffer: frames draw nothing and
// write nothing until the first real size.
TEST_F(RendererTest, WithoutBackBuffersFramesDoNothingUntilTheFirstSize)
{
    manager->Uninit();
    Console::TakeErr();
    // Init succeeds even with a height of 0. The two waits of the resize are missing, leaving one
    // flush line where a normal start writes three.
    ASSERT_TRUE(manager->Init(720, 0, L"Engine"));
    EXPECT_EQ(Console::TakeErr(), FlushLine) << "only the start-up uploads wait";
    AddBox(MakeEntity(0, 0, 0));
    Console::TakeErr();

    // An item exists, so the silence comes from the missing buffers and not from an empty list.
    // Even the flush line is left out.
    manager->Update();
    manager->Draw();
    EXPECT_EQ(Console::TakeErr(), "");
    EXPECT_EQ(Gpu().presents, 0u);
    EXPECT_EQ(manager->GetCurrentBackBufferIndex(), 0);

    // The first real size creates the buffers, and the item added before then is drawn in the next
    // frame without being rebuilt.
    DirectXWindowManager::m_WindowInformationPtr->SetSize(720, 480);
    manager->OnResize();
    manager->Update();
    manager->Draw();
    EXPECT_EQ(Gpu().presents, 1u);
    EXPECT_EQ(Gpu().draws.size(), 1u);
    EXPECT_EQ(manager->GetCurrentBackBufferIndex(), 1);
}

TEST_F(RendererTest, LockedMouseIsHiddenAndRecentredEveryUpdate)
{
    HeadlessPlatform::Get().clientOrigin = Point{100, 50};
    // Stores the platform's client origin in the window information, so that the expected centre
    // can be given in screen coordinates.
    DirectXWindowManager::m_WindowInformationPtr->UpdateFirstPixelPosition();

    manager->SetMouseLocked(true);
    EXPECT_TRUE(manager->IsMouseLocked());
    // Locking lowers the cursor's display counter by one and unlocking raises it again. The calls
    // have to balance, as the cursor is hidden while the counter is below 0.
    EXPECT_EQ(HeadlessPlatform::Get().showCursorCounter, -1);
    manager->Update();
    manager->Update();
    manager->SetMouseLocked(false);
    EXPECT_EQ(HeadlessPlatform::Get().showCursorCounter, 0);
    manager->Update();

    const std::vector<Point>& calls = HeadlessPlatform::Get().setCursorCalls;
    // Two updates ran while locked, giving two calls. Locking itself does not move the cursor, and
    // neither does the update after unlocking.
    ASSERT_EQ(calls.size(), 2u);
    for (const Point& p : calls)
    {
        // The centre is the client origin plus half the size: 100 + 720 / 2 = 460 across and 50 +
        // 480 / 2 = 290 down.
        EXPECT_EQ(p.x, 100 + 360);
        EXPECT_EQ(p.y, 50 + 240);
    }
}

TEST_F(RendererTest, UninitWaitsForTheGpuAndReleasesEverything)
{
    // Gives the shutdown an item and a cached box to release, so the empty checks below mean
    // something.
    AddBox(MakeEntity(0, 0, 0));
    Console::TakeErr();
    manager->Uninit();
    // Shutdown waits once for the GPU, so that no submitted work still uses the resources being
    // released.
    EXPECT_EQ(Console::TakeErr(), FlushLine);
    EXPECT_EQ(DirectXWindowManager::m_Device, nullptr);
    EXPECT_EQ(DirectXWindowManager::m_WindowInformationPtr, nullptr);
    EXPECT_TRUE(manager->GetRenderItems().empty());
    EXPECT_TRUE(manager->GetNamedGeometries().empty());
    EXPECT_FALSE(DXGeometry::IsCached(GeometryType::Box));

    // Without a heap, the constant-buffer step reports it and carries on.
    manager->BuildConstantBuffers();
    // The literal is broken after the escape because the a that follows is itself a hex digit.
    EXPECT_EQ(Console::TakeErr(), "[ERREUR] m_CbvHeap2 est nullptr avant la cr\xE9"
                                  "ation du buffer !\n");
}
} // namespace
