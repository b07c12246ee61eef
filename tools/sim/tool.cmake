# merryden-sim: plays a level headless in virtual time from commands on standard input, or with a bot.
add_executable(merryden-sim ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/Bot.cpp)
target_link_libraries(merryden-sim PRIVATE game engine engine_testing)
target_compile_definitions(merryden-sim PRIVATE MERRYDEN_SOURCE_ASSETS="${MERRYDEN_ASSETS_DIR}")
