#pragma once

#include "DirectXFiles/D3D12Headers.win32.h"

// Formats shared by the renderer's device steps and the overlay drawn into the same back buffer.
constexpr DXGI_FORMAT BackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
constexpr DXGI_FORMAT DepthStencilFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
