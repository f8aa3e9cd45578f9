#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded sound: 32-bit float samples in [-1, 1], interleaved by channel (left first).
struct SoundData
{
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    std::vector<float> samples;

    size_t Frames() const { return channels != 0 ? samples.size() / channels : 0; }
    double Seconds() const { return sampleRate != 0 ? double(Frames()) / sampleRate : 0.0; }
};
