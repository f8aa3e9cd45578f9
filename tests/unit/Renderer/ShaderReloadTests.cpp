#include "common/HeadlessWindowFixture.h"

#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowManager.h"
#include "Overlay/Overlay.h"
#include "Platform/HeadlessPlatform.h"
#include "Renderer/DeviceObjects.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
const std::string FlushLine = "[DEBUG] D\xE9"
                              "but de FlushCommandQueue()\n";
const std::string Reloaded = "[SHADER] color.hlsl reloaded.\n";
const std::string NotReloaded = "[SHADER] color.hlsl not reloaded; still drawing with the last good shader:\n";

using Steps = std::vector<std::string>;

// One frame of one item, then the end-of-frame wait.
const Steps FrameSteps = {"BeginFrame", "BindPipeline", "DrawItem", "EndFrame", "SignalAndWait"};
const Steps ReloadSteps = {"CompileReplacementShaders", "SignalAndWait", "BuildReplacementPipeline",
                           "SwapInReplacementPipeline"};

Steps Concat(const Steps& a, const Steps& b)
{
    Steps all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A save as the platform reports it.
void Save(int64_t writeTime, uint64_t size = 100)
{
    HeadlessPlatform::Get().file = Platform::FileStamp{true, writeTime, size};
}

// A renderer with one box, its shader file stamped at start-up as the headless platform's default.
class ShaderReloadTest : public HeadlessWindowFixture
{
protected:
    void SetUp() override
    {
        HeadlessWindowFixture::SetUp();
        entity = std::make_unique<Entity>();
        entity->transform->UpdateTransformMatrix();
        GeometryType box = GeometryType::Box;
        windowManager->BuildRenderItems(box, entity.get());
        Console::TakeErr();
        Console::TakeOut();
    }

    void TearDown() override
    {
        HeadlessWindowFixture::TearDown();
        entity.reset();
    }

    const DeviceObjects& Gpu() const { return *windowManager->GetDeviceObjects(); }
    Steps StepsTaken() const { return Steps(Gpu().steps.begin(), Gpu().steps.end()); }

    void FrameAfter(double seconds)
    {
        HeadlessPlatform::AdvanceSeconds(seconds);
        windowManager->Update();
        windowManager->Draw();
    }

    // The pipeline the last frame drew with.
    uint32_t PipelineDrawn() const { return Gpu().draws.empty() ? 0 : Gpu().draws.back().pipeline; }

    DeviceObjects& MutableGpu() { return const_cast<DeviceObjects&>(Gpu()); }

    std::unique_ptr<Entity> entity;
};

TEST_F(ShaderReloadTest, ChangedFileIsRecompiledAfterTheFrameAndDrawnFromTheNextOne)
{
    FrameAfter(0.0);
    EXPECT_EQ(PipelineDrawn(), 1u);
    Console::TakeErr();
    Save(2);

    FrameAfter(0.25);
    // The frame is drawn with the old pipeline; then compile, wait for the GPU, build, swap.
    EXPECT_EQ(StepsTaken(), Concat(FrameSteps, ReloadSteps));
    EXPECT_EQ(PipelineDrawn(), 1u);
    EXPECT_EQ(Console::TakeOut(), Reloaded);
    const std::string err = Console::TakeErr();
    EXPECT_EQ(Count(err, FlushLine), 2u) << err;
    EXPECT_EQ(err.find("[SHADER]"), std::string::npos) << err;
    EXPECT_EQ(Gpu().pipelinesReleased, 1u);
    EXPECT_EQ(Gpu().replacementPipeline, 0u);

    FrameAfter(0.01);
    EXPECT_EQ(StepsTaken(), FrameSteps);
    EXPECT_EQ(PipelineDrawn(), 2u);
    EXPECT_EQ(Console::TakeOut(), "");
}

// The file is looked at once per quarter second of the counter, whatever the frame rate; between
// two looks a save waits for the next one.
TEST_F(ShaderReloadTest, FileIsLookedAtOnlyOncePerInterval)
{
    const int& looks = HeadlessPlatform::Get().fileStampQueries;
    EXPECT_EQ(looks, 1) << "the start-up stamp";
    Save(2);
    for (int frame = 0; frame < 4; ++frame)
        FrameAfter(0.06);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(StepsTaken(), FrameSteps);
    EXPECT_EQ(Console::TakeOut(), "");

    FrameAfter(0.01);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(Console::TakeOut(), Reloaded);

    // An unchanged stamp compiles nothing; a long frame gives one look, not one per missed interval.
    FrameAfter(1.0);
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(StepsTaken(), FrameSteps);
    FrameAfter(0.01);
    EXPECT_EQ(looks, 3);
    FrameAfter(0.24);
    EXPECT_EQ(looks, 4);
    EXPECT_EQ(Console::TakeOut(), "");
}

struct FailureCase
{
    const char* name;
    // Applied before the check that fails.
    void (*fail)(DeviceObjects&);
    Steps stepsAfterFrame;
    std::string reason;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShaderReloadFailureTest : public ShaderReloadTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A failed edit is reported once, the last good pipeline keeps drawing, and the next good save is
// picked up as usual.
TEST_P(ShaderReloadFailureTest, KeepsTheLastGoodPipelineReportsWhyAndRecovers)
{
    const FailureCase& c = GetParam();
    c.fail(MutableGpu());

    FrameAfter(0.25);
    EXPECT_EQ(StepsTaken(), Concat(FrameSteps, c.stepsAfterFrame));
    EXPECT_EQ(Console::TakeOut(), "");
    const std::string err = Console::TakeErr();
    ASSERT_GE(err.size(), NotReloaded.size() + c.reason.size()) << err;
    EXPECT_EQ(err.substr(err.size() - NotReloaded.size() - c.reason.size()), NotReloaded + c.reason);
    EXPECT_EQ(Count(err, NotReloaded), 1u);
    EXPECT_EQ(Gpu().replacementPipeline, 0u);
    EXPECT_EQ(Gpu().pipelinesReleased, 0u);
    // The overlay shows the same reason until the next good save.
    const Overlay& overlay = windowManager->GetOverlay();
    EXPECT_TRUE(overlay.HasShaderError());
    EXPECT_EQ(overlay.ShaderStatus() + "\n", "color.hlsl: not reloaded, still drawing the last good shader:\n" + c.reason);

    FrameAfter(0.25);
    EXPECT_EQ(PipelineDrawn(), 1u);
    EXPECT_EQ(Console::TakeErr().find("[SHADER]"), std::string::npos) << "reported once";
    EXPECT_TRUE(overlay.HasShaderError());

    MutableGpu().compileFails = false;
    MutableGpu().pipelineFails = false;
    Save(10, 1000);
    FrameAfter(0.25);
    EXPECT_EQ(StepsTaken(), Concat(FrameSteps, ReloadSteps));
    EXPECT_EQ(Console::TakeOut(), Reloaded);
    EXPECT_FALSE(overlay.HasShaderError());
    EXPECT_EQ(overlay.ShaderStatus().rfind("color.hlsl: reloaded at frame ", 0), 0u) << overlay.ShaderStatus();
    FrameAfter(0.01);
    EXPECT_NE(PipelineDrawn(), 1u);
    EXPECT_EQ(PipelineDrawn(), Gpu().pipeline);
    EXPECT_EQ(Gpu().pipelinesReleased, 1u);
}

const FailureCase FailureCases[] = {
    {"CompileError",
     [](DeviceObjects& gpu) {
         Save(2);
         gpu.compileFails = true;
         // As the compiler's blob holds it: CRLF line ends and a terminating NUL.
         gpu.compilerOutput = std::string("C:\\game\\color.hlsl(12,5): error X3004: undeclared identifier 'colour'\r\n"
                                          "C:\\game\\color.hlsl(20,1): error X3000: syntax error\r\n\0",
                                          123);
     },
     {"CompileReplacementShaders"},
     "C:\\game\\color.hlsl(12,5): error X3004: undeclared identifier 'colour'\n"
     "C:\\game\\color.hlsl(20,1): error X3000: syntax error\n"},
    // An editor that truncates and then writes: the first look finds half a file in the same
    // clock tick as the whole one, told apart by its size.
    {"HalfWrittenFile",
     [](DeviceObjects& gpu) {
         HeadlessPlatform::Get().file.size = 40;
         gpu.compileFails = true;
         gpu.compilerOutput = "color.hlsl:3:1: E5000: syntax error, unexpected end of file";
     },
     {"CompileReplacementShaders"},
     "color.hlsl:3:1: E5000: syntax error, unexpected end of file\n"},
    {"MissingFile", [](DeviceObjects&) { HeadlessPlatform::Get().file = Platform::FileStamp{}; }, {},
     "color.hlsl cannot be found in the working directory.\n"},
    {"CompileFailureWithoutMessage",
     [](DeviceObjects& gpu) {
         Save(2);
         gpu.compileFails = true;
     },
     {"CompileReplacementShaders"},
     "D3DCompileFromFile failed with -2147467259: Unknown error 0x80004005\n"},
    {"PipelineFailure",
     [](DeviceObjects& gpu) {
         Save(2);
         gpu.pipelineFails = true;
     },
     {"CompileReplacementShaders", "SignalAndWait", "BuildReplacementPipeline", "DiscardReplacementPipeline"},
     "CreateGraphicsPipelineState failed with -2147024809: Unknown error 0x80070057\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, ShaderReloadFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

struct UnreadableCase
{
    const char* name;
    // Outcomes of the reads from the save on (false: another program holds the file).
    std::vector<bool> reads;
    // The compiler's own open meets the holder.
    bool compileFails;
    int looksWithoutReload;
    Steps firstLookSteps;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableShaderTest : public ShaderReloadTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

// A save that cannot be read yet (an editor or a virus scanner holds it) keeps the old stamp: the
// same stamp is looked at again until the file can be read, and nothing is reported meanwhile.
TEST_P(UnreadableShaderTest, IsLookedAtAgainUntilItCanBeRead)
{
    const UnreadableCase& c = GetParam();
    Save(2);
    HeadlessPlatform::Get().fileReads = c.reads;
    MutableGpu().compileFails = c.compileFails;
    for (int look = 0; look < c.looksWithoutReload; ++look)
    {
        SCOPED_TRACE(look);
        FrameAfter(0.25);
        EXPECT_EQ(StepsTaken(), Concat(FrameSteps, look == 0 ? c.firstLookSteps : Steps{}));
        EXPECT_EQ(Console::TakeOut(), "");
        const std::string err = Console::TakeErr();
        EXPECT_EQ(err.find("[SHADER]"), std::string::npos) << err;
        MutableGpu().compileFails = false;
    }
    EXPECT_EQ(HeadlessPlatform::Get().fileReadsMade, c.reads.size());

    // Readable again, with the same stamp.
    FrameAfter(0.25);
    EXPECT_EQ(StepsTaken(), Concat(FrameSteps, ReloadSteps));
    EXPECT_EQ(Console::TakeOut(), Reloaded);
    FrameAfter(0.01);
    EXPECT_EQ(PipelineDrawn(), 2u);
    FrameAfter(0.25);
    EXPECT_EQ(StepsTaken(), FrameSteps) << "picked up once";
}

const UnreadableCase UnreadableCases[] = {
    {"HeldAtTheLook", {false}, false, 1, {}},
    {"HeldForSeveralLooks", {false, false, false}, false, 3, {}},
    // Free when looked at, held when the compiler opens it, still held just after.
    {"HeldFromTheCompile", {true, false}, true, 1, {"CompileReplacementShaders"}},
};

INSTANTIATE_TEST_SUITE_P(Held, UnreadableShaderTest, ::testing::ValuesIn(UnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

// A file that was read and does not compile is a real error: said once, and not compiled again
// while its stamp stays.
TEST_F(ShaderReloadTest, CompileErrorIsReportedOnceWhileTheStampStays)
{
    Save(2);
    MutableGpu().compileFails = true;
    MutableGpu().compilerOutput = "color.hlsl(3,5): error X3000: syntax error";
    FrameAfter(0.25);
    EXPECT_EQ(StepsTaken(), Concat(FrameSteps, {"CompileReplacementShaders"}));
    EXPECT_EQ(Count(Console::TakeErr(), NotReloaded + "color.hlsl(3,5): error X3000: syntax error\n"), 1u);
    const size_t reads = HeadlessPlatform::Get().fileReadsMade;

    for (int look = 0; look < 3; ++look)
    {
        FrameAfter(0.25);
        EXPECT_EQ(StepsTaken(), FrameSteps);
        EXPECT_EQ(Console::TakeErr().find("[SHADER]"), std::string::npos);
    }
    EXPECT_EQ(HeadlessPlatform::Get().fileReadsMade, reads);
    EXPECT_EQ(PipelineDrawn(), 1u);
}
} // namespace
