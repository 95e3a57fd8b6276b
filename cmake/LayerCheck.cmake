# Checks that the folders of a library include only folders of their own layer or below.
# Run by ctest (see hx_layer_test in HelvixTargets.cmake):
#   cmake -DLIB=<name> -DDIR=<source folder> -DLAYERS=<a,b|c,d|...> -DSEAMS=<regex> -P LayerCheck.cmake
# LAYERS lists the folders layer by layer, lowest first ("|" between layers, "," between the
# folders of one layer). An include line "<LIB>/<folder>/..." (or "<folder>/..." from inside the
# library) that names a folder of a higher layer is refused, except in a seam: a source file whose
# name matches SEAMS, which implements the few calls a lower folder asks of a higher one. Every
# folder of the library must stand in a layer, so that a new folder gets its place in the table.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" layers "${LAYERS}")
set(rank 0)
set(known "")
foreach(layer IN LISTS layers)
  string(REPLACE "," ";" folders "${layer}")
  foreach(f IN LISTS folders)
    set(rank_${f} ${rank})
    list(APPEND known ${f})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(errors "")
file(GLOB children RELATIVE "${DIR}" "${DIR}/*")
foreach(c IN LISTS children)
  if(IS_DIRECTORY "${DIR}/${c}" AND NOT c IN_LIST known)
    file(GLOB_RECURSE sources "${DIR}/${c}/*.cpp" "${DIR}/${c}/*.h")
    if(sources)
      string(APPEND errors "folder ${c}/ stands in no layer\n")
    endif()
  endif()
endforeach()

set(count 0)
foreach(from IN LISTS known)
  file(GLOB_RECURSE sources "${DIR}/${from}/*.cpp" "${DIR}/${from}/*.h")
  foreach(src IN LISTS sources)
    get_filename_component(name "${src}" NAME)
    if(name MATCHES "${SEAMS}")
      continue()
    endif()
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH rel "${DIR}" "${src}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(${LIB}/)?([A-Za-z0-9_]+)/")
        continue()
      endif()
      set(to "${CMAKE_MATCH_2}")
      if(NOT DEFINED rank_${to} OR to STREQUAL from)
        continue()
      endif()
      math(EXPR count "${count} + 1")
      if(rank_${to} GREATER rank_${from})
        string(STRIP "${line}" line)
        string(APPEND errors "${rel}: ${from}/ includes ${to}/, a higher layer, outside a seam: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "${LIB}: include lines against the layers (${LAYERS}):\n${errors}")
endif()
message(STATUS "${LIB}: ${count} include lines between folders, none runs up a layer outside a seam")
