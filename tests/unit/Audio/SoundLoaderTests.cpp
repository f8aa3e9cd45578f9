/*
 * Checks that sound files decode to interleaved float samples in -1 to 1, and that bad ones are
 * refused with one line of text. Most tests build bytes in memory with the SoundTestFiles helpers
 * and pass them to DecodeSound; LoadSoundFile is used where the path itself matters, as with a
 * missing or non-regular file. Tables pair each input with its samples or the reason expected in
 * the error. Seeded mutations then look for inputs the tables do not name.
 */
#include "Audio/SoundLoader.h"
#include "unit/Assets/AssetTestFiles.h"
#include "unit/Assets/NonRegularFiles.h"
#include "unit/Audio/SoundTestFiles.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace
{
using namespace SoundTestFiles;
using AssetTestFiles::Bytes;
using AssetTestFiles::ExpectOneLine;

// Gives an empty vector when the file cannot be opened, so a caller that needs the data must check
// for that.
std::vector<uint8_t> ReadData(const std::string& name)
{
    std::ifstream file(std::string(ENGINE_TEST_DATA_DIR) + "/audio/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the floats byte for byte in the host's order, which matches a WAV file's little-endian
// layout on little-endian machines.
std::vector<uint8_t> FloatData(const std::vector<float>& values)
{
    std::vector<uint8_t> data(values.size() * 4);
    std::memcpy(data.data(), values.data(), data.size());
    return data;
}

TEST(SoundLoaderTests, DecodesEveryWavSampleFormat)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        uint16_t channels;
        std::vector<float> samples;
    };
    const float nan = std::nanf("");
    // 8-bit samples are unsigned around 128, so 64 gives (64 - 128) / 128 = -0.5. 16-bit samples
    // are signed and low byte first: 0x00 0x80 is -32768, hence -1, and 0x00 0x40 is 16384, hence
    // 0.5. Floats are clamped to -1 to 1 and NaN becomes 0. In the partial frame case a stereo
    // frame takes 4 bytes, so of 5 bytes the last is dropped.
    const Case cases[] = {
        {"8-bit mono", Wav(1, 1, 8000, 8, {0, 128, 255, 64}), 1, {-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}},
        {"16-bit stereo",
         Wav(1, 2, 44100, 16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0x00}),
         2,
         {-1.0f, 32767.0f / 32768.0f, 0.5f, 0.0f}},
        {"float mono, out of range and NaN tamed",
         Wav(3, 1, 48000, 32, FloatData({0.25f, -2.0f, 3.0f, nan})),
         1,
         {0.25f, -1.0f, 1.0f, 0.0f}},
        {"a partial last frame is left out",
         Wav(1, 2, 22050, 16, {1, 0, 2, 0, 3}),
         2,
         {1.0f / 32768.0f, 2.0f / 32768.0f}},
        {"other chunks before fmt are skipped (odd size, padded)",
         Wav(1, 1, 8000, 8, {128}, {1, 2, 3}),
         1,
         {0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundData sound;
        std::string error;
        ASSERT_TRUE(Audio::DecodeSound(c.file.data(), c.file.size(), "t.wav", sound, error)) << error;
        EXPECT_EQ(sound.channels, c.channels);
        // Fatal on a mismatch, because the loop below indexes both vectors by the expected size.
        ASSERT_EQ(sound.samples.size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_FLOAT_EQ(sound.samples[i], c.samples[i]) << i;
    }
}

TEST(SoundLoaderTests, DecodesOggVorbis)
{
    // 0.25 s at 22,050 Hz, 440 Hz on the left and 660 Hz on the right (made with oggenc).
    const std::vector<uint8_t> ogg = ReadData("tone-stereo.ogg");
    // Stops here when the data file is missing, rather than blaming the decoder for empty input.
    ASSERT_FALSE(ogg.empty());
    SoundData sound;
    std::string error;
    ASSERT_TRUE(Audio::DecodeSound(ogg.data(), ogg.size(), "tone.ogg", sound, error)) << error;
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleRate, 22050u);
    EXPECT_NEAR(sound.Seconds(), 0.25, 0.01);
    // Zero crossings per channel tell the two tones apart: 2 per period.
    int crossings[2] = {};
    // Samples are interleaved, so channel c of frame i sits at i * 2 + c. Starting at frame 1
    // gives each frame a predecessor to compare signs with.
    for (size_t i = 1; i < sound.Frames(); ++i)
        for (int c = 0; c < 2; ++c)
            crossings[c] += (sound.samples[(i - 1) * 2 + c] < 0) != (sound.samples[i * 2 + c] < 0);
    // A quarter second of 440 Hz has 110 periods and so 220 crossings; 660 Hz has 330. The margin
    // of 6 is far below that gap, so swapped channels would fail.
    EXPECT_NEAR(crossings[0], 2 * 440 / 4, 6);
    EXPECT_NEAR(crossings[1], 2 * 660 / 4, 6);
}

TEST(SoundLoaderTests, BrokenFilesGiveOneLineNamingTheFileAndTheReason)
{
    // The broken variants are cut or patched from this file: 44 bytes of header, then 200 bytes of
    // samples. The RIFF header takes 12 bytes, the fmt chunk 24, and the data chunk's tag and size
    // 8.
    const std::vector<uint8_t> good = Wav(1, 1, 8000, 16, Sine16(440, 8000, 100, 1));
    // The data chunk still declares 200 bytes but only 190 follow.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    // 36 bytes end right after the fmt chunk, before the data tag.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> hugeChunk = good;
    // Bytes 40 to 43 hold the size of the data chunk, now 4,294,967,295.
    hugeChunk[40] = hugeChunk[41] = hugeChunk[42] = hugeChunk[43] = 0xFF;
    std::vector<uint8_t> badBlock = good;
    // Byte 32 is the low byte of the block size, which should be 2 for 16-bit mono.
    badBlock[32] = 7;
    // A fmt chunk of 8 bytes ends after the sample rate, leaving out the block size and bit depth.
    // The length 38 is given because the text contains zero bytes.
    const std::vector<uint8_t> shortFmt =
        Bytes(std::string("RIFF\x1e\0\0\0WAVEfmt \x08\0\0\0\x01\0\x01\0\x40\x1f\0\0data\x02\0\0\0\0\0", 38));
    const std::vector<uint8_t> ogg = ReadData("tone-stereo.ogg");
    // The minimum keeps the end iterator inside the vector even when the data file could not be
    // read.
    std::vector<uint8_t> oggHead(ogg.begin(), ogg.begin() + std::min<size_t>(ogg.size(), 60));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "empty file"},
        {"unknown format", Bytes("ID3 not a sound at all"), "not a WAV or Ogg Vorbis file"},
        {"RIFF of another kind", Bytes("RIFF\x04\0\0\0AVI "), "not a WAVE file"},
        {"truncated data", truncated, "truncated chunk \"data\""},
        {"chunk claiming 4 GB", hugeChunk, "truncated chunk"},
        {"no data chunk", noData, "no data chunk"},
        {"no fmt chunk", Bytes(std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20)), "no fmt chunk"},
        {"fmt too short", shortFmt, "fmt chunk too short"},
        {"24-bit", Wav(1, 1, 8000, 24, {0, 0, 0}), "unsupported sample format"},
        {"ADPCM", Wav(2, 1, 8000, 4, {0, 0}), "unsupported sample format"},
        {"float 64", Wav(3, 1, 8000, 64, std::vector<uint8_t>(8)), "unsupported sample format"},
        {"six channels", Wav(1, 6, 8000, 16, std::vector<uint8_t>(12)), "6 channels"},
        {"no channels", Wav(1, 0, 8000, 16, {}), "0 channels"},
        {"rate 0", Wav(1, 1, 0, 16, {0, 0}), "sample rate 0 Hz"},
        {"rate 4 GHz", Wav(1, 1, 0xFFFFFFFFu, 16, {0, 0}), "out of range"},
        {"block size lies", badBlock, "block size 7"},
        {"no samples", Wav(1, 1, 8000, 16, {}), "no samples"},
        {"Ogg header only", oggHead, "malformed Ogg Vorbis"},
        {"Ogg page of garbage", Bytes(std::string("OggS") + std::string(200, '\x5a')),
         "malformed Ogg Vorbis"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundData sound;
        std::string error;
        EXPECT_FALSE(Audio::DecodeSound(c.bytes.data(), c.bytes.size(), "broken.wav", sound, error));
        ExpectOneLine(error, "broken.wav", c.reason);
        // A refused file must leave no samples behind in the caller's object.
        EXPECT_TRUE(sound.samples.empty());
    }
    SoundData sound;
    std::string error;
    // Nothing writes this file, so the error comes from opening it, not from decoding.
    const std::string missing = AssetTestFiles::TempPath("no-such-sound.wav");
    EXPECT_FALSE(Audio::LoadSoundFile(missing, sound, error));
    ExpectOneLine(error, missing, "");
}

