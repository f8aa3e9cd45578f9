/*
 * Feeds raw bytes to the engine's image, glTF, sound and recording readers and turns what comes
 * back into an Outcome. Each check first splits on refusal or success: a refusal's message must
 * pass CheckRefusal, and for images, models and sounds no data may be left behind, while a success
 * has its sizes, ranges or counts checked. The first broken promise found ends the check and
 * becomes the problem text. RepairedRecording corrects the checksums in a copy and then hands over
 * to Recording. Targets pairs each entry with its name and format for the callers.
 */
#include "FuzzTargets.h"

#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "Audio/SoundLoader.h"
#include "Session/Recording.h"

#include <algorithm>

namespace FuzzTargets
{
namespace
{
// A refusal is one line naming the file, every byte after the name printable.
std::string CheckRefusal(const std::string& error, const std::string& name)
{
    // With position 0, rfind can match only at the very start, so a name further on in the message
    // does not count.
    if (error.rfind(name + ": ", 0) != 0)
        return "the refusal does not start with the file's name: " + error;
    if (error.size() == name.size() + 2)
        return "the refusal gives no reason";
    // The search starts at the colon, so the name itself is exempt. The unsigned cast makes a byte
    // such as 0xC3 compare as 195, not as a negative char. A line break is below 0x20, so this
    // also keeps the message to one line.
    const auto raw = std::find_if(error.begin() + long(name.size()), error.end(), [](char c)
                                  { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F; });
    if (raw != error.end())
        return "the refusal holds a raw byte " + std::to_string(static_cast<unsigned char>(*raw)) + " at " +
               std::to_string(raw - error.begin());
    return std::string();
}

Outcome Refused(std::string problem)
{
    Outcome outcome;
    outcome.problem = std::move(problem);
    return outcome;
}

// loaded stays true even with a problem: the reader accepted the bytes, whatever was then found
// wrong in the result.
Outcome Loaded(std::string problem)
{
    Outcome outcome;
    outcome.loaded = true;
    outcome.problem = std::move(problem);
    return outcome;
}

// Little-endian: 01 02 00 00 reads as 513. The caller must make sure that four bytes are there.
uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

Outcome Image(const uint8_t* data, size_t size)
{
    ImageData image;
    std::string error;
    if (!Assets::DecodeImage(data, size, "fuzz.img", image, error))
    {
        if (image.width != 0 || !image.mips.empty())
            return Refused("a refused image keeps pixels");
        return Refused(CheckRefusal(error, "fuzz.img"));
    }
    if (image.width == 0 || image.height == 0 || image.width > Assets::MaxImageSide ||
        image.height > Assets::MaxImageSide)
        return Loaded("decoded size " + std::to_string(image.width) + " x " + std::to_string(image.height));
    uint32_t width = image.width;
    uint32_t height = image.height;
    // Sides halve at each level, rounding down but not below 1, at 4 bytes a pixel: 5 x 3 needs 60
    // bytes, 2 x 1 needs 8, and 1 x 1 needs 4 and must be the last.
    for (size_t level = 0; level < image.mips.size(); ++level)
    {
        if (image.mips[level].size() != size_t(width) * height * 4)
            return Loaded("mip " + std::to_string(level) + " has " + std::to_string(image.mips[level].size()) +
                          " bytes");
        if (width == 1 && height == 1)
            return level + 1 == image.mips.size() ? Loaded("") : Loaded("mips after 1 x 1");
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
    }
    return Loaded("the mip chain stops before 1 x 1");
}

Outcome Gltf(const uint8_t* data, size_t size)
{
    MeshData mesh;
    std::string error;
    // A folder that does not exist: whatever a mutated URI names, no file is read.
    if (!Assets::LoadMeshFromMemory(data, size, "fuzz.gltf", "/nonexistent-zelk-fuzz", mesh, error))
    {
        if (!mesh.vertices.empty() || !mesh.indices.empty() || !mesh.parts.empty() || !mesh.materials.empty())
            return Refused("a refused model keeps data");
        return Refused(CheckRefusal(error, "fuzz.gltf"));
    }
    if (mesh.parts.empty())
        return Loaded("a model without parts");
    for (const MeshPart& part : mesh.parts)
    {
        // firstIndex is compared before the subtraction, which therefore cannot wrap: of 6
        // indices, a part starting at 3 may take at most 3.
        if (part.indexCount % 3 != 0 || part.firstIndex > mesh.indices.size() ||
            part.indexCount > mesh.indices.size() - part.firstIndex)
            return Loaded("a part outside the index list");
        if (part.material >= mesh.materials.size())
            return Loaded("a part names material " + std::to_string(part.material));
    }
    // Checks the whole list, including indices that no part uses.
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            return Loaded("index " + std::to_string(index) + " past " + std::to_string(mesh.vertices.size()) +
                          " vertices");
    return Loaded("");
}

Outcome Sound(const uint8_t* data, size_t size)
{
    SoundData sound;
    std::string error;
    if (!Audio::DecodeSound(data, size, "fuzz.snd", sound, error))
    {
        if (!sound.samples.empty())
            return Refused("a refused sound keeps samples");
        return Refused(CheckRefusal(error, "fuzz.snd"));
    }
    if (sound.channels != 1 && sound.channels != 2)
        return Loaded(std::to_string(sound.channels) + " channels");
    if (sound.sampleRate < Audio::MinSampleRate || sound.sampleRate > Audio::MaxSampleRate)
        return Loaded("sample rate " + std::to_string(sound.sampleRate));
    // The channel check above has already ruled out zero, so the remainder is defined.
    if (sound.samples.empty() || sound.samples.size() % sound.channels != 0 ||
        sound.samples.size() > Audio::MaxSoundSamples)
        return Loaded(std::to_string(sound.samples.size()) + " samples");
    // Negating the range also catches NaN, which fails both comparisons.
    for (float value : sound.samples)
        if (!(value >= -1.0f && value <= 1.0f))
            return Loaded("a sample outside [-1, 1]");
    return Loaded("");
}

Outcome Recording(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    ::Recording::Reader reader;
    std::string error;
    if (!reader.Open(bytes, error))
        return Refused(CheckRefusal("fuzz.zrec: " + error, "fuzz.zrec"));
    // A recording cut short still counts as loaded, but its reason must meet the same rules as a
    // refusal.
    if (!reader.CutShort().empty())
    {
        const std::string problem = CheckRefusal("fuzz.zrec: " + reader.CutShort(), "fuzz.zrec");
        if (!problem.empty())
            return Loaded(problem);
    }
    // Open checked all of it: every frame it counted must play.
    ::Recording::FrameInputs frame;
    uint64_t frames = 0;
    // Stops one frame past the count, so a reader that never ends cannot hang the run: with 3
    // counted, the fourth frame breaks out and 4 != 3 is reported.
    while (reader.Next(frame))
        if (++frames > reader.FrameCount())
            break;
    if (frames != reader.FrameCount())
        return Loaded("Open counted " + std::to_string(reader.FrameCount()) + " frames, Next gave " +
                      std::to_string(frames));
    return Loaded("");
}

void RepairRecordingChecksums(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 12)
        return;
    // Bytes 10 and 11 hold a little-endian length: 5 puts the header's checksum at offset 17 and
    // the first block at 21.
    size_t at = 12 + (size_t(bytes[10]) | size_t(bytes[11]) << 8);
    if (at + 4 > bytes.size())
        return;
    Write32(bytes.data() + at, ::Recording::Crc32(bytes.data(), at));
    at += 4;
    while (at < bytes.size())
    {
        size_t end;
        // An F block is 9 bytes plus the length stored at its offset 5, then the checksum: length
        // 16 puts the checksum at 25 and the next block at 29. An E block is a fixed 9 bytes.
        if (bytes[at] == 'F' && bytes.size() - at >= 9)
            end = at + 9 + Read32(bytes.data() + at + 5);
        else if (bytes[at] == 'E')
            end = at + 9;
        else
            return;
        // A block without room for its checksum is left as it is, and the repair ends there.
        if (end + 4 > bytes.size())
            return;
        Write32(bytes.data() + end, ::Recording::Crc32(bytes.data() + at, end - at));
        at = end + 4;
    }
}

Outcome RepairedRecording(const uint8_t* data, size_t size)
{
    // The repair writes in place, so it works on a copy and leaves the caller's input unchanged.
    std::vector<uint8_t> bytes(data, data + size);
    RepairRecordingChecksums(bytes);
    return Recording(bytes.data(), bytes.size());
}

// The last two entries share a format, so both replay the same files. The header fixes the array's
// size: a new target must change it there too.
const Target Targets[5] = {
    {"image", "image", &Image},
    {"gltf", "gltf", &Gltf},
    {"sound", "sound", &Sound},
    {"recording", "recording", &Recording},
    {"recording_repaired", "recording", &RepairedRecording},
};
} // namespace FuzzTargets
