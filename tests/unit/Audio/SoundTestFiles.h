#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// WAV files made in memory for the sound tests.
namespace SoundTestFiles
{
inline void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// A RIFF/WAVE file with a fmt chunk of the given fields and a data chunk of `data`; `extra` is
// inserted as a chunk before fmt when not empty.
inline std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                const std::vector<uint8_t>& data, const std::vector<uint8_t>& extra = {})
{
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0); // patched below
    PutTag(out, "WAVE");
    if (!extra.empty())
    {
        PutTag(out, "LIST");
        Put32(out, static_cast<uint32_t>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
        if (extra.size() & 1u)
            out.push_back(0);
    }
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    const uint16_t block = static_cast<uint16_t>(channels * (bits / 8));
    Put32(out, rate * block);
    Put16(out, block);
    Put16(out, bits);
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// 16-bit PCM samples of a sine, interleaved over `channels` (the same on each).
inline std::vector<uint8_t> Sine16(double frequency, uint32_t rate, size_t frames, uint16_t channels)
{
    std::vector<uint8_t> data;
    for (size_t i = 0; i < frames; ++i)
    {
        const auto value =
            static_cast<int16_t>(std::lround(16000.0 * std::sin(6.283185307179586 * frequency * i / rate)));
        for (uint16_t c = 0; c < channels; ++c)
            Put16(data, static_cast<uint16_t>(value));
    }
    return data;
}
} // namespace SoundTestFiles
