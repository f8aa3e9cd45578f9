/*
 * Steps from chunk to chunk by declared length and stops at IEND or at the first chunk that
 * overruns the buffer. It checks neither CRCs nor chunk order, and bytes after IEND are not looked
 * at.
 */
#include "Assets/PngGuard.h"

#include "Assets/PrintableText.h"

#include <cstring>

namespace Assets
{
bool CheckPngChunks(const uint8_t* bytes, size_t size, std::string& reason)
{
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, Signature, 8) != 0)
        return true;
    size_t at = 8;
    while (size - at >= 8)
    {
        const uint64_t length = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                                uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const std::string type(bytes + at + 4, bytes + at + 8);
        // 12 covers the length, type and CRC fields. The 64-bit sum cannot wrap, and passing this
        // test keeps at within size, so size - at never underflows.
        if (length + 12 > size - at)
        {
            reason = "PNG cut short (its " + PrintableText(type) + " chunk at byte " + std::to_string(at) +
                     " runs past the end)";
            return false;
        }
        if (type == "IEND")
            return true;
        at += 12 + length;
    }
    // stb_image reads on past the end as zeros and refuses it with a chunk name made of them.
    reason = "PNG cut short (" + (at < size ? "a chunk at byte " + std::to_string(at) + " is cut" : std::string("no IEND chunk")) + ")";
    return false;
}
} // namespace Assets
