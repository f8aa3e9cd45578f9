/*
 * Checks the recording format from both sides: what the writer encodes must read back frame for
 * frame, and a cut or damaged recording must be refused with a one-line error or replayed up to
 * its last whole block. The usual path is Encode, Reader::Open, then FrameCount and CutShort, then
 * Next until it returns false. Block and EndMark build pieces by hand with correct checksums, so
 * that a test can break one rule and reach the check behind the checksum. The layout is also
 * written out as plain offsets (nine bytes before a payload, four after, 13 for an end mark), so a
 * format change must touch helpers and tests together.
 */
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

// ENGINE_TEST_DATA_DIR must come from the build as a string literal. The last two tests rest on
// this file's contents: a replacement needs more than 100 frames, enough seconds of play for at
// least three blocks when encoded again, and a single block as stored, or the salvage count at the
// end no longer holds.
const std::string SessionFile = std::string(ENGINE_TEST_DATA_DIR) + "/demo-session.zrec";

// Runs the writer through its whole life in the order it needs: Start, the frames, End. Nothing
// takes bytes out in between, so Pending still holds the recording from its first header byte to
// its end mark, and the returned copy outlives the writer.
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
    // The frequency is 10000000 ticks per second, and the tests' clock steps are chosen against
    // it: 6000000 ticks are 0.6 s and 166667 about a sixtieth of a second. Changing it moves the
    // block boundaries that later tests count.
    return Recording::Header{"0.1.0", "Engine", 10000000, 123456789};
}

// The round-trip tests see only what is compared here. A field added to FrameInputs has to be
// added to this comparison too, or a reader that loses it would still pass.
bool SameFrame(const FrameInputs& a, const FrameInputs& b)
{
    return a.counter == b.counter && a.keysDown == b.keysDown && a.cursor.x == b.cursor.x &&
           a.cursor.y == b.cursor.y && a.cursorAvailable == b.cursorAvailable && a.window == b.window;
}

// Lowest byte first: LittleEndian(0x0102, 4) gives 02 01 00 00. Bytes of the value above the
// requested count are dropped, and the count must not exceed 8, since a shift by 64 or more is
// undefined.
std::vector<uint8_t> LittleEndian(uint64_t value, int bytes)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

// The two vectors must be different objects: inserting a vector's own range into itself is
// undefined.
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A block as the writer lays it out, with a correct checksum over whatever it holds.
std::vector<uint8_t> Block(uint8_t kind, uint32_t frames, const std::vector<uint8_t>& payload)
{
    // Braces make one element holding kind, where parentheses would make kind zero bytes. The
    // finished block is 13 bytes plus its payload, so Block('F', 1, {0, 0}) has 15. The frame
    // count is taken as given and not checked against the payload, which lets tests make the two
    // disagree.
    std::vector<uint8_t> block{kind};
    Append(block, LittleEndian(frames, 4));
    Append(block, LittleEndian(payload.size(), 4));
    Append(block, payload);
    // The checksum is worked out before Append grows the vector, so it covers kind, frame count,
    // size and payload but not itself. It has to stay the last step.
    Append(block, LittleEndian(Recording::Crc32(block.data(), block.size()), 4));
    return block;
}

// One kind byte, an eight-byte count of all frames in the recording and a four-byte checksum over
// those nine bytes: 13 in total, the number the tests subtract to find where the end mark starts.
// The count here is twice as wide as a block's.
std::vector<uint8_t> EndMark(uint64_t frames)
{
    std::vector<uint8_t> mark{'E'};
    Append(mark, LittleEndian(frames, 8));
    Append(mark, LittleEndian(Recording::Crc32(mark.data(), mark.size()), 4));
    return mark;
}

