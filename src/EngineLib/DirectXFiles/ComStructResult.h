#pragma once

// The COM methods that return a struct (GetCPUDescriptorHandleForHeapStart,
// GetGPUDescriptorHandleForHeapStart, GetDesc...) have two forms in DirectX-Headers' d3d12.h: by
// value for MSVC and non-Windows compilers, through an out-parameter for MinGW. The condition is
// the header's own, so the form picked here is always the one it declares.
//
//     const D3D12_CPU_DESCRIPTOR_HANDLE start =
//         d3dUtil::StructResult(heap, &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart);

namespace d3dUtil
{
#if defined(_MSC_VER) || !defined(_WIN32)
template <typename Result, typename Interface, typename Object>
Result StructResult(Object* object, Result (Interface::*method)())
{
    return (object->*method)();
}
#else
template <typename Result, typename Interface, typename Object>
Result StructResult(Object* object, Result* (Interface::*method)(Result*))
{
    Result result;
    (object->*method)(&result);
    return result;
}
#endif
} // namespace d3dUtil