// Headers stb_vorbis reads on its own: refused in words a person can act on, with no undefined
// behaviour on the way (lookup1_values raises the entry count to the codebook's dimensions).
TEST(SoundLoaderTests, HostileOggHeadersGiveOneClearLine)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // With one entry r is 1, so the power is 2^dimensions: 2^2000 overflows a double to infinity,
    // and 2^100, about 1.27e30, fits a double but not a 32-bit integer.
    const Case cases[] = {
        // A valid codebook (one value) stb_vorbis reaches through an infinite pow(): the setup
        // header's zeros after it are a floor of type 0.
        {"(r + 1)^dimensions is infinite", OggWithCodebook(2000, 1), "floor type 0"},
        {"(r + 1)^dimensions is past 2^31", OggWithCodebook(100, 1), "floor type 0"},
        {"a codebook of no dimensions", OggWithCodebook(0, 1), "invalid setup header"},
        {"a first page of two packets", OggWithCodebook(1, 1, true), "first page"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundData sound;
        std::string error;
        EXPECT_FALSE(Audio::DecodeSound(c.bytes.data(), c.bytes.size(), "hostile.ogg", sound, error));
        ExpectOneLine(error, "hostile.ogg", c.reason);
        // The library's bare error number must not reach the user.
        EXPECT_EQ(error.find("stb_vorbis error"), std::string::npos) << error;
    }
}

