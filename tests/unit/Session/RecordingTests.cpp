#include "Platform/Platform.h"
#include "Session/Recording.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using Recording::FrameInputs;

const std::string SessionFile = std::string(ENGINE_TEST_DATA_DIR) + "/demo-session.zrec";

std::vector<uint8_t> Encode(const Recording::Header& header, const std::vector<FrameInputs>& frames)
{
    Recording::Writer writer;
    writer.Start(header);
    for (const FrameInputs& frame : frames)
        writer.AddFrame(frame);
    writer.End();
    return writer.Pending();
}

Recording::Header DemoHeader()
{
    return Recording::Header{"0.1.0", "Engine", 10000000, 123456789};
}

bool SameFrame(const FrameInputs& a, const FrameInputs& b)
{
    return a.counter == b.counter && a.keysDown == b.keysDown && a.cursor.x == b.cursor.x &&
           a.cursor.y == b.cursor.y && a.cursorAvailable == b.cursorAvailable && a.window == b.window;
}

std::vector<uint8_t> LittleEndian(uint64_t value, int bytes)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A block as the writer lays it out, with a correct checksum over whatever it holds.
std::vector<uint8_t> Block(uint8_t kind, uint32_t frames, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> block{kind};
    Append(block, LittleEndian(frames, 4));
    Append(block, LittleEndian(payload.size(), 4));
    Append(block, payload);
    Append(block, LittleEndian(Recording::Crc32(block.data(), block.size()), 4));
    return block;
}

std::vector<uint8_t> EndMark(uint64_t frames)
{
    std::vector<uint8_t> mark{'E'};
    Append(mark, LittleEndian(frames, 8));
    Append(mark, LittleEndian(Recording::Crc32(mark.data(), mark.size()), 4));
    return mark;
}

std::vector<uint8_t> HeaderOnly()
{
    Recording::Writer writer;
    writer.Start(DemoHeader());
    return writer.Pending();
}

TEST(RecordingTest, FramesComeBackExactly)
{
    std::vector<FrameInputs> frames;
    FrameInputs f;
    f.counter = 123456789;
    f.window = Recording::WindowState{720, 480, {4, 23}, true, false, false};
    frames.push_back(f);
    f.counter += 166667;
    f.keysDown.set(0x5A);
    f.keysDown.set(0x01);
    f.cursor = Point{300, 200};
    frames.push_back(f);
    f.keysDown.set(0);
    f.keysDown.set(255);
    f.keysDown.reset(0x5A);
    f.cursor = Point{INT32_MIN, INT32_MAX};
    f.cursorAvailable = false;
    frames.push_back(f);
    f.counter -= 5; // a counter that steps back
    f.cursor = Point{INT32_MAX, INT32_MIN};
    f.cursorAvailable = true;
    f.window = Recording::WindowState{0, 0, {-32000, -32000}, false, true, false};
    frames.push_back(f);
    f.counter = INT64_MAX;
    f.window = Recording::WindowState{65535, 65535, {INT32_MIN, INT32_MAX}, true, false, true};
    frames.push_back(f);
    f.counter = INT64_MIN;
    f.keysDown.set();
    frames.push_back(f);
    // Enough moving frames for several blocks.
    for (int i = 0; i < 40000; ++i)
    {
        f.counter += 16000 + i % 13;
        f.cursor = Point{i % 640, (i * 7) % 480};
        f.keysDown.flip(static_cast<size_t>(i % 256));
        frames.push_back(f);
    }

    const std::vector<uint8_t> bytes = Encode(DemoHeader(), frames);
    Recording::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(bytes, error)) << error;
    EXPECT_EQ(reader.GetHeader().engineVersion, "0.1.0");
    EXPECT_EQ(reader.GetHeader().scene, "Engine");
    EXPECT_EQ(reader.GetHeader().frequency, 10000000);
    EXPECT_EQ(reader.GetHeader().startCounter, 123456789);
    ASSERT_EQ(reader.FrameCount(), frames.size());
    FrameInputs read;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        ASSERT_TRUE(reader.Next(read)) << i;
        ASSERT_TRUE(SameFrame(read, frames[i])) << "frame " << i;
    }
    EXPECT_FALSE(reader.Next(read));
}

TEST(RecordingTest, AnIdleFrameCostsAFewBytes)
{
    std::vector<FrameInputs> frames(3600);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].counter = 123456789 + static_cast<int64_t>(i) * 166667;
        frames[i].window = Recording::WindowState{720, 480, {4, 23}, true, false, false};
    }
    const size_t bytes = Encode(DemoHeader(), frames).size() - HeaderOnly().size();
    EXPECT_LE(bytes, frames.size() * 5);
}