// End is not called, so there is no end mark. The size of the result is the offset of the first
// block in any recording encoded with the same header.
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
    // From here the cursor jumps between the ends of the 32-bit range. The difference, 4294967295,
    // does not fit a signed 32-bit step, so a coder that stores differences has to widen or wrap
    // them without loss.
    f.cursor = Point{INT32_MIN, INT32_MAX};
    f.cursorAvailable = false;
    frames.push_back(f);
    f.counter -= 5; // a counter that steps back
    f.cursor = Point{INT32_MAX, INT32_MIN};
    f.cursorAvailable = true;
    f.window = Recording::WindowState{0, 0, {-32000, -32000}, false, true, false};
    frames.push_back(f);
    f.counter = INT64_MAX;
    // 65535 is the largest window side that must survive; the malformed cases below expect 65536
    // to be refused.
    f.window = Recording::WindowState{65535, 65535, {INT32_MIN, INT32_MAX}, true, false, true};
    frames.push_back(f);
    // The step from INT64_MAX to INT64_MIN overflows in signed arithmetic but is 1 when taken
    // modulo 2^64, so the clock must come back exact even across the wrap.
    f.counter = INT64_MIN;
    // Without an argument this sets every key, the largest key state a frame can hold. The loop
    // below then flips one key per frame, so no two neighbouring frames have equal keys.
    f.keysDown.set();
    frames.push_back(f);
    // Enough moving frames for several blocks.
    for (int i = 0; i < 40000; ++i)
    {
        // The steps average about 16006 ticks, so 40000 frames span some 640 million ticks, or 64
        // seconds at the demo frequency. The reader therefore has to carry its state correctly
        // over many block boundaries.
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
    // Past the last frame Next must return false, as the replay loops in this file end on that.
    EXPECT_FALSE(reader.Next(read));
}

TEST(RecordingTest, AnIdleFrameCostsAFewBytes)
{
    std::vector<FrameInputs> frames(3600);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // One minute at 60 frames per second in which only the clock moves. A step of 166667 fits
        // three groups of seven bits, since 2^21 is 2097152.
        frames[i].counter = 123456789 + static_cast<int64_t>(i) * 166667;
        frames[i].window = Recording::WindowState{720, 480, {4, 23}, true, false, false};
    }
    // Taking off the header leaves frames, block framing and end mark, which must all fit in 3600
    // * 5 = 18000 bytes. Writing keys, cursor or window out again in each frame would break that
    // budget.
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
    // An end mark is 13 bytes long, so this is the offset of its kind byte.
    const size_t endMark = good.size() - 13;

    struct Case
    {
        const char* name;
        // Built only when the case runs, each from its own copy of header or good, so one case's
        // damage cannot leak into another. The lambdas that capture do so by reference and must
        // not outlive this test.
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
             // The rest of the header, checksum included, stays as it was. The expected message
             // therefore requires the version to be judged before the checksum, so that a newer
             // format is named as such and not called corrupt.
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
        {"a block that runs past the end before a whole block",
         [&]
         {
             // The first block claims 0xFFFF = 65535 payload bytes, far more than follow. Alone it
             // would look like a write cut short, but a whole block comes after it, so it must
             // count as damage.
             std::vector<uint8_t> b = header;
             Append(b, {'F', 1, 0, 0, 0, 0xFF, 0xFF, 0, 0});
             Append(b, Block('F', 1, {0, 0}));
             return b;
         },
         "corrupt recording (damaged block at byte"},
        {"frame byte changed",
         [&]
         {
             // Nine bytes into the block its payload begins, so this changes the first frame's
             // flags. The intact end mark behind it rules out salvage and makes the recording
             // refused.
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
             // The new end mark has a correct checksum and only its count is wrong: 3 against the
             // 2 frames in the blocks.
             std::vector<uint8_t> b(good.begin(), good.begin() + endMark);
             Append(b, EndMark(3));
             return b;
         },
         "corrupt recording (its end mark counts 3 frames, it holds 2)"},
        {"unknown block",
         [&]
         {
             // The checksum is right, so it can only be the kind byte that gets this block
             // refused.
             std::vector<uint8_t> b = header;
             Append(b, Block('X', 1, {0, 0}));
             Append(b, EndMark(0));
             return b;
         },
         "corrupt recording (unknown block"},
        {"empty block",
         [&]
         {
             // The block announces one frame but has no payload to hold it; the size must be
             // rejected even though the checksum matches.
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {}));
             Append(b, EndMark(0));
             return b;
         },
         "corrupt recording (impossible block size"},
        {"a malformed frame in the last block, checksum right",
         [&]
         {
             // No end mark follows, yet this is not treated as a recording cut short: a correct
             // checksum shows the bad frame was written that way. The number in the message runs
             // on across blocks, hence frame 2.
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0, 0}));
             Append(b, Block('F', 1, {0x10, 0}));
             return b;
         },
         "corrupt recording (frame 2 is malformed)"},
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
             // Read in order: the flag for keys, a clock step of 0, two keys, then 0x5A followed
             // by 0x44. Keys must rise, so the second one makes the frame malformed.
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0x01, 0, 2, 0x5A, 0x44}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
        {"window too wide",
         [&]
         {
             // After the flag and a zero clock step, the width is the varint 80 80 04, which is 4
             // << 14 = 65536, one more than the widest window allowed.
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0x04, 0, 0x80, 0x80, 0x04, 1, 0, 0, 1}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (frame 1 is malformed)"},
        {"block longer than its frames",
         [&]
         {
             // The smallest frame is two bytes, no flags and a zero clock step. The third byte
             // belongs to no frame and must not be skipped silently.
             std::vector<uint8_t> b = header;
             Append(b, Block('F', 1, {0, 0, 0}));
             Append(b, EndMark(1));
             return b;
         },
         "corrupt recording (a block holds more bytes than its frames)"},
        {"endless varint",
         [&]
         {
             // Eleven bytes of 0xFF follow the flags, each saying that another byte comes. A
             // 64-bit value needs at most ten groups of seven bits, so the reader has to give up
             // rather than keep shifting.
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
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The cases leave out the byte offsets and other details that follow.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    }
}

// Where each block (frames or end mark) starts in bytes the writer made, after the header.
std::vector<size_t> BlockStarts(const std::vector<uint8_t>& bytes, size_t headerSize)
{
    std::vector<size_t> starts;
    for (size_t at = headerSize; at < bytes.size();)
    {
        starts.push_back(at);
        if (bytes[at] == 'E')
            break;
        // Reads the low three of the four size bytes, enough for payloads under 16 MiB. Nothing is
        // checked against the end of the buffer, so the input must be the writer's undamaged
        // output.
        const size_t payload = bytes[at + 5] | (bytes[at + 6] << 8) | (bytes[at + 7] << 16);
        // Nine bytes of kind, frame count and size, the payload, then four of checksum: a 20-byte
        // payload puts the next block 33 bytes further on.
        at += 9 + payload + 4;
    }
    return starts;
}

// Frames every 0.6 s: the writer seals a block each second of frame clock, so five frames make
// three blocks (2, 2, 1) and the end mark.
std::vector<FrameInputs> FiveFramesInThreeBlocks()
{
    std::vector<FrameInputs> frames(5);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].counter = DemoHeader().startCounter + static_cast<int64_t>(i + 1) * 6000000;
        // The cursor's x runs 0, 10, 20, 30, 40, so a skipped or swapped frame shows up in the
        // comparison as well as in the clock.
        frames[i].cursor = Point{static_cast<int32_t>(i) * 10, 5};
    }
    return frames;
}

