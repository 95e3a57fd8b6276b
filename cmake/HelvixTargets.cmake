# Functions that build the project's deliverables, plug-ins, tests and benchmarks.
#
# Layout rules they rely on:
#  - a deliverable lives in one folder (libs/<name> or platform/<name>), one sub-folder per concern;
#    every *.cpp, *.h, *.ui and *.qrc below it belongs to the target;
#  - headers ending in "_p.h" are private to the deliverable, every other header is public;
#  - users include public headers through the deliverable's name, e.g. #include "hxformats/records/PLSection.h";
#    only targets that link a deliverable can see its headers;
#  - the export macro is <NAME>_EXPORT from "<name>_export.h".

include(GenerateExportHeader)

# Gives a target the include root "<name>/..." for the folder DIR, and nothing else of the source tree.
# SCOPE is PUBLIC for a built library, INTERFACE for a header-only one.
function(_hx_public_include_root target name dir scope)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${dir}" "${root}/${name}" SYMBOLIC)
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
endfunction()

function(_hx_collect_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.ui" "${dir}/*.qrc")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Qt's code generators keep a time stamp that does not notice sources or forms added to an existing
# build tree (a new Q_OBJECT header gets no moc file, a new form no header). When the list of a
# target's sources changes, the stamp goes and the generators run again.
function(_hx_refresh_autogen target)
  get_target_property(sources ${target} SOURCES)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

function(_hx_ui_search_paths target dir)
  file(GLOB_RECURSE uis CONFIGURE_DEPENDS "${dir}/*.ui")
  set(paths "")
  foreach(ui IN LISTS uis)
    get_filename_component(d "${ui}" DIRECTORY)
    list(APPEND paths "${d}")
  endforeach()
  list(REMOVE_DUPLICATES paths)
  if(paths)
    set_property(TARGET ${target} APPEND PROPERTY AUTOUIC_SEARCH_PATHS ${paths})
  endif()
endfunction()

# Every deliverable a link list names must exist: a misspelt or missing one stops the configure
# instead of leaving a library or test built without it.
function(_hx_existing_links out name)
  foreach(l IN LISTS ARGN)
    if(l MATCHES "^hx" AND NOT TARGET ${l})
      message(FATAL_ERROR "${name}: links ${l}, which is no deliverable of this tree")
    endif()
  endforeach()
  set(${out} ${ARGN} PARENT_SCOPE)
endfunction()

# hx_add_library(<name> [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# Builds the shared library <name> from the folder of the calling CMakeLists.txt.
function(hx_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  _hx_collect_sources(srcs "${dir}")
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    message(FATAL_ERROR "${name}: ${dir} holds no sources")
  endif()
  _hx_collect_sources(srcs "${dir}")
  add_library(${name} SHARED ${srcs})
  string(TOUPPER "${name}" upper)
  set(gen "${CMAKE_BINARY_DIR}/generated/${name}")
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_MACRO_NAME ${upper}_EXPORT
    EXPORT_FILE_NAME "${gen}/${name}_export.h")
  target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${gen}>" PRIVATE "${dir}")
  _hx_public_include_root(${name} ${name} "${dir}" PUBLIC)
  _hx_existing_links(public ${name} ${ARG_PUBLIC_LINKS})
  _hx_existing_links(private ${name} ${ARG_PRIVATE_LINKS})
  target_link_libraries(${name} PUBLIC ${public} PRIVATE ${private})
  _hx_ui_search_paths(${name} "${dir}")
  _hx_refresh_autogen(${name})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    HX_SOURCE_DIR "${dir}")
  if(HELVIX_BUILD_TESTS)
    hx_header_test(${name})
  endif()
endfunction()

# hx_add_header_library(<name> [LINKS ...])
# A header-only deliverable from the folder of the calling CMakeLists.txt: an INTERFACE target
# whose users include "<name>/<header>.h" and link what LINKS names.
function(hx_add_header_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  add_library(${name} INTERFACE)
  _hx_public_include_root(${name} ${name} "${dir}" INTERFACE)
  _hx_existing_links(links ${name} ${ARG_LINKS})
  target_link_libraries(${name} INTERFACE ${links})
  set_target_properties(${name} PROPERTIES HX_SOURCE_DIR "${dir}")
  if(HELVIX_BUILD_TESTS)
    hx_header_test(${name})
  endif()
endfunction()

# hx_add_plugin_library(<name> [LINKS ...])
# A static, position-independent library that several plug-ins and their tests link (not a
# deliverable of its own), from the folder of the calling CMakeLists.txt. Users include
# "<folder>/<file>.h"; the headers of its forms come with it.
function(hx_add_plugin_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(folder "${dir}" NAME)
  _hx_collect_sources(srcs "${dir}")
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON HX_SOURCE_DIR "${dir}")
  _hx_public_include_root(${name} ${folder} "${dir}" PUBLIC)
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include")
  _hx_existing_links(links ${name} ${ARG_LINKS})
  target_link_libraries(${name} PUBLIC ${links})
  _hx_ui_search_paths(${name} "${dir}")
  _hx_refresh_autogen(${name})
endfunction()

# hx_add_plugin(<name> [ROOT <stem>] [CORE_ONLY] [OUTPUT_NAME <file name>] [SUBFOLDER <folder>] [LINKS ...])
# Builds the Qt plug-in lib<name>.so from the folder of the calling CMakeLists.txt into plugins/
# (or plugins/<SUBFOLDER>, for plug-ins that another plug-in loads by itself).
# With ROOT, the files <stem>.cpp/<stem>.h hold the plug-in's root class and every other source goes
# into the static, position-independent library <name>_core, which the module links and which the
# plug-in's tests (tests/<name>) link too, so they reach the classes without loading the module.
# CORE_ONLY (with ROOT) builds only <name>_core while the root class is not written yet, so that
# no module without a plug-in object lands in plugins/.
# Every module built here joins the program's plug-in set, the global property
# HELVIX_PROGRAM_PLUGINS, which the program (app/) and the tests that load its plug-ins depend on.
function(hx_add_plugin name)
  cmake_parse_arguments(ARG "CORE_ONLY" "ROOT;OUTPUT_NAME;SUBFOLDER" "LINKS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  _hx_collect_sources(srcs "${dir}")
  _hx_existing_links(links ${name} ${ARG_LINKS})
  set(module_srcs ${srcs})
  if(ARG_ROOT)
    set(root_srcs ${srcs})
    list(FILTER root_srcs INCLUDE REGEX "/${ARG_ROOT}\\.(cpp|h)$")
    if(NOT root_srcs AND NOT ARG_CORE_ONLY)
      message(FATAL_ERROR "${name}: ROOT ${ARG_ROOT} names no source of ${dir}")
    endif()
    set(core_srcs ${srcs})
    list(FILTER core_srcs EXCLUDE REGEX "/${ARG_ROOT}\\.(cpp|h)$")
    add_library(${name}_core STATIC ${core_srcs})
    set_target_properties(${name}_core PROPERTIES POSITION_INDEPENDENT_CODE ON HX_SOURCE_DIR "${dir}")
    # The classes' headers may include their forms' generated headers: the module and the tests
    # find them in the core's autogen folder.
    target_include_directories(${name}_core PUBLIC "${dir}" "${CMAKE_CURRENT_BINARY_DIR}/${name}_core_autogen/include")
    target_link_libraries(${name}_core PUBLIC ${links})
    _hx_ui_search_paths(${name}_core "${dir}")
    _hx_refresh_autogen(${name}_core)
    if(ARG_CORE_ONLY)
      return()
    endif()
    set(module_srcs ${root_srcs})
    set(links ${name}_core)
  endif()
  add_library(${name} MODULE ${module_srcs})
  target_include_directories(${name} PRIVATE "${dir}")
  target_link_libraries(${name} PRIVATE ${links})
  _hx_ui_search_paths(${name} "${dir}")
  _hx_refresh_autogen(${name})
  set(out "${HELVIX_PLUGIN_OUTPUT_DIRECTORY}")
  if(ARG_SUBFOLDER)
    set(out "${out}/${ARG_SUBFOLDER}")
  endif()
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${out}"
    HX_SOURCE_DIR "${dir}")
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT_NAME}")
  endif()
  set_property(GLOBAL APPEND PROPERTY HELVIX_PROGRAM_PLUGINS ${name})
endfunction()

# hx_header_test(<library>)
# Compiles every public header of the library alone, so a missing include shows at once.
function(hx_header_test lib)
  get_target_property(dir ${lib} HX_SOURCE_DIR)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.h")
  list(FILTER headers EXCLUDE REGEX "_p\\.h$")
  if(NOT headers)
    return()
  endif()
  set(gen "${CMAKE_BINARY_DIR}/headertest/${lib}")
  set(units "")
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" id)
    set(unit "${gen}/${id}.cpp")
    set(content "#include \"${lib}/${h}\"\n")
    if(EXISTS "${unit}")
      file(READ "${unit}" old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL content)
      file(WRITE "${unit}" "${content}")
    endif()
    list(APPEND units "${unit}")
  endforeach()
  add_library(headertest_${lib} OBJECT ${units})
  set_target_properties(headertest_${lib} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(headertest_${lib} PRIVATE ${lib})
endfunction()

# hx_layer_test(<library> LAYERS <folders> <folders> ... [SEAMS <file> <file> ...])
# The test <library>_layers: the library's folders stand in layers, lowest first (each argument of
# LAYERS one layer, its folders separated by commas), and a folder includes only folders of its
# own layer or of lower ones, whatever the form of the include line. The sources named in SEAMS
# (paths below the library's folder: a lower folder's seam, which implements the few calls it asks
# of a higher layer) are exempt; each must exist. Every folder must stand in a layer.
function(hx_layer_test lib)
  cmake_parse_arguments(ARG "" "" "LAYERS;SEAMS" ${ARGN})
  get_target_property(dir ${lib} HX_SOURCE_DIR)
  list(JOIN ARG_LAYERS "|" layers)
  list(JOIN ARG_SEAMS "," seams)
  add_test(NAME ${lib}_layers
           COMMAND ${CMAKE_COMMAND} -DLIB=${lib} -DDIR=${dir} -DLAYERS=${layers} -DSEAMS=${seams}
                   -P "${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cmake")
  set_tests_properties(${lib}_layers PROPERTIES LABELS ${lib} TIMEOUT 60)
endfunction()

# hx_add_test(<name> [GUI|GL] [LINKS ...] [SOURCES_DIR dir] [SOURCES ...])
# One test executable test_<name> from every *.cpp of the folder (not its sub-folders).
# GUI tests get a QApplication on the offscreen platform, GL tests one on an X server of their own (started
# for each test program); the others a QCoreApplication.
# SOURCES adds files kept elsewhere (a suite's main and helpers that its GL suite shares); their
# folders are searched for includes too.
function(hx_add_test name)
  cmake_parse_arguments(ARG "GUI;GL" "SOURCES_DIR" "LINKS;SOURCES" ${ARGN})
  if(ARG_SOURCES_DIR)
    set(dir "${ARG_SOURCES_DIR}")
  else()
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  set(exe test_${name})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    message(FATAL_ERROR "${exe}: ${dir} holds no tests")
  endif()
  _hx_existing_links(links ${exe} ${ARG_LINKS})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
  add_executable(${exe} ${srcs} ${ARG_SOURCES})
  _hx_refresh_autogen(${exe})
  if(ARG_GL)
    target_link_libraries(${exe} PRIVATE hxtest_gl)
    # Each test of windows gets an X server of its own (see scripts/with-display), so tests that
    # run side by side cannot take each other's keyboard focus.
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/with-display")
  elseif(ARG_GUI)
    target_link_libraries(${exe} PRIVATE hxtest_gui)
  else()
    target_link_libraries(${exe} PRIVATE hxtest_core)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} GTest::gmock GTest::gtest)
  target_include_directories(${exe} PRIVATE "${dir}")
  foreach(extra IN LISTS ARG_SOURCES)
    get_filename_component(extra_dir "${extra}" DIRECTORY)
    target_include_directories(${exe} PRIVATE "${extra_dir}")
  endforeach()
  target_compile_definitions(${exe} PRIVATE HX_TEST_SOURCE_DIR="${dir}")
  # The program's content folder (share/Helvix with the packed data library), which tests install
  # into their own support root through hxtest::installProgramData().
  if(TARGET opticaldata)
    add_dependencies(${exe} opticaldata)
  endif()
  # The sanitizer options, the locale and the Qt platform are set by the common test main, so a
  # test binary run by hand behaves as under ctest. One label per executable: its name (GL suites
  # are named <deliverable>_gl, so "-L gl" selects them).
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} TIMEOUT 600)
endfunction()

# hx_add_benchmark(<name> [LINKS ...])
# One benchmark executable bench_<name> from every *.cpp of the folder.
function(hx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(bench_${name} ${srcs})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE "${CMAKE_SOURCE_DIR}/bench/common")
endfunction()

# hx_add_fuzzer(<name> [LINKS ...])
# One libFuzzer executable fuzz_<name> from every *.cpp of the folder.
function(hx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(fuzz_${name} ${srcs})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINKS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in the order given first,
# then the rest alphabetically.
function(hx_add_subfolders)
  set(ordered ${ARGN})
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(c IN LISTS children)
    if(NOT c IN_LIST ordered)
      list(APPEND ordered ${c})
    endif()
  endforeach()
  foreach(c IN LISTS ordered)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${c}/CMakeLists.txt")
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
