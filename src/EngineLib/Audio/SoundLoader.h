#pragma once

#include "Audio/SoundData.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Audio
{
// Limits checked before anything is allocated: the file read whole, and the decoded samples.
constexpr size_t MaxSoundFileBytes = size_t(64) << 20;
constexpr uint64_t MaxSoundSamples = uint64_t(1) << 25;
// What the Ogg Vorbis decoder may take for itself (a few hundred KB for ordinary files).
constexpr size_t MaxVorbisDecoderBytes = size_t(16) << 20;
constexpr uint32_t MinSampleRate = 1000;
constexpr uint32_t MaxSampleRate = 192000;

// Decodes a WAV file (PCM 8 or 16-bit, IEEE float 32-bit; mono or stereo) or an Ogg Vorbis file
// (mono or stereo), told apart by their first bytes. On failure returns false and sets error to one
// line, "<path>: <reason>"; sound is then left empty.
bool LoadSoundFile(const std::string& path, SoundData& sound, std::string& error);

// The same from the file's bytes in memory; name heads the error line.
bool DecodeSound(const uint8_t* bytes, size_t size, const std::string& name, SoundData& sound,
                 std::string& error);
} // namespace Audio