TEST(RecordingTest, TheWriterSealsABlockEachSecondOfFrameClock)
{
    const std::vector<uint8_t> bytes = Encode(DemoHeader(), FiveFramesInThreeBlocks());
    const std::vector<size_t> starts = BlockStarts(bytes, HeaderOnly().size());
    ASSERT_EQ(starts.size(), 4u);
    // The byte after the kind is the lowest of the little-endian frame count, which is enough for
    // counts this small.
    EXPECT_EQ(bytes[starts[0] + 1], 2);
    EXPECT_EQ(bytes[starts[1] + 1], 2);
    EXPECT_EQ(bytes[starts[2] + 1], 1);
    EXPECT_EQ(bytes[starts[3]], 'E');
}

// A process that did not exit normally leaves no end mark, or a last block cut short or damaged
// (a write under way): the frames of the whole blocks before it replay. Damage with a whole block
// after it is refused.
TEST(RecordingTest, ARecordingCutShortOpensWithItsWholeBlocks)
{
    const std::vector<FrameInputs> frames = FiveFramesInThreeBlocks();
    const std::vector<uint8_t> good = Encode(DemoHeader(), frames);
    const std::vector<size_t> at = BlockStarts(good, HeaderOnly().size());
    const auto upTo = [&good](size_t end) { return std::vector<uint8_t>(good.begin(), good.begin() + end); };
    // Takes its vector by value, so good stays intact for the other cases. With the offset + 10
    // used below, the flipped bit lies in the payload's second byte, which exists because a frame
    // takes at least two.
    const auto flipped = [](std::vector<uint8_t> b, size_t where)
    {
        b[where] ^= 0x40;
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t frames;
        std::string cutShort; // its start; empty: refused
    };
    std::vector<uint8_t> zeros = upTo(at[2]);
    // Twenty zeros are more than the 13 bytes of a block with no payload, so the tail reads as a
    // complete but wrong block. That is why damage is expected here and not a cut.
    zeros.resize(zeros.size() + 20, 0);
    const std::string byte = "at byte ";
    const std::vector<Case> cases = {
        {"header only", upTo(at[0]), 0, "without its end mark"},
        {"no end mark", upTo(at[3]), 5, "without its end mark"},
        {"end mark cut", upTo(good.size() - 3), 5, "in a block cut short " + byte + std::to_string(at[3])},
        {"end mark damaged", flipped(good, at[3] + 2), 5,
         "before a damaged block " + byte + std::to_string(at[3])},
        {"last block cut", upTo(at[2] + 5), 4, "in a block cut short " + byte + std::to_string(at[2])},
        {"last block's header cut", upTo(at[2] + 1), 4,
         "in a block cut short " + byte + std::to_string(at[2])},
        {"last block damaged", flipped(upTo(at[3]), at[2] + 10), 4,
         "before a damaged block " + byte + std::to_string(at[2])},
        {"zeros where the last block should be", zeros, 4,
         "before a damaged block " + byte + std::to_string(at[2])},
        {"a damaged block, then one cut short", flipped(upTo(at[2] + 5), at[1] + 10), 2,
         "before a damaged block " + byte + std::to_string(at[1])},
        {"a damaged block before a whole one", flipped(upTo(at[3]), at[1] + 10), 0, ""},
        {"a damaged block before the end mark", flipped(good, at[2] + 10), 0, ""},
        {"whole", good, 5, ""},
    };
    for (const Case& c : cases)
    {
        Recording::Reader reader;
        std::string error;
        const bool opened = reader.Open(c.bytes, error);
        // An empty text alone does not mean refused: the whole recording has none either, but it
        // has 5 frames. The header-only case has 0 frames but does have a text, so it must open.
        const bool refused = c.cutShort.empty() && c.frames == 0;
        ASSERT_EQ(opened, !refused) << c.name << ": " << error;
        if (refused)
        {
            EXPECT_EQ(error.rfind("corrupt recording (", 0), 0u) << c.name << ": " << error;
            continue;
        }
        EXPECT_EQ(reader.CutShort().rfind(c.cutShort, 0), 0u) << c.name << ": " << reader.CutShort();
        // An empty prefix matches any string, so the line above proves nothing for the whole
        // recording. This one makes sure that no cut is reported there.
        EXPECT_EQ(reader.CutShort().empty(), c.cutShort.empty()) << c.name;
        ASSERT_EQ(reader.FrameCount(), c.frames) << c.name;
        FrameInputs read;
        for (uint64_t i = 0; i < c.frames; ++i)
        {
            ASSERT_TRUE(reader.Next(read)) << c.name;
            EXPECT_TRUE(SameFrame(read, frames[i])) << c.name << ", frame " << i;
        }
        EXPECT_FALSE(reader.Next(read)) << c.name;
    }
}

