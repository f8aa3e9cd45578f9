set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# DirectX-Headers' d3d12.h and its companions stand for the SDK's <d3d12.h>: they come before
# MinGW's own D3D headers, which are older. (d3dx12.h and dxguids.h are reached through the
# vcpkg-style include folder of engine_add_third_party_headers.)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES /usr/include/directx)
