#pragma once

// Direct3D 12 backend only. Whether this driver draws what a descriptor table names: some do not
// and say nothing (Wine's vkd3d on a Vulkan driver without descriptor indexing drops every table,
// so textures sample as black), and no feature query tells (both report resource binding tier 3).

#include <cstdint>
#include <string>

struct ID3D12Device;
struct ID3D12DescriptorHeap;

namespace DescriptorTableCheck
{
enum class Result
{
    Works,
    Ignored,
    Unknown, // a call failed: `reason` says which
};

// Draws one pixel of a known 1 x 1 texture, seen through slot `slot` of the shader-visible
// `heap`, into a 1 x 1 target on a queue of its own, waits, and reads it back. Run once: a few
// milliseconds, and the slot is free again after.
Result Run(ID3D12Device* device, ID3D12DescriptorHeap* heap, uint32_t slot, uint32_t descriptorSize,
           std::string& reason);
} // namespace DescriptorTableCheck
