include(${CMAKE_CURRENT_LIST_DIR}/ZelkEngineThirdParty.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZelkEngineGame.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZelkEngineTesting.cmake)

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
    # Third-party implementation units: built apart, without the project's warnings.
    list(FILTER all_sources EXCLUDE REGEX "/ThirdParty/")
    engine_select_platform_sources(sources "${all_sources}" ${platform})
    add_library(${target} STATIC ${sources})
    engine_link_asset_libraries(${target})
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
        engine_link_imgui(${target})
    else()
        # Renderer/DeviceObjects.h picks the backend's record with it.
        target_compile_definitions(${target} PUBLIC ZELK_ENGINE_HEADLESS)
    endif()
    engine_apply_warnings(${target})
    if(ENGINE_SANITIZERS AND NOT MSVC)
        # An instrumented library needs the sanitizers' runtime in every program linking it.
        target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()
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

# Dear ImGui (core and Win32 back-end) for the Windows engine's overlay, linked PRIVATE to target:
# vcpkg's imgui port with MSVC (found by ZelkEngineThirdParty.cmake), elsewhere the static library
# ZelkImGui over Debian's imgui 1.86 sources, which scripts/deps.sh fetches into build/deps. Its
# Direct3D 12 back-end is not used: it binds the font through a descriptor table, which Wine's
# Direct3D 12 drops on drivers without VK_EXT_descriptor_indexing (Overlay/OverlayRenderer.win32.h).
function(engine_link_imgui target)
    if(MSVC)
        target_link_libraries(${target} PRIVATE imgui::imgui)
        return()
    endif()
    if(NOT TARGET ZelkImGui)
        engine_add_imgui_library()
    endif()
    target_link_libraries(${target} PRIVATE ZelkImGui)
endfunction()

function(engine_add_imgui_library)
    set(fetch "source '${PROJECT_SOURCE_DIR}/scripts/deps.sh' && ensure_imgui_sources")
    execute_process(COMMAND bash -c "${fetch}" RESULT_VARIABLE result OUTPUT_VARIABLE dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR NOT EXISTS "${dir}/imgui.h")
        message(FATAL_ERROR "Dear ImGui's sources could not be fetched (scripts/deps.sh, ensure_imgui_sources)")
    endif()
    set(ZELK_IMGUI_DIR ${dir} CACHE INTERNAL "Dear ImGui's sources, from Debian's source package")
    # Third-party code: built without the project's warnings.
    add_library(ZelkImGui STATIC ${dir}/imgui.cpp ${dir}/imgui_draw.cpp ${dir}/imgui_tables.cpp
                ${dir}/imgui_widgets.cpp ${dir}/backends/imgui_impl_win32.cpp)
    set_target_properties(ZelkImGui PROPERTIES EXPORT_NAME ImGui)
    target_include_directories(ZelkImGui SYSTEM PUBLIC $<BUILD_INTERFACE:${dir}> $<BUILD_INTERFACE:${dir}/backends>)
    target_link_libraries(ZelkImGui PUBLIC dwmapi imm32 user32 gdi32)
    target_compile_features(ZelkImGui PUBLIC cxx_std_17)
endfunction()

# tinygltf, nlohmann-json and stb_image for the asset loaders (Assets/), and stb_vorbis for the
# sound loader (Audio/), all private to the engine:
# their implementations are compiled once, into the object library ZelkAssetLibraries, whose objects
# go into the engine library itself, so that games and the installed package need none of them.
# vcpkg's ports with MSVC; elsewhere Debian's headers through a folder of links laid out as vcpkg
# lays them out (<tiny_gltf.h>, <stb_image.h>, <stb_vorbis.c>, <nlohmann/json.hpp>), so that MinGW never searches
# all of /usr/include.
function(engine_link_asset_libraries target)
    if(NOT TARGET ZelkAssetLibraries)
        engine_add_asset_libraries()
    endif()
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:engine_asset_library_headers>)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:ZelkAssetLibraries>)
endfunction()

