# Each folder of src/ is a library of its own, and a library sees the headers of no folder but
# its own and those of the libraries it links: its headers are reached through a folder of one-line
# forwarders under the build tree, not through src/. An include of a folder the library may not
# use therefore fails to compile, and one that climbs out of its folder ("../") fails the build.
# Only the headers at the top of a folder are its face; those of its subfolders (posix/, win32/)
# are the library's own, reached from outside only by the tests, the benchmarks and the fuzzers,
# through TARGET_testing.

# Writes a forwarder under ROOT for each of HEADERS (relative to src/FOLDER) and removes those a
# build tree kept from an earlier layout, which would otherwise still be found.
function(mirut_room_forwarders root folder headers)
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(wanted "")
  foreach(h ${headers})
    file(CONFIGURE OUTPUT ${root}/${folder}/${h} CONTENT "#include \"${dir}/${h}\"\n" @ONLY)
    list(APPEND wanted ${folder}/${h})
  endforeach()
  file(GLOB_RECURSE present RELATIVE ${root} ${root}/*)
  foreach(f ${present})
    if(NOT f IN_LIST wanted)
      file(REMOVE ${root}/${f})
    endif()
  endforeach()
endfunction()

# mirut_room(TARGET FOLDER): TARGET's headers are those at the top of src/FOLDER, included as
# "FOLDER/name.h"; those of its subfolders ("FOLDER/posix/name.h") only TARGET's own sources and
# those that link TARGET_testing reach.
function(mirut_room target folder)
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(root ${PROJECT_BINARY_DIR}/rooms/${target})
  set(nested_root ${PROJECT_BINARY_DIR}/rooms/${target}.nested)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  file(GLOB_RECURSE all_headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  set(nested ${all_headers})
  if(headers)
    list(REMOVE_ITEM nested ${headers})
  endif()
  mirut_room_forwarders(${root} ${folder} "${headers}")
  mirut_room_forwarders(${nested_root} ${folder} "${nested}")

  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  if(nested)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      message(FATAL_ERROR "${folder} has no sources that could use its subfolders' headers: ${nested}")
    endif()
    target_include_directories(${target} PRIVATE ${nested_root})
    add_library(${target}_testing INTERFACE)
    target_include_directories(${target}_testing INTERFACE ${nested_root})
    target_link_libraries(${target}_testing INTERFACE ${target})
  endif()

  # The sources may not climb out of their folder; checked whenever one of them changes.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  set(stamp ${PROJECT_BINARY_DIR}/rooms/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${dir} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/MirutNoClimb.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/MirutNoClimb.cmake
    COMMENT "Checking that ${folder} includes nothing by climbing out of its folder"
    VERBATIM)
  add_custom_target(${target}_rooms DEPENDS ${stamp})
  add_dependencies(${target} ${target}_rooms)
endfunction()

# mirut_rooms_untested(DIR): fails the configuration when a target of DIR or of a folder below it
# (src/) links a TARGET_testing, which would open the subfolders' headers to the program again.
function(mirut_rooms_untested top)
  set(dirs ${top})
  while(dirs)
    list(POP_FRONT dirs d)
    get_property(below DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${below})
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      if(t MATCHES "_testing$")
        continue()
      endif()
      foreach(p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libs ${t} ${p})
        if(libs AND libs MATCHES "_testing")
          message(FATAL_ERROR "${t} links a testing target (${libs}); only tests, benchmarks and fuzzers may")
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
