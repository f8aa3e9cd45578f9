include(${CMAKE_CURRENT_LIST_DIR}/ZelkEngineThirdParty.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZelkEngineGame.cmake)

# In this tree the third-party headers are the plain interface target engine_third_party_headers.
function(engine_add_third_party_headers)
    add_library(engine_third_party_headers INTERFACE)
    zelk_engine_third_party_headers(engine_third_party_headers)
endfunction()

# The engine library for one platform backend (win32 or headless): every portable source of
# src/EngineLib plus that backend's files. Include folders come from the target, so that games
# built against the installed package see the same tree under include/ZelkEngine.
function(engine_add_engine_library target platform)
    set(engine_dir ${PROJECT_SOURCE_DIR}/src/EngineLib)
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${engine_dir}/*.cpp)
    engine_select_platform_sources(sources "${all_sources}" ${platform})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${engine_dir}>
                                                $<INSTALL_INTERFACE:include/ZelkEngine>)
    target_link_libraries(${target} PUBLIC $<BUILD_INTERFACE:engine_third_party_headers>
                                           $<INSTALL_INTERFACE:Zelk::ThirdPartyHeaders>)
    target_compile_features(${target} PUBLIC cxx_std_17)
    # Written into recordings: a replay says when it comes from another engine version.
    target_compile_definitions(${target} PRIVATE ZELK_ENGINE_VERSION="${PROJECT_VERSION}")
    if(platform STREQUAL "win32")
        engine_link_direct3d(${target})
        # CommandLineToArgvW
        target_link_libraries(${target} PUBLIC shell32)
    endif()
    engine_apply_warnings(${target})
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
function(engine_select_platform_sources out all platform)
    set(result)
    foreach(f IN LISTS all)
        if(f MATCHES "\\.(win32|headless)\\.cpp$")
            if(f MATCHES "\\.${platform}\\.cpp$")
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
