#include "Assets/JpegGuard.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint8_t MarkerSof0 = 0xC0;
constexpr uint8_t MarkerSof2 = 0xC2; // progressive
constexpr uint8_t MarkerDht = 0xC4;
constexpr uint8_t MarkerSos = 0xDA;
constexpr uint8_t MarkerEoi = 0xD9;

bool IsStandalone(uint8_t marker)
{
    // Stuffed zero, TEM, RST0-7 and SOI carry no length.
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

std::string TableName(int tableClass, int id)
{
    return std::string(tableClass == 0 ? "DC " : "AC ") + std::to_string(id);
}

struct Walk
{
    bool defined[2][4] = {};
    bool progressive = false;
    bool scanSeen = false;
    // The frame's component ids, and those a scan fills: stb_image leaves a component no scan
    // reaches as its heap block was, and would show that memory as pixels.
    std::vector<uint8_t> components;
    std::vector<bool> filled;

    void Frame(const uint8_t* p, size_t length, uint8_t marker)
    {
        // Only the first frame header counts: stb_image refuses a second one.
        if (!components.empty() || length < 6)
            return;
        progressive = marker == MarkerSof2;
        for (size_t i = 0; i < p[5] && 6 + 3 * i < length; ++i)
            components.push_back(p[6 + 3 * i]);
        filled.assign(components.size(), false);
    }

    // stb_image reads each table's counts and values on past the segment's end when its length
    // says less, and checks the length only after building the table: every table must fit.
    bool Huffman(const uint8_t* p, size_t length, size_t offset, std::string& reason)
    {
        size_t at = 0;
        while (at < length)
        {
            const int tableClass = p[at] >> 4;
            const int id = p[at] & 15;
            if (tableClass > 1 || id > 3)
            {
                reason = "Huffman table segment at byte " + std::to_string(offset) + " names table " +
                         std::to_string(tableClass) + "/" + std::to_string(id) + " (class 0 or 1, id 0 to 3)";
                return false;
            }
            size_t codes = 0;
            for (size_t i = 1; i <= 16 && at + i < length; ++i)
                codes += p[at + i];
            if (codes > 256)
            {
                reason = "Huffman table " + TableName(tableClass, id) + " holds " + std::to_string(codes) +
                         " codes (at most 256)";
                return false;
            }
            if (length - at < 17 + codes)
            {
                reason = "Huffman table segment at byte " + std::to_string(offset) + " is cut short";
                return false;
            }
            defined[tableClass][id] = true;
            at += 17 + codes;
        }
        return true;
    }

    bool Scan(const uint8_t* p, size_t length, size_t offset, std::string& reason)
    {
        scanSeen = true;
        if (length < 1 || length < 1 + 2 * size_t(p[0]) + 3)
            return true; // a bad SOS length: stb_image's refusal
        const size_t count = p[0];
        const uint8_t spectralStart = p[1 + 2 * count];
        const uint8_t approximationHigh = p[3 + 2 * count] >> 4;
        // Baseline scans decode both tables; a progressive scan decodes DC (first pass only) or AC.
        const bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
        const bool usesAc = !progressive || spectralStart != 0;
        for (size_t i = 0; i < count; ++i)
        {
            // A scan names a component by id, matched as stb_image does: the first with it.
            const auto component = std::find(components.begin(), components.end(), p[1 + 2 * i]);
            if (usesDc && component != components.end())
                filled[size_t(component - components.begin())] = true;
            const int dc = p[2 + 2 * i] >> 4;
            const int ac = p[2 + 2 * i] & 15;
            if (dc > 3 || ac > 3)
                return true;
            const int missing = usesDc && !defined[0][dc] ? 0 : usesAc && !defined[1][ac] ? 1 : -1;
            if (missing >= 0)
            {
                reason = "its scan at byte " + std::to_string(offset) + " uses Huffman table " +
                         TableName(missing, missing == 0 ? dc : ac) + ", which is not defined before it";
                return false;
            }
        }
        return true;
    }
};

// Past the SOI marker, or 0 when there is none.
size_t AfterSoi(const uint8_t* bytes, size_t size)
{
    if (size == 0 || bytes[0] != 0xFF)
        return 0;
    size_t at = 1;
    while (at < size && bytes[at] == 0xFF)
        ++at;
    return at < size && bytes[at] == 0xD8 ? at + 1 : 0;
}
} // namespace

namespace Assets
{
bool StartsAsJpeg(const uint8_t* bytes, size_t size)
{
    return AfterSoi(bytes, size) != 0;
}

bool CheckJpegSegments(const uint8_t* bytes, size_t size, std::string& reason)
{
    size_t at = AfterSoi(bytes, size);
    if (at == 0)
        return true;
    Walk walk;
    bool ended = false;
    while (!ended)
    {
        // Between segments, and through a scan's entropy-coded data, the next marker is the next
        // 0xFF (after fill bytes) that is not a stuffed zero or a restart.
        while (at < size && bytes[at] != 0xFF)
            ++at;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const size_t start = at - 1;
        const uint8_t marker = bytes[at++];
        ended = marker == MarkerEoi;
        if (ended || IsStandalone(marker))
            continue;
        if (size - at < 2 || (size_t(bytes[at]) << 8 | bytes[at + 1]) > size - at)
        {
            reason = "JPEG cut short (its segment at byte " + std::to_string(start) + " runs past the end)";
            return false;
        }
        const size_t length = size_t(bytes[at]) << 8 | bytes[at + 1];
        if (length < 2)
            return true; // stb_image refuses it
        const uint8_t* body = bytes + at + 2;
        if (marker == MarkerSof0 || marker == MarkerSof0 + 1 || marker == MarkerSof2)
            walk.Frame(body, length - 2, marker);
        else if (marker == MarkerDht && !walk.Huffman(body, length - 2, start, reason))
            return false;
        else if (marker == MarkerSos && !walk.Scan(body, length - 2, start, reason))
            return false;
        at += length;
    }
    if (!walk.scanSeen)
    {
        reason = ended ? "JPEG without image data" : "JPEG cut short before its image data";
        return false;
    }
    for (size_t i = 0; i < walk.components.size(); ++i)
        if (!walk.filled[i])
        {
            reason = "JPEG component " + std::to_string(walk.components[i]) + " is in no scan";
            return false;
        }
    return true;
}
} // namespace Assets
