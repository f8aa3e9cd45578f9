/*
 * Runs the mesh renderer and reads from the device record what it keeps, replaces and gives back
 * as assets are saved, shared, unloaded and loaded again. Each test writes model and image files
 * to temporary paths, loads and spawns them, runs frames, then inspects textures, slots, bytes and
 * draws. An unload works in two steps: the texture leaves the record at once, while its slot and
 * memory come back with the next frame. The table-driven part builds the same scene for each row,
 * lets the row act on it, runs one frame and compares the error output and the counts.
 */
#include "unit/MeshRendering/MeshRendererFixture.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace MeshRendererTesting;

namespace
{
using AssetLifetimeTest = MeshRendererTest;

// Saving a model whose texture is embedded, and a texture file, again and again while they are
// drawn, as an artist does.
TEST_F(AssetLifetimeTest, AThousandSavesOfAModelWithAnEmbeddedTextureKeepOneTextureInOneSlot)
{
    const std::string model = TempPath("saved-many-times.glb");
    const std::string file = TempPath("saved-many-times.png");
    Write(model, TexturedGlb(10, 1));
    Write(file, GreyPng(10));
    Spawn(renderer->LoadModel(model));
    Spawn(renderer->BuiltInMesh(GeometryType::Box), renderer->CreateMaterial({glm::vec4(1.0f), file}));
    Frames(1);
    ASSERT_EQ(Device().textures.size(), 2u);
    // A copy, not a reference: the ids and slots from before the first save are compared with
    // those after the last.
    const std::map<uint32_t, MeshDeviceRecord::Texture> before = Device().textures;
    const uint64_t bytes = Device().gpuBytes;
    for (int save = 0; save < 1000; ++save)
    {
        // A new image each time, so every save has a texture to upload.
        Write(model, TexturedGlb(static_cast<uint8_t>(20 + save % 200), 1));
        // The grey value runs from 20 to 219 and starts over, so it fits a byte, differs from the
        // save before, and the first save differs from the 10 written at the start.
        Write(file, GreyPng(static_cast<uint8_t>(20 + save % 200)));
        // The argument grows by one each round, from 2 to 1001, so no two saves use the same
        // value.
        Save(2 + save);
        NextCheck();
        // This test does not check what a round prints; taking it here keeps a thousand rounds of
        // output from piling up.
        Console::TakeOut();
        Console::TakeErr();
    }
    Frames(1);
    EXPECT_EQ(Device().textures.size(), 2u);
    EXPECT_EQ(Device().SlotsInUse(), 2u);
    for (const auto& texture : before)
    {
        ASSERT_EQ(Device().textures.count(texture.first), 1u) << "replaced in place";
        EXPECT_EQ(Device().textures.at(texture.first).slot, texture.second.slot) << "replaced in place";
    }
    // Exact equality matters here: even one small block kept per save would show up a thousand
    // times over.
    EXPECT_EQ(Device().gpuBytes, bytes);
    ASSERT_EQ(Device().draws.size(), 2u);
    EXPECT_NE(Device().draws[0].gpuTexture, 0u) << "still drawn textured";
}

TEST_F(AssetLifetimeTest, MaterialsSharingOneImageShareOneTexture)
{
    const std::string model = TempPath("three-materials-one-image.glb");
    const std::string file = TempPath("shared.png");
    Write(model, TexturedGlb(10, 3));
    Write(file, GreyPng(30));
    Spawn(renderer->LoadModel(model));
    const MaterialId first = renderer->CreateMaterial({glm::vec4(1.0f), file});
    // Differs from the first material only in its base colour, so the texture has to be shared by
    // image file and not by material.
    const MaterialId second = renderer->CreateMaterial({glm::vec4(0.5f), file});
    Spawn(renderer->BuiltInMesh(GeometryType::Box), first);
    Spawn(renderer->BuiltInMesh(GeometryType::PyramidSquare), second);
    Frames(1);
    EXPECT_EQ(Device().textures.size(), 2u) << "one for the embedded image, one for the file";
    EXPECT_EQ(Device().SlotsInUse(), 2u);
    // The model's three parts and its one image: one draw per part, all with the same texture.
    std::vector<uint32_t> textures;
    for (const DrawBatch& draw : Device().draws)
        textures.push_back(draw.gpuTexture);
    // Three model parts, the box and the pyramid make five draws. The last two share a texture but
    // not a mesh, so they stay separate.
    ASSERT_EQ(textures.size(), 5u);
    // The model was spawned first, so the first draw is one of its parts and three draws carry its
    // texture. The remaining two carry the file's.
    EXPECT_EQ(std::count(textures.begin(), textures.end(), textures[0]), 3);
}

TEST_F(AssetLifetimeTest, UnloadingEverythingGivesBackTheHeapAndGpuMemoryOnceTheFrameWasWaitedFor)
{
    const std::string model = TempPath("unload-all.glb");
    const std::string file = TempPath("unload-all.png");
    Write(model, TexturedGlb(10, 2));
    Write(file, GreyPng(30));
    const MeshId loaded = renderer->LoadModel(model);
    const MaterialId material = renderer->CreateMaterial({glm::vec4(1.0f), file});
    const MeshId box = renderer->BuiltInMesh(GeometryType::Box);
    const MeshId pyramid = renderer->BuiltInMesh(GeometryType::PyramidSquare);
    Spawn(loaded);
    Spawn(box, material);
    Spawn(pyramid);
    Frames(2);
    // The model's two parts share one embedded image, which takes one slot; the material's file
    // takes the other.
    ASSERT_EQ(Device().SlotsInUse(), 2u);
    const uint64_t held = Device().gpuBytes;
    ASSERT_GT(held, 0u);

    Console::TakeErr();
    EXPECT_TRUE(renderer->Unload(loaded));
    EXPECT_TRUE(renderer->Unload(material));
    EXPECT_TRUE(renderer->Unload(box));
    EXPECT_TRUE(renderer->Unload(pyramid));
    // Let go, not yet released: the frame that drew them may still be running on the GPU.
    EXPECT_EQ(Device().gpuBytes, held);
    EXPECT_EQ(Device().SlotsInUse(), 2u);
    // The record drops the textures at once, although their slots and bytes are still held.
    EXPECT_TRUE(Device().textures.empty());
    Frames(1);
    EXPECT_EQ(Device().gpuBytes, 0u);
    EXPECT_EQ(Device().SlotsInUse(), 0u);
    EXPECT_TRUE(Device().meshes.empty());
    // The entities still exist and still name the unloaded meshes, and a frame with such entities
    // must draw nothing for them.
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), 0u);

    // Everything again: the same slots and bytes, nothing kept from before.
    const MeshId again = renderer->LoadModel(model);
    // No entity uses this material, yet its texture is loaded and accounts for the second slot
    // expected below.
    renderer->CreateMaterial({glm::vec4(1.0f), file});
    Spawn(again);
    Frames(1);
    // Loading the same path again gives a new id, so entities that still hold the old one do not
    // start drawing the new model.
    EXPECT_NE(again, loaded);
    EXPECT_EQ(Device().SlotsInUse(), 2u);
    EXPECT_LT(Device().gpuBytes, held) << "the built-in meshes are not back";
}

