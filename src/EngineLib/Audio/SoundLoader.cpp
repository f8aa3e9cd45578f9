/*
 * Turns the bytes of a WAV or Ogg Vorbis file into interleaved float samples, or into a one-line
 * error. LoadSoundFile reads the file for DecodeSound, which checks the size and picks a decoder
 * by the first four bytes. The WAV path walks the chunks and converts samples directly; the Ogg
 * path validates the comment header, then runs stb_vorbis inside a VorbisHeap and collects its
 * output in blocks. Failures go through Fail, which empties the sound, so no partial result is
 * left.
 */
#include "Audio/SoundLoader.h"

#include "Assets/FileBytes.h"
#include "Assets/PrintableText.h"
#include "Audio/ThirdParty/StbVorbis.h"
#include "Audio/VorbisHeap.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Audio
{
namespace
{
constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;

// Little-endian whatever the host's byte order, and with no alignment needed: 0x34 0x12 gives
// 0x1234. The caller makes sure the bytes exist.
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A chunk's four-letter tag as it can be printed on one line.
std::string Tag(const uint8_t* p)
{
    return Assets::PrintableText(std::string(p, p + 4));
}

// Returns false so that a caller can fail in one return statement; clearing the sound also drops
// samples decoded before the failure.
bool Fail(const std::string& name, const std::string& reason, SoundData& sound, std::string& error)
{
    sound = SoundData();
    error = name + ": " + reason;
    return false;
}

bool CheckLayout(uint32_t channels, uint32_t rate, const std::string& name, SoundData& sound,
                 std::string& error)
{
    if (channels != 1 && channels != 2)
        return Fail(name, std::to_string(channels) + " channels (mono or stereo only)", sound, error);
    if (rate < MinSampleRate || rate > MaxSampleRate)
        return Fail(name, "sample rate " + std::to_string(rate) + " Hz out of range", sound, error);
    return true;
}

bool DecodeWav(const uint8_t* bytes, size_t size, const std::string& name, SoundData& sound,
               std::string& error)
{
    if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(name, "not a WAVE file", sound, error);
    const uint8_t* format = nullptr;
    uint32_t formatSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t at = 12;
    // The RIFF size field is often wrong in the wild: the chunks are walked to the end of the bytes.
    while (at + 8 <= size)
    {
        const uint32_t chunkSize = Read32(bytes + at + 4);
        const size_t body = at + 8;
        // Compared with the bytes left rather than by adding, so a huge size cannot wrap; size -
        // body is never negative because the loop needs 8 bytes from `at`.
        if (chunkSize > size - body)
            return Fail(name, "truncated chunk \"" + Tag(bytes + at) + "\"", sound, error);
        // The first fmt and data chunks count and repeats are skipped. Nothing is interpreted
        // until the walk ends, so the two may come in either order.
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && format == nullptr)
        {
            format = bytes + body;
            formatSize = chunkSize;
        }
        else if (std::memcmp(bytes + at, "data", 4) == 0 && data == nullptr)
        {
            data = bytes + body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even length: a 5-byte chunk at 12 has its body at 20 and the
        // next header at 26. A missing last pad byte only puts `at` one past the end, which stops
        // the loop.
        at = body + chunkSize + (chunkSize & 1u);
    }
    if (format == nullptr)
        return Fail(name, "no fmt chunk", sound, error);
    if (data == nullptr)
        return Fail(name, "no data chunk", sound, error);
    if (formatSize < 16)
        return Fail(name, "fmt chunk too short", sound, error);
    uint16_t tag = Read16(format);
    const uint16_t channels = Read16(format + 2);
    const uint32_t rate = Read32(format + 4);
    const uint16_t blockAlign = Read16(format + 12);
    const uint16_t bits = Read16(format + 14);
    if (tag == FormatExtensible)
    {
        if (formatSize < 40)
            return Fail(name, "extensible fmt chunk too short", sound, error);
        // The sub-format GUID starts with the plain format tag.
        tag = Read16(format + 24);
    }
    // Past this test bits is 8, 16 or 32, which the division below and the three-way conversion
    // rely on.
    if (!((tag == FormatPcm && (bits == 8 || bits == 16)) || (tag == FormatFloat && bits == 32)))
        return Fail(name,
                    "unsupported sample format (tag " + std::to_string(tag) + ", " + std::to_string(bits) +
                        " bits; PCM 8 or 16-bit or float 32-bit only)",
                    sound, error);
    if (!CheckLayout(channels, rate, name, sound, error))
        return false;
    const uint32_t bytesPerSample = bits / 8u;
    // Samples must be packed without padding, since the conversion finds sample i at i *
    // bytesPerSample.
    if (blockAlign != channels * bytesPerSample)
        return Fail(name, "block size " + std::to_string(blockAlign) + " does not match the format", sound,
                    error);
    // Rounded down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, so 2 frames, so 4
    // samples. Neither divisor can be zero after the checks above.
    const uint64_t count = dataSize / bytesPerSample / channels * channels;
    if (count == 0)
        return Fail(name, "no samples", sound, error);
    if (count > MaxSoundSamples)
        return Fail(name, "more than " + std::to_string(MaxSoundSamples) + " samples", sound, error);
    sound.channels = channels;
    sound.sampleRate = rate;
    sound.samples.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < sound.samples.size(); ++i)
    {
        const uint8_t* p = data + i * bytesPerSample;
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 about 0.992.
        // 16-bit ones are signed, so -32768 gives -1 and 32767 just under 1.
        if (bits == 8)
            sound.samples[i] = (float(p[0]) - 128.0f) / 128.0f;
        else if (bits == 16)
            sound.samples[i] = float(static_cast<int16_t>(Read16(p))) / 32768.0f;
        else
        {
            // Assembled as an integer first, then copied bit for bit, so the alignment of the file
            // data does not matter.
            const uint32_t raw = Read32(p);
            float value = 0.0f;
            std::memcpy(&value, &raw, sizeof value);
            // NaN and infinities would poison the mix: treated as silence, anything else clamped.
            sound.samples[i] = value == value && value >= -1.0f ? (value <= 1.0f ? value : 1.0f)
                                                                : (value < -1.0f ? -1.0f : 0.0f);
        }
    }
    return true;
}

// The first `count` packets of the Ogg stream's first logical stream, as far as the bytes hold them.
std::vector<std::vector<uint8_t>> FirstOggPackets(const uint8_t* bytes, size_t size, size_t count)
{
    // The last entry is the packet still being filled, and it stays open across pages. Lacing
    // values 255, 255, 10 make one packet of 520 bytes; 255, 0 make one of exactly 255.
    std::vector<std::vector<uint8_t>> packets(1);
    size_t at = 0;
    while (at + 27 <= size && packets.size() <= count)
    {
        if (std::memcmp(bytes + at, "OggS", 4) != 0)
            break;
        const size_t segments = bytes[at + 26];
        const size_t lacing = at + 27;
        if (lacing + segments > size)
            break;
        size_t body = lacing + segments;
        for (size_t s = 0; s < segments && packets.size() <= count; ++s)
        {
            const size_t length = bytes[lacing + s];
            // A cut-off segment is dropped, and the packet it belongs to is returned short.
            if (body + length > size)
                return packets;
            packets.back().insert(packets.back().end(), bytes + body, bytes + body + length);
            body += length;
            // A lacing value under 255 ends the packet.
            if (length < 255)
                packets.emplace_back();
        }
        at = body;
    }
    // Drops the empty entry opened after the last wanted packet.
    packets.resize(std::min(packets.size(), count));
    return packets;
}

// stb_vorbis trusts the comment header's lengths and counts (32-bit, used for allocations in int
// arithmetic): they are checked against the packet that holds them first.
bool CommentHeaderIsSound(const uint8_t* bytes, size_t size)
{
    const std::vector<std::vector<uint8_t>> packets = FirstOggPackets(bytes, size, 2);
    if (packets.size() < 2)
        return false;
    const std::vector<uint8_t>& comments = packets[1];
    // The 7-byte signature plus the two 32-bit fields present even with no comments: vendor length
    // and comment count.
    if (comments.size() < 7 + 8 || std::memcmp(comments.data(), "\x03vorbis", 7) != 0)
        return false;
    size_t at = 7;
    // Reads the next 32-bit field and steps over it. `at` never passes the end of the packet, so
    // the subtractions here do not wrap.
    const auto field = [&](uint32_t& value)
    {
        if (comments.size() - at < 4)
            return false;
        value = Read32(comments.data() + at);
        at += 4;
        return true;
    };
    uint32_t length = 0;
    if (!field(length) || length > comments.size() - at)
        return false;
    at += length;
    uint32_t count = 0;
    // Each comment takes at least its 4-byte length, so 40 bytes left allow at most 10.
    if (!field(count) || count > (comments.size() - at) / 4)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!field(length) || length > comments.size() - at)
            return false;
        at += length;
    }
    return true;
}