function(engine_add_asset_libraries)
    add_library(engine_asset_library_headers INTERFACE)
    if(MSVC)
        find_package(nlohmann_json CONFIG REQUIRED)
        find_package(Stb REQUIRED)
        find_path(ZELK_TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
        target_include_directories(engine_asset_library_headers SYSTEM INTERFACE ${Stb_INCLUDE_DIR}
                                   ${ZELK_TINYGLTF_INCLUDE_DIR})
        target_link_libraries(engine_asset_library_headers INTERFACE nlohmann_json::nlohmann_json)
    else()
        set(links tiny_gltf.h stb_image.h stb_image_write.h stb_vorbis.c nlohmann)
        set(tiny_gltf.h_path tiny_gltf.h)
        set(stb_image.h_path stb/stb_image.h)
        set(stb_image_write.h_path stb/stb_image_write.h)
        # Debian ships stb_vorbis.c under the name stb_vorbis.h.
        set(stb_vorbis.c_path stb/stb_vorbis.h)
        set(nlohmann_path nlohmann/json.hpp)
        set(root ${CMAKE_BINARY_DIR}/asset-libraries-include)
        file(MAKE_DIRECTORY ${root})
        foreach(link IN LISTS links)
            find_path(ZELK_ASSET_HEADER_DIR_${link} ${${link}_path} PATHS /usr/include /usr/local/include
                      NO_CMAKE_FIND_ROOT_PATH)
            if(NOT ZELK_ASSET_HEADER_DIR_${link})
                message(FATAL_ERROR "${${link}_path} not found (install libtinygltf-dev nlohmann-json3-dev libstb-dev)")
            endif()
            if(link STREQUAL "nlohmann")
                set(target_path ${ZELK_ASSET_HEADER_DIR_${link}}/nlohmann)
            else()
                set(target_path ${ZELK_ASSET_HEADER_DIR_${link}}/${${link}_path})
            endif()
            if(NOT EXISTS ${root}/${link})
                file(CREATE_LINK ${target_path} ${root}/${link} SYMBOLIC)
            endif()
        endforeach()
        target_include_directories(engine_asset_library_headers SYSTEM INTERFACE ${root})
    endif()
    set(image_library ${PROJECT_SOURCE_DIR}/src/EngineLib/Assets/ThirdParty/ImageLibrary.cpp)
    add_library(ZelkAssetLibraries OBJECT ${PROJECT_SOURCE_DIR}/src/EngineLib/Assets/ThirdParty/AssetLibraries.cpp
                ${image_library} ${PROJECT_SOURCE_DIR}/src/EngineLib/Audio/ThirdParty/AudioLibraries.cpp)
    if(NOT MSVC)
        # stb_image's JPEG arithmetic overflows on corrupt files (ThirdParty/ImageLibrary.cpp):
        # defined to wrap, so the sanitizers have nothing to report there.
        set_source_files_properties(${image_library} PROPERTIES COMPILE_OPTIONS
                                    "-fwrapv;$<$<BOOL:${ENGINE_SANITIZERS}>:-fno-sanitize=signed-integer-overflow>")
    endif()
    target_include_directories(ZelkAssetLibraries PRIVATE ${PROJECT_SOURCE_DIR}/src/EngineLib)
    target_link_libraries(ZelkAssetLibraries PRIVATE engine_asset_library_headers)
    target_compile_features(ZelkAssetLibraries PRIVATE cxx_std_17)
    if(MSVC)
        target_compile_options(ZelkAssetLibraries PRIVATE /utf-8)
    endif()
    if(ENGINE_SANITIZERS AND NOT MSVC)
        # float-cast-overflow too: GCC leaves it out of undefined, and the decoders turn file values
        # into floats and back.
        target_compile_options(ZelkAssetLibraries PRIVATE -fsanitize=address,undefined,float-cast-overflow
                               -fno-omit-frame-pointer -fno-sanitize-recover=all)
        # stb_vorbis shifts its end-of-packet value (-1) left when a broken file's packet ends early;
        # every compiler gives the value it means, and the loader's checks take it from there.
        set_source_files_properties(${PROJECT_SOURCE_DIR}/src/EngineLib/Audio/ThirdParty/AudioLibraries.cpp
                                    PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift)
    endif()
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
