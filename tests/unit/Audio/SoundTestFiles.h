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
// Bits packed as Vorbis packs them: low bits first.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t> start) : m_Bytes(std::move(start)) {}
    void Put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_Bit)
        {
            if (m_Bit % 8 == 0)
                m_Bytes.push_back(0);
            m_Bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (m_Bit % 8));
        }
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Bit = 0;
};

// One Ogg page of stream 1 holding whole packets (each under 255 bytes); no CRC, which stb_vorbis
// does not read.
inline std::vector<uint8_t> OggPage(uint8_t flags, uint32_t sequence, const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, flags, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(page, 1);
    Put32(page, sequence);
    Put32(page, 0);
    page.push_back(static_cast<uint8_t>(packets.size()));
    for (const std::vector<uint8_t>& packet : packets)
        page.push_back(static_cast<uint8_t>(packet.size()));
    for (const std::vector<uint8_t>& packet : packets)
        page.insert(page.end(), packet.begin(), packet.end());
    return page;
}

inline std::vector<uint8_t> VorbisPacket(uint8_t type)
{
    return {type, 'v', 'o', 'r', 'b', 'i', 's'};
}

// An Ogg Vorbis stream, mono at 8 kHz, whose setup header holds one codebook of `entries` one-bit
// codes in `dimensions`, with lookup type 1 (values from lookup1_values) and nothing after it. The
// identification header has a page of its own unless `sharedFirstPage`.
inline std::vector<uint8_t> OggWithCodebook(uint32_t dimensions, uint32_t entries, bool sharedFirstPage = false)
{
    std::vector<uint8_t> identification = VorbisPacket(1);
    Put32(identification, 0);
    identification.push_back(1);
    Put32(identification, 8000);
    for (int i = 0; i < 3; ++i)
        Put32(identification, 0);
    identification.push_back(0x88); // both block sizes 256
    identification.push_back(1);
    std::vector<uint8_t> comments = VorbisPacket(3);
    Put32(comments, 0);
    Put32(comments, 0);
    comments.push_back(1);
    BitWriter setup(VorbisPacket(5));
    setup.Put(0, 8); // one codebook
    setup.Put(0x564342, 24);
    setup.Put(dimensions, 16);
    setup.Put(entries, 24);
    setup.Put(0, 1); // not ordered
    setup.Put(0, 1); // not sparse
    for (uint32_t i = 0; i < entries; ++i)
        setup.Put(0, 5); // length 1
    setup.Put(1, 4);     // lookup type 1
    setup.Put(0, 32);    // minimum
    setup.Put(0, 32);    // delta
    setup.Put(0, 4);     // 1-bit values
    setup.Put(0, 1);
    if (sharedFirstPage)
    {
        std::vector<uint8_t> file = OggPage(2, 0, {identification, comments});
        const std::vector<uint8_t> rest = OggPage(0, 1, {setup.Bytes()});
        file.insert(file.end(), rest.begin(), rest.end());
        return file;
    }
    std::vector<uint8_t> file = OggPage(2, 0, {identification});
    const std::vector<uint8_t> rest = OggPage(0, 1, {comments, setup.Bytes()});
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}
} // namespace SoundTestFiles
