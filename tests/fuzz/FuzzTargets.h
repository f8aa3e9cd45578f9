#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entry of each fuzz target: one reader of the engine fed the bytes the path loaders would read,
// and its promises checked on what comes back. The libFuzzer programs (FuzzMain.cpp) abort on a
// broken promise; the unit tests replay the kept findings through the same functions
// (FuzzReplayTests.cpp), so the sanitizers of either build see the same calls.
namespace FuzzTargets
{
struct Outcome
{
    bool loaded = false;
    // Empty when every promise held; otherwise what broke, in one line.
    std::string problem;
};

using Entry = Outcome (*)(const uint8_t* data, size_t size);

// Assets::DecodeImage: PNG and JPEG.
Outcome Image(const uint8_t* data, size_t size);
// Assets::LoadMeshFromMemory: glTF text and binary, external files looked for where there are none.
Outcome Gltf(const uint8_t* data, size_t size);
// Audio::DecodeSound: WAV and Ogg Vorbis.
Outcome Sound(const uint8_t* data, size_t size);
// Recording::Reader, opened then read to its last frame.
Outcome Recording(const uint8_t* data, size_t size);
// The same after every checksum the bytes frame is made right, so that mutations reach the frames.
Outcome RepairedRecording(const uint8_t* data, size_t size);

// Rewrites the header's and every whole block's CRC-32 in place (docs/recording-format.md).
void RepairRecordingChecksums(std::vector<uint8_t>& bytes);

struct Target
{
    const char* name;   // the program is fuzz_<name>
    const char* format; // tests/fuzz/seeds/<format>, tests/fuzz/regressions/<format>
    Entry entry;
};

// Every target, in one place for the build, the script and the replay.
extern const Target Targets[5];
} // namespace FuzzTargets