// What a case can act on: the files, the ids made from them, and the box's entity, whose component
// a case may change.
struct Loaded
{
    std::string modelPath;
    std::string texturePath;
    MeshId model;
    MeshId box;
    MaterialId material;
    Entity* boxEntity;
};

// What an unload is asked, and what follows at the next frame.
struct UnloadCase
{
    // Also becomes part of the test's name and of its file names, so it has to be unique and made
    // only of characters googletest accepts there.
    const char* name;
    // Returns whether the calls answered as they should.
    std::function<bool(MeshRenderer&, Loaded&, AssetLifetimeTest&)> act;
    const char* line; // a part of the one line written; empty: none
    // Counts instances, not entities: the two-part model adds two and the box one.
    size_t drawnAfter;
    size_t texturesAfter;
};

// googletest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const UnloadCase& test, std::ostream* out)
{
    *out << test.name;
}

class UnloadCaseTest : public AssetLifetimeTest, public ::testing::WithParamInterface<UnloadCase>
{
};

// Each case starts with a model of two parts sharing an embedded image, and a box with a material
// textured from a file: three objects, two textures.
TEST_P(UnloadCaseTest, AnswersAndDrawsAsSaid)
{
    const UnloadCase& test = GetParam();
    Loaded loaded;
    // The case name in the path gives each case files of its own, so no case reads what another
    // wrote.
    loaded.modelPath = TempPath(std::string("unload-") + test.name + ".glb");
    loaded.texturePath = TempPath(std::string("unload-") + test.name + ".png");
    Write(loaded.modelPath, TexturedGlb(10, 2));
    Write(loaded.texturePath, GreyPng(30));
    loaded.model = renderer->LoadModel(loaded.modelPath);
    loaded.box = renderer->BuiltInMesh(GeometryType::Box);
    loaded.material = renderer->CreateMaterial({glm::vec4(0.5f), loaded.texturePath});
    Spawn(loaded.model);
    loaded.boxEntity = Spawn(loaded.box, loaded.material);
    Frames(1);
    ASSERT_EQ(renderer->GetDrawnInstanceCount(), 3u);
    ASSERT_EQ(Device().textures.size(), 2u);
    // Drops what the setup wrote, so that only lines from the act and the frame after it are
    // judged.
    Console::TakeErr();

    EXPECT_TRUE(test.act(*renderer, loaded, *this));
    Frames(1);
    const std::string errors = AssetLines(Console::TakeErr());
    // An empty text demands silence. Otherwise there must be exactly one asset line, counted by
    // its newline, and it must contain the text.
    if (*test.line == '\0')
        EXPECT_EQ(errors, "");
    else
    {
        EXPECT_NE(errors.find(test.line), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    EXPECT_EQ(renderer->GetDrawnInstanceCount(), test.drawnAfter);
    EXPECT_EQ(Device().textures.size(), test.texturesAfter);
    EXPECT_EQ(Device().SlotsInUse(), test.texturesAfter) << "slots go with their textures";
}

// The last two numbers start from 3 instances and 2 textures. Unloading the model takes two parts
// and their image, leaving 1 and 1. Unloading the box leaves 2 and 2, since its material keeps the
// file's texture. Unloading the material or its texture leaves 3 and 1, because the box is still
// drawn.
const UnloadCase UnloadCases[] = {
    {"Twice", [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) { return r.Unload(l.model) && !r.Unload(l.model); },
     "entities draw it; they draw nothing until given another mesh.", 1, 1},
    {"UnknownIds",
     [](MeshRenderer& r, Loaded&, AssetLifetimeTest&) {
         // A default id, ids never given out and a path never loaded are all refused, and without
         // a message.
         return !r.Unload(MeshId{}) && !r.Unload(MeshId{0xFFFFF}) && !r.Unload(MaterialId{12345}) &&
                !r.UnloadTexture("never-loaded.png");
     },
     "", 3, 2},
    {"ModelInUse", [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) { return r.Unload(l.model); },
     " unloaded while 1 entities draw it; they draw nothing until given another mesh.", 1, 1},
    {"BuiltInInUse",
     [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) {
         // Asking for the box again builds a new one under a new id. The entity keeps the old id,
         // so its box stays undrawn.
         return r.Unload(l.box) && r.BuiltInMesh(GeometryType::Box) != l.box;
     },
     "[ASSET] the built-in box unloaded while 1 entities draw it", 2, 2},
    {"MaterialInUse", [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) { return r.Unload(l.material); },
     "entities use it; they draw with their mesh's own materials.", 3, 1},
    {"TextureInUse", [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) { return r.UnloadTexture(l.texturePath); },
     "unloaded while 1 materials use it; they draw with their base colour.", 3, 1},
    {"AModelsOwnMaterial",
     [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) {
         // The model has materials 0 and 1. Material 1 exists but cannot be unloaded on its own;
         // index 2 is one past the end and yields an id that tests false.
         return !r.Unload(r.ModelMaterial(l.model, 1)) && !r.ModelMaterial(l.model, 2);
     },
     "'s own and goes with it: unload the model instead.", 3, 2},
    {"ReloadAfterUnload",
     [](MeshRenderer& r, Loaded& l, AssetLifetimeTest& test) {
         const bool unloaded = r.Unload(l.model);
         Console::TakeErr(); // its in-use line
         const MeshId again = r.LoadModel(l.modelPath);
         test.Spawn(again);
         // The old id stays dead after the reload: unloading it again fails and leaves the new
         // copy alone. Two new parts and the box make 3 instances, while the first entity draws
         // nothing.
         return unloaded && again && again != l.model && !r.Unload(l.model);
     },
     "", 3, 2},
    {"TextureFileAfterUnload",
     [](MeshRenderer& r, Loaded& l, AssetLifetimeTest& test) {
         const bool unloaded = r.UnloadTexture(l.texturePath);
         Console::TakeErr(); // its in-use line
         // The box gets a new material, since the old one lost its texture with the unload.
         // Creating it loads the file afresh, which brings the count back to 2.
         SystemsManager::GetInstance()->GetComponent<MeshRendererComponent>(l.boxEntity)->material =
             r.CreateMaterial({glm::vec4(1.0f), l.texturePath});
         return unloaded;
     },
     "", 3, 2},
    // No file is not a built-in mesh, whose path is empty.
    {"EmptyPath", [](MeshRenderer& r, Loaded& l, AssetLifetimeTest&) { return r.LoadModel("") != l.box; },
     "[ASSET] ", 3, 2},
};

INSTANTIATE_TEST_SUITE_P(Unload, UnloadCaseTest, ::testing::ValuesIn(UnloadCases),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) { return info.param.name; });
} // namespace
