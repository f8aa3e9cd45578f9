# zelk_engine_game_program(<target>): makes <target> a game program that runs where it is built,
# from the build tree or from an installed engine alike.
function(zelk_engine_game_program target)
    if(MINGW)
        # One self-contained program: no MinGW runtime DLLs to ship beside it.
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
    # The renderer reads its shader from the working directory: keep it beside the program.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELK_ENGINE_SHADER_FILE}
                $<TARGET_FILE_DIR:${target}>/color.hlsl)
endfunction()
