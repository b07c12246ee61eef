# Finishes the served folder after the game is linked (run with cmake -P, ROOT and SITE set):
# the page, its manifest and icons, the licences, the service worker with this build's version
# and file list, and a gzip'd copy beside every file that compression makes smaller, which
# scripts/web-serve.py sends to browsers that accept it.
cmake_minimum_required(VERSION 3.20)
foreach(var ROOT SITE)
  if(NOT ${var})
    message(FATAL_ERROR "site.cmake needs -D${var}=...")
  endif()
endforeach()

configure_file("${ROOT}/src/web/shell.html" "${SITE}/index.html" COPYONLY)
configure_file("${ROOT}/src/web/manifest.webmanifest" "${SITE}/manifest.webmanifest" COPYONLY)
# The level editor's bot worker, which loads the game's own merryden.js.
configure_file("${ROOT}/src/web/bot-worker.js" "${SITE}/bot-worker.js" COPYONLY)
# The phone and tab icons are the desktop's icon set.
set(ICONS 16 32 64 128 256 512)
foreach(size ${ICONS})
  configure_file("${ROOT}/packaging/icons/hicolor/${size}x${size}/apps/org.merryden.MerryDen.png"
                 "${SITE}/icons/icon-${size}.png" COPYONLY)
endforeach()

set(FILES index.html merryden.js merryden.wasm merryden.data manifest.webmanifest bot-worker.js)
foreach(size ${ICONS})
  list(APPEND FILES icons/icon-${size}.png)
endforeach()
# The licences travel with the game: served beside it when they exist.
foreach(licence LICENSE THIRD_PARTY.md assets/LICENSE)
  if(EXISTS "${ROOT}/${licence}")
    configure_file("${ROOT}/${licence}" "${SITE}/${licence}" COPYONLY)
    list(APPEND FILES ${licence})
  endif()
endforeach()

# The build's version: the hash of every file the service worker caches, so any change makes a
# new cache and an unchanged build keeps the old one.
set(hashes "")
set(list "'./'")
foreach(f ${FILES})
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${h} ${f}\n")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${ROOT}/src/web/sw.js" sw)
string(REPLACE "@MERRYDEN_BUILD@" "${version}" sw "${sw}")
string(REPLACE "@MERRYDEN_FILES@" "${list}" sw "${sw}")
file(WRITE "${SITE}/sw.js" "${sw}")
file(WRITE "${SITE}/version.txt" "${version}\n")

# Pictures are compressed already; everything else gets a .gz when it comes out at least 1 %
# smaller (the data file, mostly PNG and MP3, by about 3 %).
find_program(GZIP gzip REQUIRED)
foreach(f ${FILES} sw.js)
  if(f MATCHES "\\.png$")
    continue()
  endif()
  execute_process(COMMAND "${GZIP}" -9 -n -c "${SITE}/${f}" OUTPUT_FILE "${SITE}/${f}.gz" RESULT_VARIABLE failed)
  file(SIZE "${SITE}/${f}" plain)
  file(SIZE "${SITE}/${f}.gz" packed)
  math(EXPR limit "${plain} * 99 / 100")
  if(failed OR packed GREATER_EQUAL limit)
    file(REMOVE "${SITE}/${f}.gz")
  endif()
endforeach()
