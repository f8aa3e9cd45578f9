# zelk_engine_add_game_tests(<target> SOURCES <file>... [LIBRARIES <library>...] [LABELS <label>...]):
# a GoogleTest program of a game's tests, built against the headless engine (Zelk::EngineHeadless,
# whose Testing/GameTest.h drives frames, time and keys) and registered with CTest one test per
# case, labelled `unit` unless LABELS says otherwise. Call enable_testing() in the project first.
function(zelk_engine_add_game_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;LABELS")
    if(NOT arg_SOURCES)
        message(FATAL_ERROR "zelk_engine_add_game_tests(${target}): no SOURCES")
    endif()
    if(NOT TARGET Zelk::EngineHeadless)
        message(FATAL_ERROR "zelk_engine_add_game_tests(${target}): this ZelkEngine has no headless engine; "
                            "install the engine component of a native build (or of one configured with "
                            "ENGINE_HEADLESS=ON)")
    endif()
    if(NOT arg_LABELS)
        set(arg_LABELS unit)
    endif()
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} Zelk::EngineHeadless GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${target} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT 120 DISCOVERY_TIMEOUT 60)
endfunction()