// A real session, written as the recorder writes it now (a block per second), cut at every byte:
// refused inside the header, else the frames of exactly the whole blocks before the cut.
TEST(RecordingTest, ARealRecordingCutAtEveryByteReplaysItsWholeBlocks)
{
    std::vector<uint8_t> kept;
    std::string error;
    ASSERT_TRUE(Platform::ReadWholeFile(SessionFile, 1 << 20, kept, error)) << error;
    Recording::Reader original;
    ASSERT_TRUE(original.Open(kept, error)) << error;
    std::vector<FrameInputs> frames;
    FrameInputs frame;
    while (original.Next(frame))
        frames.push_back(frame);
    // The frames are encoded again because the stored file is a single block, which would leave no
    // inner block boundaries to cut at. The original header is kept so that the clock frequency
    // still fits the frames.
    const std::vector<uint8_t> session = Encode(original.GetHeader(), frames);
    Recording::Writer headerOnly;
    headerOnly.Start(original.GetHeader());
    const size_t headerSize = headerOnly.Pending().size();
    const std::vector<size_t> starts = BlockStarts(session, headerSize);
    ASSERT_GT(starts.size(), 3u) << "a few seconds of play make several blocks";

    // Running totals with one entry per start. Blocks of 2, 2 and 1 frames would give 0, 2, 4, 5,
    // and the last entry, at the end mark, is the total checked below.
    std::vector<uint64_t> framesBefore{0}; // frames in the blocks before starts[i]
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        framesBefore.push_back(framesBefore.back() +
                               (session[starts[i] + 1] | (session[starts[i] + 2] << 8)));
    ASSERT_EQ(framesBefore.back(), frames.size());

    size_t block = 0;
    for (size_t cut = 0; cut <= session.size(); ++cut)
    {
        // Moves to the last block that starts at or before the cut. With the cut exactly on a
        // start, all bytes of the block before it are kept, so its frames count. Cuts only grow,
        // so the index never has to go back.
        while (block + 1 < starts.size() && starts[block + 1] <= cut)
            ++block;
        const std::vector<uint8_t> bytes(session.begin(), session.begin() + static_cast<std::ptrdiff_t>(cut));
        Recording::Reader reader;
        std::string problem;
        const bool opened = reader.Open(bytes, problem);
        if (cut < headerSize)
        {
            ASSERT_FALSE(opened) << "cut at " << cut;
            ASSERT_EQ(problem.find('\n'), std::string::npos) << problem;
            continue;
        }
        ASSERT_TRUE(opened) << "cut at " << cut << ": " << problem;
        const uint64_t expected = cut < starts[0] ? 0 : framesBefore[block];
        ASSERT_EQ(reader.FrameCount(), expected) << "cut at " << cut;
        // Only the full length has a complete end mark, so any shorter recording that opens has to
        // say it was cut short.
        ASSERT_EQ(reader.CutShort().empty(), cut == session.size()) << "cut at " << cut;
        for (uint64_t i = 0; i < expected; ++i)
        {
            ASSERT_TRUE(reader.Next(frame));
            ASSERT_TRUE(SameFrame(frame, frames[i])) << "cut at " << cut << ", frame " << i;
        }
        ASSERT_FALSE(reader.Next(frame));
    }
}

