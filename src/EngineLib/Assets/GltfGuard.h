#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Assets
{
// Deepest nesting of arrays and objects a glTF's JSON may have. tinygltf turns JSON into its values
// recursively, so a file nested thousands deep would end the game with a stack overflow; the glTF
// schema itself needs about ten levels, extras a few more.
constexpr size_t MaxGltfJsonDepth = 64;
// Largest model file, and most bytes its buffers may declare together: each buffer is read whole,
// and a file may name the same external one many times.
constexpr uint64_t MaxGltfBytes = uint64_t(256) << 20;

// Checks a glTF's JSON before tinygltf reads it: its nesting, counted over the bytes outside strings
// before anything is parsed, then the buffers' byteLength together against MaxGltfBytes (before any
// is read) and every buffer view's byteOffset and byteLength against its buffer's byteLength (tinygltf forms a pointer at an image's view offset before anything checks
// it). JSON that does not parse is left to tinygltf, which says where. False with one reason.
bool CheckGltfJson(const uint8_t* json, size_t size, std::string& reason);
} // namespace Assets
