# merryden-level: compile level sources, decode level files as JSON, check them.
add_executable(merryden-level ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(merryden-level PRIVATE game engine)