TEST(SoundLoaderTests, SizesAreLimitedBeforeAllocating)
{
    // A data chunk of more samples than the limit, declared but not present, is refused as
    // truncated; one present but too long is refused by count.
    const size_t frames = size_t(Audio::MaxSoundSamples) + 2;
    // At 8 bits mono one byte is one sample, so this holds two samples more than the limit. The
    // chunk is complete, which makes the count the only ground for refusal.
    const std::vector<uint8_t> big = Wav(1, 1, 8000, 8, std::vector<uint8_t>(frames, 128));
    SoundData sound;
    std::string error;
    EXPECT_FALSE(Audio::DecodeSound(big.data(), big.size(), "big.wav", sound, error));
    ExpectOneLine(error, "big.wav", "more than");
}

// Seeded mutations of a good WAV and of a good Ogg Vorbis file: each decodes or gives its one
// line, never a crash or a hang (ASan/UBSan).
TEST(SoundLoaderTests, MutatedFilesNeverCrash)
{
    // One good file per decoding path: 16-bit PCM, 32-bit float and Ogg Vorbis. The rounds take
    // them in turn, at most 1000 each.
    const std::vector<uint8_t> goods[] = {Wav(1, 2, 8000, 16, Sine16(440, 8000, 200, 2)),
                                          Wav(3, 1, 8000, 32, FloatData(std::vector<float>(64, 0.5f))),
                                          ReadData("tone-stereo.ogg")};
    // A fixed seed gives the same random sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261217);
    // Bounds the total time on slow or instrumented builds. It is looked at between rounds only,
    // so it cannot interrupt a decode that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 3000 && std::chrono::steady_clock::now() < deadline; ++round)
    {
        // A fresh copy each round, so mutations do not pile up and destroy the header for good.
        std::vector<uint8_t> bytes = goods[round % 3];
        AssetTestFiles::Mutate(bytes, random);
        SoundData sound;
        std::string error;
        if (!Audio::DecodeSound(bytes.data(), bytes.size(), "fuzz.snd", sound, error))
            ExpectOneLine(error, "fuzz.snd", "");
        else
        {
            // A mutated file may still decode; then it must keep the promises of a good one: one
            // or two channels, whole frames, and values in range. NaN fails both comparisons, so
            // it is caught as well.
            ASSERT_TRUE(sound.channels == 1 || sound.channels == 2);
            ASSERT_EQ(sound.samples.size() % sound.channels, 0u);
            for (float value : sound.samples)
                ASSERT_TRUE(value >= -1.0f && value <= 1.0f);
        }
    }
}
class SpecialSoundFileTest : public ::testing::TestWithParam<NonRegularFiles::Case>
{
};

// A FIFO or a device named as a sound is refused from what it is, before it is opened or read.
TEST_P(SpecialSoundFileTest, IsRefusedInOneLineBeforeReading)
{
    const NonRegularFiles::Case& c = GetParam();
    const std::string path = AssetTestFiles::TempPath(std::string("special-sound-") + c.name);
    ASSERT_TRUE(NonRegularFiles::Make(c.name, path)) << path;
    // Starts as true, so the check below passes only if the loader's own false was handed back.
    bool loaded = true;
    std::string error;
    // Fatal when the load did not return, because loaded and error are then not filled in. The
    // lambda copies path and keeps its own SoundData: it runs on a detached thread that may
    // outlive this test, so a reference to a local could dangle.
    ASSERT_TRUE(NonRegularFiles::RunBounded(
        path,
        [path](std::string& line)
        {
            SoundData sound;
            return Audio::LoadSoundFile(path, sound, line);
        },
        loaded, error))
        << "loading " << path << " did not return within ten seconds";
    EXPECT_FALSE(loaded);
    ExpectOneLine(error, path, c.reason);
}

// The suite grows with what the platform can make: just the directory on Windows, four kinds
// elsewhere. Case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SpecialSoundFileTest, ::testing::ValuesIn(NonRegularFiles::Cases()),
                         [](const ::testing::TestParamInfo<NonRegularFiles::Case>& info) { return info.param.name; });
} // namespace
