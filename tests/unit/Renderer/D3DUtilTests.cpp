/*
 * Tests the helpers around D3D calls: rounding constant-buffer sizes, turning failed calls and
 * tool output into text, and the upload buffer of the headless build. Most cases are rows of a
 * table walked by a loop, so a new case is a new row. The call check is tested through the
 * captured console as well as through the exception, because a failure has to leave both.
 */
#include "Core/Console.h"
#include "DirectXFiles/UploadBuffer.h"
#include "DirectXFiles/d3dUtil.headless.h"
#include "DirectXFiles/d3dUtil.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Gives CHECK_D3D a call expression to wrap, so that the recorded call text can be compared with a
// known one.
int32_t Returns(int32_t result)
{
    return result;
}

TEST(D3DUtil, AlignToConstantBufferSizeRoundsUpToMultiplesOf256)
{
    const struct
    {
        uint32_t size, aligned;
    } cases[] = {{0, 0}, {1, 256}, {64, 256}, {255, 256}, {256, 256}, {257, 512}, {512, 512}, {1000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(d3dUtil::AlignToConstantBufferSize(c.size), c.aligned) << "size " << c.size;
}

TEST(D3DUtil, ToStringJoinsCallFileLineAndSystemMessage)
{
    // The top bit is set, so the cast yields a negative value, -2147024809, which is how the code
    // appears in decimal.
    const int32_t invalidArgument = static_cast<int32_t>(0x80070057);
    const DxException e(invalidArgument, L"m_SwapChain->Present(0, 0)", L"C:\\engine\\Draw.cpp", 417);
    EXPECT_EQ(e.ToString(), L"m_SwapChain->Present(0, 0) failed in C:\\engine\\Draw.cpp; line 417; error: " +
                                d3dUtil::ErrorMessageText(invalidArgument));
    EXPECT_FALSE(d3dUtil::ErrorMessageText(invalidArgument).empty());
    EXPECT_EQ(e.ToNarrowString(), d3dUtil::ToNarrowString(e.ToString()));
}

// The compiler's message blob as console lines, for the fatal error at start-up and the live
// reload report alike.
TEST(D3DUtil, MessageLinesMakesWholeLinesOfAToolsText)
{
    const struct
    {
        // Text ends at the first NUL, spaces at a line's end go, blank lines are dropped and
        // leading tabs stay. The explicit length 71 in the fourth row keeps the NUL and the seven
        // letters after it in the input.
        std::string text, lines;
    } cases[] = {
        {"", ""},
        {std::string("\0", 1), ""},
        {"color.hlsl:1:12: E5000: syntax error", "color.hlsl:1:12: E5000: syntax error\n"},
        {std::string("a.hlsl(3,1): error X3000: x\r\n\r\nb.hlsl(4,2): warning X3206: y \r\n\0garbage", 71),
         "a.hlsl(3,1): error X3000: x\nb.hlsl(4,2): warning X3206: y\n"},
        {"one\n\n\ttwo\t\n", "one\n\ttwo\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d3dUtil::MessageLines(c.text), c.lines) << "text " << c.text;
    EXPECT_EQ(d3dUtil::FailedCallLines("CreateGraphicsPipelineState", static_cast<int32_t>(0x80070057)),
              "CreateGraphicsPipelineState failed with -2147024809: " +
                  d3dUtil::ToNarrowString(d3dUtil::ErrorMessageText(static_cast<int32_t>(0x80070057))) + "\n");
}

TEST(D3DUtil, CheckedCallWritesTheFailureCodeThenThrows)
{
    const struct
    {
        int32_t result;
        const char* line; // empty when the call succeeds
    } cases[] = {
        {0, ""},
        {1, ""},
        {static_cast<int32_t>(0x887A002D), "-2005270483\n"},
        {static_cast<int32_t>(0x80004005), "-2147467259\n"},
    };
    for (const auto& c : cases)
    {
        Console::SetCapture(true);
        bool thrown = false;
        int callLine = 0;
        try
        {
            // The macro call must stay on the very next line, or the expected line number is off
            // by one.
            callLine = __LINE__ + 1;
            CHECK_D3D(Returns(c.result));
        }
        catch (const DxException& e)
        {
            thrown = true;
            EXPECT_EQ(e.Result, c.result);
            EXPECT_EQ(e.CallText, L"Returns(c.result)");
            EXPECT_EQ(e.FileName, d3dUtil::ToWideString(__FILE__));
            EXPECT_EQ(e.Line, callLine);
        }
        // Failure is decided by the sign: 1 is a success code like 0 and must neither throw nor
        // write.
        EXPECT_EQ(thrown, c.result < 0) << c.result;
        EXPECT_EQ(Console::TakeErr(), c.line);
        EXPECT_EQ(Console::TakeOut(), "");
        Console::SetCapture(false);
    }
}

// The constant-buffer stand-in behind the headless renderer's draw lines.
TEST(D3DUtil, HeadlessConstantBufferElementsTake256BytesAndDistinctAddresses)
{
    struct Sixty4
    {
        std::array<uint8_t, 64> bytes;
    };
    UploadBuffer<Sixty4> first(nullptr, 1, true);
    UploadBuffer<Sixty4> second(nullptr, 2, true);
    EXPECT_EQ(first.ElementStride(), 256u);
    EXPECT_EQ(first.Resource()->GetSize(), 256u);
    EXPECT_EQ(second.Resource()->GetSize(), 512u);
    EXPECT_GE(second.Resource()->GetGPUVirtualAddress(), first.Resource()->GetGPUVirtualAddress() + 256);

    Sixty4 value;
    value.bytes.fill(0xAB);
    second.CopyData(1, value);
    const uint8_t* data = second.MappedData();
    // Element 1 starts at 1 * 256 and fills 64 bytes, so 256 to 319 hold 0xAB. Element 0 and the
    // padding up to 511 must still be zero.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(data[i], (i >= 256 && i < 320) ? 0xAB : 0x00) << "byte " << i;
}
} // namespace
