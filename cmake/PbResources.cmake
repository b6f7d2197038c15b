# pb_add_resources(TARGET <target> RC <file.rc> [DEPENDS headers...])
# Compiles a resource script with pbrc into a C++ source file and adds it
# to the target; the generated file registers the resources for the module
# the target ends up in. Headers the script #includes are tracked by
# themselves (pbrc writes a depfile); DEPENDS adds anything else.
# A mistake in the script prints file:line: message and stops the build.
function(pb_add_resources)
  cmake_parse_arguments(R "" "TARGET;RC" "DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT R_RC)
    message(FATAL_ERROR "pb_add_resources needs TARGET and RC")
  endif()
  get_filename_component(rc ${R_RC} ABSOLUTE)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  get_filename_component(rc_name ${rc} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${rc_name}_rc.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND pbrc -I ${rc_dir} -I ${PROJECT_SOURCE_DIR} -o ${out} -d ${out}.d ${rc}
    DEPENDS pbrc ${rc} ${R_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${rc_name}.rc"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE ${out})
  target_link_libraries(${R_TARGET} PRIVATE pbres)
endfunction()
