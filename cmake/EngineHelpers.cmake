# The header-only packages (GLM, and DirectX-Headers in Windows builds) as the interface target
# engine_third_party_headers, included the way vcpkg lays them out: <glm/...>, <directx/d3dx12.h>,
# <dxguids/dxguids.h>. Outside vcpkg they come through one folder of links to the system copies,
# so that no compiler (the MinGW one in particular) ever searches all of /usr/include.
function(engine_add_third_party_headers)
    add_library(engine_third_party_headers INTERFACE)
    if(MSVC)
        # vcpkg manifest builds: glm and DirectX-Headers come as packages.
        find_package(glm CONFIG REQUIRED)
        find_package(directx-headers CONFIG REQUIRED)
        # Not Microsoft::DirectX-Guids: MSVC takes the interface IDs from dxguid.lib (engine_link_direct3d).
        target_link_libraries(engine_third_party_headers INTERFACE glm::glm Microsoft::DirectX-Headers)
        return()
    endif()
    set(packages glm)
    find_path(GLM_HEADER_DIR glm/glm.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
    if(NOT GLM_HEADER_DIR)
        message(FATAL_ERROR "GLM headers not found (install libglm-dev)")
    endif()
    set(glm_dir ${GLM_HEADER_DIR}/glm)
    if(WIN32)
        list(APPEND packages directx dxguids)
        find_path(DIRECTX_HEADERS_DIR directx/d3dx12.h PATHS /usr/include /usr/local/include
                  NO_CMAKE_FIND_ROOT_PATH)
        if(NOT DIRECTX_HEADERS_DIR)
            message(FATAL_ERROR "DirectX-Headers not found (install directx-headers-dev)")
        endif()
        set(directx_dir ${DIRECTX_HEADERS_DIR}/directx)
        set(dxguids_dir ${DIRECTX_HEADERS_DIR}/dxguids)
    endif()
    set(root ${CMAKE_BINARY_DIR}/third-party-include)
    file(MAKE_DIRECTORY ${root})
    foreach(package IN LISTS packages)
        if(NOT EXISTS ${root}/${package})
            file(CREATE_LINK ${${package}_dir} ${root}/${package} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(engine_third_party_headers SYSTEM INTERFACE ${root})
endfunction()

# The Windows system libraries of the Direct3D 12 backend, linked PUBLIC to target. The interface
# IDs named as IID_ symbols come from one place per compiler: MSVC's __uuidof needs none, so the
# SDK's dxguid.lib gives them; MinGW's libdxguid.a has none for Direct3D 12, so
# DirectXFiles/DirectXGuids.win32.cpp defines them from DirectX-Headers and dxguid stays out of
# the link, where it would define some of them a second time.
function(engine_link_direct3d target)
    if(MSVC)
        set(system_libraries d3dcompiler dxguid)
    else()
        set(system_libraries d3dcompiler_47)
    endif()
    target_link_libraries(${target} PUBLIC d3d12 dxgi ${system_libraries} uuid ole32 shell32 user32 gdi32)
endfunction()

# Files named *.win32.cpp hold Win32/Direct3D 12 code, files named *.headless.cpp its stand-in
# for native builds; every other file is portable.
function(engine_select_platform_sources out all)
    set(result)
    foreach(f IN LISTS all)
        if(f MATCHES "\\.(win32|headless)\\.cpp$")
            if(f MATCHES "\\.${ENGINE_PLATFORM}\\.cpp$")
                list(APPEND result ${f})
            endif()
        else()
            list(APPEND result ${f})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(engine_apply_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    endif()
    if(ENGINE_SANITIZERS AND NOT MSVC)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()
