// The interface IDs that code names as IID_ symbols (d3dx12.h's IID_ID3D12Device), defined once for
// MinGW: its libdxguid.a has none for Direct3D 12, so they come from the headers' own DEFINE_GUIDs,
// as DirectX-Headers' DirectX-Guids library defines them. MSVC links the SDK's dxguid.lib instead
// (engine_link_direct3d), and two definitions of one IID must never meet in a link.
#ifndef _MSC_VER
// clang-format off
#include <initguid.h>
#include "DirectXFiles/D3D12Headers.win32.h"
// clang-format on
#endif
