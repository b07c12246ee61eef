# The browser build (docs/web.md), configured with emcmake: the engine, the game and the SDL
# platform compiled for WebAssembly into one page, site/index.html with its .js, .wasm and .data.
# SDL2 and pugixml's sources come from Debian's source packages, prepared by
# scripts/web-toolchain.sh in a cache outside the work tree (MERRYDEN_WEB_CACHE).
set(MERRYDEN_WEB_CACHE "" CACHE PATH "the folder scripts/web-toolchain.sh prepared")
if(NOT MERRYDEN_WEB_CACHE)
  message(FATAL_ERROR "Pass -DMERRYDEN_WEB_CACHE=<folder printed by scripts/web-toolchain.sh>")
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

# emscripten's own sdl2-config.cmake would map to its SDL port, which cannot be used here.
set(SDL2_DIR "${MERRYDEN_WEB_CACHE}/sdl2/lib/cmake/SDL2")
find_package(SDL2 2.26 REQUIRED CONFIG)
set(PUGIXML_SRC "${MERRYDEN_WEB_CACHE}/src/pugixml/src")
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_path(NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
# Only nlohmann from /usr/include: the whole folder would put glibc's headers before emscripten's.
set(WEB_INCLUDE "${CMAKE_BINARY_DIR}/include")
file(MAKE_DIRECTORY "${WEB_INCLUDE}")
file(CREATE_LINK "${NLOHMANN_DIR}/nlohmann" "${WEB_INCLUDE}/nlohmann" SYMBOLIC)

# Exceptions are off: the code reports failures with results, never by throwing, so the smallest
# and fastest build is also the faithful one (an unexpected throw ends the program, as on the
# desktop where nothing catches either).
add_compile_options(-fno-exceptions -Wall -Wextra)
add_compile_definitions(PUGIXML_NO_EXCEPTIONS JSON_NOEXCEPTION)

set(ROOT "${CMAKE_SOURCE_DIR}")
file(GLOB_RECURSE WEB_ENGINE_SOURCES CONFIGURE_DEPENDS ${ROOT}/engine/src/*.cpp ${ROOT}/engine/platform/headless/*.cpp
     ${ROOT}/engine/platform/native/*.cpp ${ROOT}/engine/platform/web/*.cpp)
# The SDL platform without its SDL2_mixer audio (the browser has its own).
file(GLOB WEB_SDL_SOURCES CONFIGURE_DEPENDS ${ROOT}/engine/platform/sdl/*.cpp)
list(FILTER WEB_SDL_SOURCES EXCLUDE REGEX "SdlAudio\\.cpp$")
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS ${ROOT}/Classes/*.cpp)
# The level editor's bot: the simulator's bots on the headless engine, played in Web Workers.
file(GLOB WEB_BOT_SOURCES CONFIGURE_DEPENDS ${ROOT}/engine/testing/src/*.cpp)
foreach(f Bot BotProgress EditorGames EditorBot Processes)
  list(APPEND WEB_BOT_SOURCES ${ROOT}/tools/sim/${f}.cpp)
endforeach()

add_executable(merryden_web ${WEB_ENGINE_SOURCES} ${WEB_SDL_SOURCES} ${WEB_GAME_SOURCES} ${WEB_BOT_SOURCES}
                            ${PUGIXML_SRC}/pugixml.cpp ${ROOT}/src/web/main.cpp ${ROOT}/src/web/WebBotRunner.cpp)
target_include_directories(
  merryden_web PRIVATE ${ROOT}/engine/include ${ROOT}/engine/src ${ROOT}/engine/platform ${ROOT}/engine/testing/include
                       ${ROOT}/Classes ${ROOT}/tools/sim ${ROOT}/src ${PUGIXML_SRC} ${WEB_INCLUDE} ${STB_INCLUDE_DIR})
# Ahead of the SDL 1 headers that emcc always adds as system headers.
target_include_directories(merryden_web BEFORE PRIVATE "${MERRYDEN_WEB_CACHE}/sdl2/include/SDL2")
target_link_libraries(merryden_web PRIVATE SDL2::SDL2-static)
# A replay names the program that recorded it; desktop and browser of one version play each other's.
target_compile_definitions(merryden_web PRIVATE MERRYDEN_VERSION="${PROJECT_VERSION}")

set(SITE "${CMAKE_BINARY_DIR}/site")
set_target_properties(merryden_web PROPERTIES OUTPUT_NAME merryden SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE})
# Two JS helpers that SDL2's audio and timer code call but emscripten does not pull in for a
# self-built SDL2; the @FILE form keeps their '$' intact through make.
file(WRITE "${CMAKE_BINARY_DIR}/library-funcs.txt" "$autoResumeAudioContext\n$dynCall\n")
target_link_options(
  merryden_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,allocateUTF8]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.txt"
  "--preload-file=${ROOT}/assets@/assets"
  # The level sources, for the editor (?editor=N).
  "--preload-file=${ROOT}/levels@/levels"
  "--exclude-file=${ROOT}/levels/*.jsonl"
  "--pre-js=${ROOT}/src/web/pre.js")
set_property(TARGET merryden_web APPEND PROPERTY LINK_DEPENDS ${ROOT}/src/web/pre.js)
# The page, its manifest, icons and licences, the service worker and the gzip'd copies
# (site.cmake), made again whenever the game is linked or one of its inputs changes.
file(GLOB WEB_ICONS ${ROOT}/packaging/icons/hicolor/*/apps/org.merryden.MerryDen.png)
add_custom_command(
  OUTPUT ${SITE}/sw.js ${SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DSITE=${SITE} -P ${ROOT}/src/web/site.cmake
  DEPENDS merryden_web ${ROOT}/src/web/site.cmake ${ROOT}/src/web/shell.html ${ROOT}/src/web/sw.js
          ${ROOT}/src/web/bot-worker.js
          ${ROOT}/src/web/manifest.webmanifest ${WEB_ICONS} ${ROOT}/LICENSE ${ROOT}/THIRD_PARTY.md
          ${ROOT}/assets/LICENSE
  COMMENT "Finishing the site: page, manifest, icons, service worker, gzip'd files"
  VERBATIM)
add_custom_target(merryden_site ALL DEPENDS ${SITE}/sw.js ${SITE}/index.html)
