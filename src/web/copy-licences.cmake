# Copies the licence files that exist into the served folder (LICENSE, THIRD_PARTY.md and the
# art's assets/LICENSE), so the page links to them.
foreach(pair "LICENSE;LICENSE" "THIRD_PARTY.md;THIRD_PARTY.md" "assets/LICENSE;assets/LICENSE")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(EXISTS "${ROOT}/${from}")
    configure_file("${ROOT}/${from}" "${SITE}/${to}" COPYONLY)
  endif()
endforeach()