// stb_vorbis's error codes in words.
std::string VorbisError(int status)
{
    switch (status)
    {
    case VORBIS_feature_not_supported:
        return "uses floor type 0, which is not supported";
    case VORBIS_too_many_channels:
        return "too many channels";
    case VORBIS_unexpected_eof:
        return "the file ends inside its headers or first packet";
    case VORBIS_invalid_setup:
        return "invalid setup header (codebooks, floors, residues, mappings or modes)";
    case VORBIS_invalid_stream:
        return "invalid audio packet";
    case VORBIS_missing_capture_pattern:
        return "an Ogg page does not start with OggS";
    case VORBIS_invalid_stream_structure_version:
        return "unknown Ogg page version";
    case VORBIS_continued_packet_flag_invalid:
        return "a page continues a packet that was never started";
    case VORBIS_incorrect_stream_serial_number:
        return "pages of another stream among the sound's";
    case VORBIS_invalid_first_page:
        return "the first page does not hold the identification header alone";
    case VORBIS_bad_packet_type:
        return "the headers are not identification, comments and setup in that order";
    case VORBIS_ogg_skeleton_not_supported:
        return "an Ogg Skeleton stream, which is not supported";
    default:
        return "decoder error " + std::to_string(status);
    }
}

struct VorbisCloser
{
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

bool DecodeOggVorbis(const uint8_t* bytes, size_t size, const std::string& name, SoundData& sound,
                     std::string& error)
{
    if (!CommentHeaderIsSound(bytes, size))
        return Fail(name, "malformed Ogg Vorbis headers", sound, error);
    // Before the decoder, which goes first.
    VorbisHeap heap(MaxVorbisDecoderBytes);
    int status = 0;
    // Closed before the heap goes, so stb_vorbis_close still finds its blocks there. The int cast
    // holds because DecodeSound caps size at 64 MiB.
    std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(
        stb_vorbis_open_memory(bytes, static_cast<int>(size), &status, nullptr));
    if (vorbis == nullptr)
        return Fail(name,
                    status == VORBIS_outofmem
                        ? "Ogg Vorbis headers asking for more than " + std::to_string(MaxVorbisDecoderBytes) +
                              " bytes of decoder memory"
                        : "malformed Ogg Vorbis stream (" + VorbisError(status) + ")",
                    sound, error);
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    // A channel count below 1 is caught before the unsigned cast; when CheckLayout fails it has
    // already set the error, so plain false is returned.
    if (info.channels < 1 ||
        !CheckLayout(static_cast<uint32_t>(info.channels), info.sample_rate, name, sound, error))
        return info.channels < 1 ? Fail(name, "no channels", sound, error) : false;
    sound.channels = static_cast<uint16_t>(info.channels);
    sound.sampleRate = info.sample_rate;
    // The declared length is not trusted for the allocation: decoded in blocks, up to the limit.
    constexpr int BlockFrames = 4096;
    std::vector<float> block(static_cast<size_t>(BlockFrames) * sound.channels);
    while (true)
    {
        // The result counts frames per channel, hence the multiplication below; at zero or less
        // the loop ends and keeps what it has.
        const int frames = stb_vorbis_get_samples_float_interleaved(
            vorbis.get(), sound.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0)
            break;
        const size_t count = static_cast<size_t>(frames) * sound.channels;
        // Tested before the insert, so the samples never grow past the limit.
        if (sound.samples.size() + count > MaxSoundSamples)
            return Fail(name, "more than " + std::to_string(MaxSoundSamples) + " samples", sound, error);
        sound.samples.insert(sound.samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (sound.samples.empty())
        return Fail(name, "no samples", sound, error);
    // Decoded peaks can pass full scale: 1.2 becomes 1. NaN, the one value unequal to itself,
    // becomes 0.
    for (float& value : sound.samples)
        value = value == value ? (value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value)) : 0.0f;
    return true;
}
} // namespace

bool DecodeSound(const uint8_t* bytes, size_t size, const std::string& name, SoundData& sound,
                 std::string& error)
{
    sound = SoundData();
    if (bytes == nullptr || size == 0)
        return Fail(name, "empty file", sound, error);
    if (size > MaxSoundFileBytes)
        return Fail(name, "file larger than " + std::to_string(MaxSoundFileBytes) + " bytes", sound, error);
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return DecodeWav(bytes, size, name, sound, error);
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return DecodeOggVorbis(bytes, size, name, sound, error);
    return Fail(name, "not a WAV or Ogg Vorbis file", sound, error);
}

// The path doubles as the name that heads the error line. If the read yields no bytes, DecodeSound
// refuses them as an empty file.
bool LoadSoundFile(const std::string& path, SoundData& sound, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!Assets::ReadFileBytes(path, MaxSoundFileBytes, bytes, reason))
        return Fail(path, reason, sound, error);
    return DecodeSound(bytes.data(), bytes.size(), path, sound, error);
}
} // namespace Audio
