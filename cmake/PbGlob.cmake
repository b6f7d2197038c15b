# pb_glob_library(NAME name TYPE SHARED|STATIC DIR dir [PARTS sub...] [EXCLUDE regex])
# A library made of every .cpp below DIR, so that several people can add
# files to one library without touching its CMakeLists. With PARTS, every
# named subfolder must have sources and no sources may lie outside them.
# A library without sources, a missing part or a folder not named stops
# the configuration instead of leaving a piece out.
function(pb_glob_library)
  cmake_parse_arguments(L "" "NAME;TYPE;DIR;EXCLUDE" "PARTS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp ${L_DIR}/*.c)
  if(L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(NOT srcs)
    message(FATAL_ERROR "${L_NAME}: no sources in ${L_DIR}")
  endif()
  if(L_PARTS)
    set(rest ${srcs})
    foreach(part ${L_PARTS})
      set(in_part ${srcs})
      list(FILTER in_part INCLUDE REGEX "^${L_DIR}/${part}/")
      if(NOT in_part)
        message(FATAL_ERROR "${L_NAME}: its part ${L_DIR}/${part} is missing or has no sources")
      endif()
      list(FILTER rest EXCLUDE REGEX "^${L_DIR}/${part}/")
    endforeach()
    if(rest)
      list(JOIN rest " " rest_text)
      message(FATAL_ERROR "${L_NAME}: sources outside its parts (${L_PARTS}): ${rest_text}")
    endif()
  endif()
  add_library(${L_NAME} ${L_TYPE} ${srcs})
endfunction()

# Adds every folder below DIR that has a CMakeLists.txt, in path order.
# Such folders must not add their own subfolders.
function(pb_add_all_subdirs DIR)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
