# cmake -DFOLDER=<dir> -DSTAMP=<file> -P MirutNoClimb.cmake: fails when a source in FOLDER
# includes a header by a path that climbs ("../"), which would reach a room its library may not use.
file(GLOB_RECURSE sources ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(found "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(l ${lines})
    string(APPEND found "\n  ${f}: ${l}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "an include climbs out of its folder:${found}")
endif()
file(TOUCH ${STAMP})
