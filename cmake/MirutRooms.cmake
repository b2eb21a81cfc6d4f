# Each folder of src/ is a library of its own, and a library sees the headers of no folder but
# its own and those of the libraries it links: its headers are reached through a folder of one-line
# forwarders under the build tree, not through src/. An include of a folder the library may not
# use therefore fails to compile, and one that climbs out of its folder ("../") fails the build.

# mirut_room(TARGET FOLDER): TARGET's headers are those of src/FOLDER (and its subfolders),
# included as "FOLDER/name.h".
function(mirut_room target folder)
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  set(root ${PROJECT_BINARY_DIR}/rooms/${target})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  foreach(h ${headers})
    file(CONFIGURE OUTPUT ${root}/${folder}/${h} CONTENT "#include \"${dir}/${h}\"\n" @ONLY)
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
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
