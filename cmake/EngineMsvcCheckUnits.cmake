# The units of the unit-test build as MSVC will compile them on Windows (headless backend, game,
# tests/unit, tests/common), in the cross build's compile_commands.json for the msvc check only:
# EXCLUDE_FROM_ALL, never built here. GoogleTest is reached as <gtest/gtest.h> through the folder
# of links of engine_add_third_party_headers.
function(engine_add_msvc_check_units)
    if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
        return()
    endif()
    find_path(GTEST_HEADER_DIR gtest/gtest.h PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
    if(NOT GTEST_HEADER_DIR)
        message(FATAL_ERROR "GoogleTest headers not found (install libgtest-dev)")
    endif()
    set(link ${CMAKE_BINARY_DIR}/third-party-include/gtest)
    if(NOT EXISTS ${link})
        file(CREATE_LINK ${GTEST_HEADER_DIR}/gtest ${link} SYMBOLIC)
    endif()
    set(ENGINE_PLATFORM headless)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/EngineLib/*.cpp ${CMAKE_SOURCE_DIR}/src/Game/*.cpp)
    engine_select_platform_sources(sources "${all}")
    list(FILTER sources EXCLUDE REGEX "/Main\\.[a-z0-9]+\\.cpp$")
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp ${CMAKE_SOURCE_DIR}/tests/common/*.cpp)
    add_library(EngineMsvcCheckUnits OBJECT EXCLUDE_FROM_ALL ${sources} ${tests})
    target_include_directories(EngineMsvcCheckUnits PRIVATE ${CMAKE_SOURCE_DIR}/src/EngineLib ${CMAKE_SOURCE_DIR}/src/Game
                                                            ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(EngineMsvcCheckUnits PRIVATE engine_third_party_headers)
endfunction()
engine_add_msvc_check_units()
