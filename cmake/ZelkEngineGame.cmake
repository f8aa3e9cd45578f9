# zelk_engine_game_program(<target>): makes <target> a game program that runs where it is built,
# from the build tree or from an installed engine alike.
function(zelk_engine_game_program target)
    if(MINGW)
        # One self-contained program: no MinGW runtime DLLs to ship beside it.
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
    # The renderer reads its shaders from the working directory: keep them beside the program (the
    # lit one is read only by games that draw mesh renderers).
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELK_ENGINE_SHADER_FILE}
                $<TARGET_FILE_DIR:${target}>/color.hlsl
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELK_ENGINE_LIT_SHADER_FILE}
                $<TARGET_FILE_DIR:${target}>/lit.hlsl)
endfunction()
