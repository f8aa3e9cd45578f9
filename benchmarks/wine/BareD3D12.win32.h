#pragma once

// What the bare Direct3D 12 programs here (ReferenceLoop, TextureProbe) share: a checked call that
// ends the program with one line, a window procedure that quits with the window, a transition
// barrier and an upload buffer.

#include "DirectXFiles/D3D12Headers.win32.h"

#include <cstdio>
#include <cstdlib>

namespace BareD3D12
{
// The name that starts a failed call's line; each program sets it first thing.
inline const char* g_Program = "program";

inline void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
    {
        std::fprintf(stderr, "%s: %s failed (0x%08lx)\n", g_Program, what, static_cast<unsigned long>(hr));
        std::exit(1);
    }
}

inline LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
    {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline D3D12_RESOURCE_BARRIER Transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES from,
                                         D3D12_RESOURCE_STATES to)
{
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = from;
    barrier.Transition.StateAfter = to;
    return barrier;
}

// `what` names the call in a failure's line.
inline ID3D12Resource* UploadBufferOf(ID3D12Device* device, UINT64 size,
                                      const char* what = "CreateCommittedResource")
{
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_UPLOAD;
    D3D12_RESOURCE_DESC desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    desc.Width = size;
    desc.Height = 1;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    ID3D12Resource* resource = nullptr;
    Check(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                          D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                          IID_PPV_ARGS(&resource)),
          what);
    return resource;
}
} // namespace BareD3D12
