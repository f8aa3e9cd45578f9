#pragma once

// The Direct3D 12 headers, in the one order every Windows file uses.
//
// DirectX-Headers (under directx/) is newer than the Windows SDK and than MinGW's headers, and
// d3dx12.h only compiles against its own d3d12.h. A plain <d3d12.h> is the SDK's copy (vcpkg adds
// only the folder above directx/), so the D3D12 headers are named through directx/ and come before
// dxgi1_4.h and d3dcompiler.h: those pull in dxgiformat.h, dxgicommon.h and d3dcommon.h again,
// and the include guards set here keep the SDK's older copies out. d3d12shader.h is left to
// d3dcompiler.h (MinGW's copy has another include guard). dxguids.h gives MinGW's __uuidof the
// interface IDs of DirectX-Headers' interfaces; MSVC reads them from the declarations.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <directx/dxgicommon.h>
#include <directx/dxgiformat.h>
#include <directx/d3dcommon.h>
#include <directx/d3d12.h>
#include <directx/d3d12sdklayers.h>
#include <directx/d3dx12.h>
#include <dxgi1_4.h>
#include <d3dcompiler.h>
#include <wrl/client.h>
#include <dxguids/dxguids.h>
// clang-format on
