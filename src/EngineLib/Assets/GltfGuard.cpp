/*
 * Screens a glTF's JSON text and refuses what would be dangerous or too large to load.
 * CheckGltfJson first has CheckDepth scan the raw bytes in a plain loop, so the parser only gets
 * text of bounded nesting. The parsed tree then goes to CheckBufferTotal and CheckBufferViews, and
 * the first check that fails gives the reason. True means only that these checks found nothing to
 * refuse: malformed entries they skip are left to tinygltf.
 */
#include "Assets/GltfGuard.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace
{
bool CheckDepth(const uint8_t* json, size_t size, std::string& reason)
{
    // Unsigned, so a closing bracket lowers it only when it is above zero; a stray one would
    // otherwise wrap it.
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t c = json[i];
        if (inString)
        {
            // The byte after a backslash is skipped, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // Depth 64 still passes; the 65th open bracket ends the scan.
            if (++depth > Assets::MaxGltfJsonDepth)
            {
                reason = "JSON nested more than " + std::to_string(Assets::MaxGltfJsonDepth) + " deep";
                return false;
            }
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

// A byte count as glTF writes it: absent (zero) or a whole number, at least zero.
bool ByteCount(const nlohmann::json& object, const char* key, uint64_t& value)
{
    const auto it = object.find(key);
    value = 0;
    if (it == object.end())
        return true;
    // Negative numbers fail here, and so do 2.0 and 1e3, which the parser stores as floating
    // point.
    if (!it->is_number_unsigned())
        return false;
    value = it->get<uint64_t>();
    return true;
}

bool CheckBufferTotal(const nlohmann::json& root, std::string& reason)
{
    const auto buffers = root.find("buffers");
    if (buffers == root.end() || !buffers->is_array())
        return true;
    uint64_t total = 0;
    for (const nlohmann::json& buffer : *buffers)
    {
        uint64_t length = 0;
        if (!buffer.is_object() || !ByteCount(buffer, "byteLength", length))
            continue; // tinygltf names what is wrong with it
        // Stops at the largest value instead of wrapping, so huge lengths cannot add up to a small
        // total that passes.
        total = length > UINT64_MAX - total ? UINT64_MAX : total + length;
    }
    if (total <= Assets::MaxGltfBytes)
        return true;
    reason = "buffers declare " + std::to_string(total) + " bytes together (at most " +
             std::to_string(Assets::MaxGltfBytes) + ")";
    return false;
}

bool CheckBufferViews(const nlohmann::json& root, std::string& reason)
{
    const auto views = root.find("bufferViews");
    const auto buffers = root.find("buffers");
    if (views == root.end() || !views->is_array())
        return true;
    for (size_t i = 0; i < views->size(); ++i)
    {
        const nlohmann::json& view = (*views)[i];
        if (!view.is_object())
            continue;
        const std::string name = "buffer view " + std::to_string(i);
        uint64_t offset = 0;
        uint64_t length = 0;
        if (!ByteCount(view, "byteOffset", offset) || !ByteCount(view, "byteLength", length))
        {
            reason = name + " has a byteOffset or byteLength that is not a whole number of bytes";
            return false;
        }
        const auto buffer = view.find("buffer");
        if (buffer == view.end() || !buffer->is_number_unsigned() || buffers == root.end() ||
            !buffers->is_array() || buffer->get<uint64_t>() >= buffers->size())
            continue; // tinygltf names the missing buffer
        const uint64_t index = buffer->get<uint64_t>();
        // The const operator[] does not check its range, so the index must have been compared with
        // the array's size above.
        const nlohmann::json& target = (*buffers)[index];
        uint64_t bufferLength = 0;
        if (!target.is_object() || !ByteCount(target, "byteLength", bufferLength))
            continue;
        // Subtraction again avoids a wrapping sum: offset 8 and length 100 in a buffer of 100
        // bytes fails, as only 92 remain.
        if (offset > bufferLength || length > bufferLength - offset)
        {
            reason = name + " runs past the end of buffer " + std::to_string(index);
            return false;
        }
    }
    return true;
}
} // namespace

namespace Assets
{
bool CheckGltfJson(const uint8_t* json, size_t size, std::string& reason)
{
    if (!CheckDepth(json, size, reason))
        return false;
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value.
    const nlohmann::json root = nlohmann::json::parse(json, json + size, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return true;
    return CheckBufferTotal(root, reason) && CheckBufferViews(root, reason);
}
} // namespace Assets
