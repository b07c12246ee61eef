# merryden-sim: plays a level headless in virtual time from commands on standard input, or with a bot.
# The bots are a library of their own so that the benchmarks can drive them too.
add_library(sim_bot STATIC ${CMAKE_CURRENT_LIST_DIR}/Bot.cpp ${CMAKE_CURRENT_LIST_DIR}/BotProgress.cpp
            ${CMAKE_CURRENT_LIST_DIR}/Processes.cpp ${CMAKE_CURRENT_LIST_DIR}/EditorGames.cpp
            ${CMAKE_CURRENT_LIST_DIR}/EditorBot.cpp
            ${CMAKE_CURRENT_LIST_DIR}/BotReplay.cpp)
target_include_directories(sim_bot PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sim_bot PUBLIC game engine engine_testing)

add_executable(merryden-sim ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(merryden-sim PRIVATE sim_bot)
target_compile_definitions(merryden-sim PRIVATE MERRYDEN_SOURCE_ASSETS="${MERRYDEN_ASSETS_DIR}")
# The editor's bot games in worker processes (the desktop's runner), for the game and its tests.
if(TARGET engine_sdl)
  add_library(editor_workers STATIC ${CMAKE_CURRENT_LIST_DIR}/EditorWorkers.cpp)
  target_link_libraries(editor_workers PUBLIC sim_bot engine_sdl)
endif()
