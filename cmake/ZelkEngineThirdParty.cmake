# The header-only packages the engine's headers need (GLM, and DirectX-Headers in Windows builds),
# as the interface target <target>, included the way vcpkg lays them out: <glm/...>,
# <directx/d3dx12.h>, <dxguids/dxguids.h>. Outside vcpkg they come through one folder of links to
# the system copies, so that no compiler (the MinGW one in particular) ever searches all of
# /usr/include. Used by the engine's build and by the installed ZelkEngine package alike.
function(zelk_engine_third_party_headers target)
    if(NOT TARGET ${target})
        add_library(${target} INTERFACE IMPORTED)
    endif()
    if(MSVC)
        # vcpkg manifest builds: glm and DirectX-Headers come as packages.
        find_package(glm CONFIG REQUIRED)
        find_package(directx-headers CONFIG REQUIRED)
        # The Windows engine draws its overlay with it (linked privately, needed by games' links).
        find_package(imgui CONFIG REQUIRED)
        # Not Microsoft::DirectX-Guids: MSVC takes the interface IDs from dxguid.lib (engine_link_direct3d).
        target_link_libraries(${target} INTERFACE glm::glm Microsoft::DirectX-Headers)
        return()
    endif()
    set(packages glm)
    find_path(ZELK_GLM_HEADER_DIR glm/glm.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ZELK_GLM_HEADER_DIR)
        message(FATAL_ERROR "GLM headers not found (install libglm-dev)")
    endif()
    set(glm_dir ${ZELK_GLM_HEADER_DIR}/glm)
    if(WIN32)
        list(APPEND packages directx dxguids)
        find_path(ZELK_DIRECTX_HEADERS_DIR directx/d3dx12.h PATHS /usr/include /usr/local/include
                  NO_CMAKE_FIND_ROOT_PATH)
        if(NOT ZELK_DIRECTX_HEADERS_DIR)
            message(FATAL_ERROR "DirectX-Headers not found (install directx-headers-dev)")
        endif()
        set(directx_dir ${ZELK_DIRECTX_HEADERS_DIR}/directx)
        set(dxguids_dir ${ZELK_DIRECTX_HEADERS_DIR}/dxguids)
    endif()
    set(root ${CMAKE_BINARY_DIR}/third-party-include)
    file(MAKE_DIRECTORY ${root})
    foreach(package IN LISTS packages)
        if(NOT EXISTS ${root}/${package})
            file(CREATE_LINK ${${package}_dir} ${root}/${package} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()