TEST(RecordingTest, WhatIsNotARecordingIsToldInOneLine)
{
    const std::vector<uint8_t> header = HeaderOnly();
    std::vector<FrameInputs> two(2);
    two[1].counter = 1000;
    const std::vector<uint8_t> good = Encode(DemoHeader(), two);
    const size_t firstBlock = header.size();
    const size_t endMark = good.size() - 13;

    struct Case
    {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* error; // its start
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::vector<uint8_t>{}; }, "empty file, not a Zelk recording"},
        {"text", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, "not a Zelk recording"},
        {"a PNG", [] { return std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}; },
         "not a Zelk recording"},
        {"magic cut",
         [] {
             return std::vector<uint8_t>{'Z', 'E', 'L', 'K'};
         },
         "truncated recording"},
        {"another version",
         [&]
         {
             std::vector<uint8_t> b = good;
             b[8] = 2;
             return b;
         },
         "recording format version 2, this program reads version 1"},
        {"header cut", [&] { return std::vector<uint8_t>(header.begin(), header.begin() + 20); },
         "truncated recording (it ends inside its header)"},
        {"header changed",
         [&]
         {
             std::vector<uint8_t> b = good;
             b[14] ^= 0x20; // a letter of the engine version
             return b;
         },
         "corrupt recording (header checksum mismatch)"},
        {"no frames, no end", [&] { return header; }, "truncated recording (it ends after frame 0"},
        {"cut inside a block",
         [&] { return std::vector<uint8_t>(good.begin(), good.begin() + firstBlock + 11); },
         "truncated recording (it ends inside a block"},
        {"end mark missing", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + endMark); },
         "truncated recording (it ends after frame 2, without its end mark)"},
        {"end mark cut", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 3); },
         "truncated recording (it ends inside its end mark)"},
        {"frame byte changed",
         [&]
         {
             std::vector<uint8_t> b = good;
             b[firstBlock + 9] ^= 1;
             return b;
         },
         "corrupt recording (checksum mismatch at byte"},
        {"bytes after the end",
         [&]
         {
             std::vector<uint8_t> b = good;
             b.push_back(0);
             return b;
         },
         "corrupt recording (1 bytes after its end mark)"},
        {"end mark miscounts",
         [&]
         {
             std::vector<uint8_t> b(good.begin(), good.begin() + endMark);
             Append(b, EndMark(3));
             return b;
         },
         "corrupt recording (its end mark counts 3 frames, it holds 2)"},
        {"unknown block",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('X', 1, {0, 0}));
             return b;
         },
         "corrupt recording (unknown block"},
        {"empty block",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {}));
             return b;
         },
         "corrupt recording (impossible block size"},
        {"unknown frame flags",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0x10, 0}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
        {"keys out of order",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0x01, 0, 2, 0x5A, 0x44}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
        {"window too wide",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0x04, 0, 0x80, 0x80, 0x04, 1, 0, 0, 1}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
        {"block longer than its frames",
         [&]
         {
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0, 0, 0}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (a block holds more bytes than its frames)"},
        {"endless varint",
         [&]
         {
             std::vector<uint8_t> b = header;
             std::vector<uint8_t> frame(12, 0xFF);
             frame[0] = 0; // no flags, then a clock step that never ends
             Append(b, Block('F', 1, frame));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = c.bytes();
        Recording::Reader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(bytes, error)) << c.name;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    }
}

// Damage of every kind to a real recording: the reader refuses it in one line or reads a
// recording that plays to its end, and never reads out of bounds (ASan) or loops.
TEST(RecordingTest, DamagedRecordingsAreRefusedOrReadSafely)
{
    std::vector<uint8_t> session;
    std::string error;
    ASSERT_TRUE(Platform::ReadWholeFile(SessionFile, 1 << 20, session, error)) << error;
    Recording::Reader original;
    ASSERT_TRUE(original.Open(session, error)) << error;
    ASSERT_GT(original.FrameCount(), 100u);

    std::mt19937 random(20261216);
    const auto below = [&random](size_t n)
    { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    int refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = session;
        switch (round % 5)
        {
        case 0:
            for (size_t flips = 1 + below(4); flips > 0; --flips)
                bytes[below(bytes.size())] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1:
            bytes.resize(below(bytes.size()));
            break;
        case 2:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())), 1 + below(16),
                         static_cast<uint8_t>(below(256)));
            break;
        case 3:
        {
            const size_t at = below(bytes.size());
            for (size_t i = at; i < bytes.size() && i < at + 1 + below(32); ++i)
                bytes[i] = static_cast<uint8_t>(below(256));
            break;
        }
        default:
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())));
            break;
        }
        Recording::Reader reader;
        std::string problem;
        if (!reader.Open(bytes, problem))
        {
            ++refused;
            ASSERT_FALSE(problem.empty()) << "round " << round;
            ASSERT_EQ(problem.find('\n'), std::string::npos) << problem;
            continue;
        }
        FrameInputs frame;
        uint64_t frames = 0;
        while (reader.Next(frame) && frames <= reader.FrameCount())
            ++frames;
        ASSERT_EQ(frames, reader.FrameCount()) << "round " << round;
    }
    // Every checksum guards its bytes: almost no damage goes unnoticed.
    EXPECT_GT(refused, 2900);
}
} // namespace
