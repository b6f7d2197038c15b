# pb_glob_library(NAME name TYPE SHARED|STATIC DIR dir [EXCLUDE regex])
# A library made of every .cpp below DIR, so that several people can add
# files to one library without touching its CMakeLists. Returns without a
# target while the folder has no sources yet.
function(pb_glob_library)
  cmake_parse_arguments(L "" "NAME;TYPE;DIR;EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp ${L_DIR}/*.c)
  if(L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(NOT srcs)
    return()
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