// Damage of every kind to a real recording: the reader refuses it in one line or reads frames of
// the session from its first, and never reads out of bounds (ASan) or loops.
TEST(RecordingTest, DamagedRecordingsAreRefusedOrReadSafely)
{
    std::vector<uint8_t> session;
    std::string error;
    ASSERT_TRUE(Platform::ReadWholeFile(SessionFile, 1 << 20, session, error)) << error;
    Recording::Reader original;
    ASSERT_TRUE(original.Open(session, error)) << error;
    ASSERT_GT(original.FrameCount(), 100u);

    // The fixed seed repeats the same damage in each run, so a reported round can be replayed.
    // Another standard library may map the same random numbers to different damage.
    std::mt19937 random(20261216);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size_t.
    const auto below = [&random](size_t n)
    { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    int refused = 0;
    int cutShort = 0;
    Recording::Reader expectedFrames;
    expectedFrames.Open(session, error);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = session;
        switch (round % 5)
        {
        case 0:
            // One to four flips, drawn independently. Two can hit the same bit and cancel out,
            // which is one way a round ends with an undamaged recording.
            for (size_t flips = 1 + below(4); flips > 0; --flips)
                bytes[below(bytes.size())] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1:
            // The new length is always shorter than the old and can be 0, so the empty file is
            // covered too.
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
        // Opened whole or cut short: either way, frames the session really had, from its first.
        FrameInputs frame;
        FrameInputs expected;
        uint64_t frames = 0;
        // The second condition stops a reader that never runs out: it ends with one frame more
        // than FrameCount, and the count check below then fails instead of the test hanging.
        while (reader.Next(frame) && frames <= reader.FrameCount())
        {
            ASSERT_TRUE(expectedFrames.Next(expected)) << "round " << round;
            ASSERT_TRUE(SameFrame(frame, expected)) << "round " << round << ", frame " << frames;
            ++frames;
        }
        // Opening again rewinds the shared reader to the first frame for the next round. Refused
        // rounds skip this, which is fine because they have read nothing from it.
        expectedFrames.Open(session, problem);
        ASSERT_EQ(frames, reader.FrameCount()) << "round " << round;
        // A recording that opens without a note of being cut must be complete; losing frames
        // silently is a failure.
        if (reader.CutShort().empty())
            ASSERT_EQ(frames, original.FrameCount()) << "round " << round;
        else
            ++cutShort;
    }
    // Every checksum guards its bytes: almost no damage goes unnoticed. What a cut at the end can
    // salvage, it does: the kept session is one block, so every cut that leaves the header does.
    EXPECT_GT(refused + cutShort, 2900);
    // One round in five truncates, 600 of the 3000, and only cuts inside the header are refused.
    // More than 500 salvaged recordings are therefore within reach.
    EXPECT_GT(cutShort, 500);
}
} // namespace
