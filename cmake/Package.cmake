# player_package() declares the package of the folder it is called from:
# one static library, one GoogleTest binary registered with CTest, and
# optionally benchmark programs and fuzz targets.
#
#   player_package(
#     SOURCES  a.cpp b.cpp         portable sources
#     LINUX    x_linux.cpp         sources of the Linux build only
#     WINDOWS  x_windows.cpp       sources of the Windows build only
#     DEPS     base ...     packages and libraries it links
#     TESTS    a_test.cpp          test sources (one binary per package)
#     TEST_DEPS ...                extra libraries of the test binary
#     TEST_SUPPORT a_testing.cpp   helpers shared by tests: the library
#                                  <target>_testing, linked by this package's
#                                  tests; others name it in TEST_DEPS
#     LABELS   gl                  CTest labels ("gl": needs a display)
#     BENCHMARKS a_bench.cpp       one Google Benchmark program each (native)
#     FUZZ     a_fuzz.cpp          one libFuzzer target each (cmake/Fuzz.cmake)
#     FUZZ_SOURCES a.cpp           the part of the package that its fuzz
#     FUZZ_DEPS base ...           targets reach, in the fuzz build the
#                                  library <target>_fuzzpart: these sources
#                                  alone, linking these (a dep's own part
#                                  where it has one), where the fuzzed code
#                                  (of this package's targets or of a
#                                  package whose fuzzed code uses it) needs
#                                  less than the whole library, such as no
#                                  engine; default: the whole library
#     FUZZ_WHOLE a_fuzz.cpp        fuzz targets that link the whole library
#                                  all the same (a target that plays the
#                                  whole game)
#     NATIVE_ONLY                  the package is not part of the Windows build
#     WINDOWS_ONLY                 the package is only part of the Windows build
#   )
#
# Every package also gets <target>_headers, outside the default build: one
# generated file per header that includes it alone, so a header that misses
# an include fails to compile; and one file of the whole build (all_headers)
# includes every package's headers together, so a header that clashes with
# another fails. The target check_headers builds them all. A header with a
# source file of its own among the sources this build compiles (a.h beside
# a.cpp) gets no file of its own: a.cpp includes it first
# (scripts/check-own-header checks that), so the build already compiles it
# alone. That holds for the test support libraries; the package's library
# compiles in unity batches (PLAYER_UNITY_LIBS), where a.h follows the
# batch's earlier files, so its headers get a file of their own, but for
# those of each batch's first file.
#
# The target's name is the folder's path without "internal/" with "/" as "_":
# veskel/internal/clock -> veskel_clock, internal/data -> data.

# Warnings are errors where PLAYER_WERROR is on (the root CMakeLists.txt):
# the test command and the presets turn it on, so a change that warns does
# not go in; a user's build with another compiler or build type only warns.
set(PLAYER_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(PLAYER_WERROR)
  list(APPEND PLAYER_WARNINGS -Werror)
endif()

# The display's keyboard focus, as CTest locks. A test that types into a
# window of its own, or reads the whole screen, holds every slot
# (player_display_lock(test ALL)); a test that shows windows but needs
# neither the focus nor the screen holds one slot (player_display_lock(test
# SLOT n)), so that several of those run beside each other but none beside
# a test of the first kind, whose focus a new window would take.
set(PLAYER_DISPLAY_SLOTS display_keyboard_focus display_keyboard_focus_1 display_keyboard_focus_2)

function(player_display_lock test how)
  if(how STREQUAL "ALL")
    set(locks ${PLAYER_DISPLAY_SLOTS})
  elseif(how STREQUAL "SLOT")
    list(LENGTH PLAYER_DISPLAY_SLOTS count)
    math(EXPR index "${ARGV2} % ${count}")
    list(GET PLAYER_DISPLAY_SLOTS ${index} locks)
  else()
    message(FATAL_ERROR "player_display_lock: ALL or SLOT n, not ${how}")
  endif()
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
endfunction()

# The system's audio output, as a CTest lock: the recording checks of the
# audio package read the PulseAudio sink's monitor, so every test whose
# program may play into that sink (the player and its probes play the
# game's music and sounds) holds it.
function(player_audio_output_lock test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK system_audio_output)
endfunction()

function(player_target_name dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "internal/" "" rel "${rel}")
  string(REPLACE "/" "_" rel "${rel}")
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# A target name as target_link_libraries takes it: the names of its
# keywords (the package internal/debug is the target "debug") go in a
# generator expression, which the keyword parsing leaves alone and which
# still names the target.
function(player_link_items out)
  set(items)
  foreach(item ${ARGN})
    if(item MATCHES "^(debug|optimized|general)$")
      set(item "$<1:${item}>")
    endif()
    list(APPEND items "${item}")
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

function(player_common_options target)
  target_compile_options(${target} PRIVATE ${PLAYER_WARNINGS} -ffp-contract=off)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Test programs compile at PLAYER_TEST_COMPILE_OPTIONS (root CMakeLists.txt)
# with one precompiled GoogleTest header a build (player_test_pch): parsing
# gtest.h took about a second of each test program's unity batch, and
# loading its precompiled form (88 MB, made in 4 s) costs a fifth of that,
# most of it in the kernel. A header of more (gmock, the common standard
# headers) gained nothing more: two test files use gmock.
#
# The Windows build's test programs are linked without debug information:
# GNU ld spent about half of each such link copying it. Their stacks still
# name the module and the offset; a Debug build keeps it for addr2line.
function(player_test_options target)
  target_compile_options(${target} PRIVATE ${PLAYER_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM player_test_pch)
  if(WIN32)
    target_link_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wl,--strip-debug>)
  endif()
  if(PLAYER_UNITY_TESTS GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PLAYER_UNITY_TESTS})
  endif()
endfunction()

# The precompiled header that every test program of the build reuses: it
# is compiled with the test programs' options, which the compiler checks
# at each use (-Winvalid-pch, an error under -Werror). The test support
# libraries do without it: their sources compile their own headers first,
# which stands for the header check of those headers (player_header_check).
function(player_test_pch)
  set(source ${CMAKE_BINARY_DIR}/test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own object.\n")
  add_library(player_test_pch OBJECT ${source})
  player_common_options(player_test_pch)
  target_compile_options(player_test_pch PRIVATE ${PLAYER_TEST_COMPILE_OPTIONS})
  target_link_libraries(player_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(player_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

function(player_package)
  cmake_parse_arguments(P "NATIVE_ONLY;WINDOWS_ONLY"
    "" "SOURCES;LINUX;WINDOWS;DEPS;TESTS;TEST_DEPS;TEST_SUPPORT;LABELS;BENCHMARKS;FUZZ;FUZZ_SOURCES;FUZZ_DEPS;FUZZ_WHOLE"
    ${ARGN})
  if(P_NATIVE_ONLY AND WIN32)
    return()
  endif()
  if(P_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  player_target_name(${CMAKE_CURRENT_SOURCE_DIR} name)
  player_link_items(link ${name})
  player_link_items(P_DEPS ${P_DEPS})
  player_link_items(P_TEST_DEPS ${P_TEST_DEPS})
  player_link_items(P_FUZZ_DEPS ${P_FUZZ_DEPS})

  set(sources ${P_SOURCES})
  if(WIN32)
    list(APPEND sources ${P_WINDOWS})
  else()
    list(APPEND sources ${P_LINUX})
  endif()
  # The fuzz build compiles only what its fuzz targets reach: the part they
  # need, linking the parts of the packages it uses where those have one.
  if(PLAYER_FUZZ AND P_FUZZ_SOURCES)
    add_library(${name}_fuzzpart STATIC ${P_FUZZ_SOURCES})
    player_common_options(${name}_fuzzpart)
    foreach(dep ${P_FUZZ_DEPS})
      target_link_libraries(${name}_fuzzpart PUBLIC "$<IF:$<TARGET_EXISTS:${dep}_fuzzpart>,${dep}_fuzzpart,${dep}>")
    endforeach()
  endif()

  if(sources)
    add_library(${name} STATIC ${sources})
    player_common_options(${name})
    if(PLAYER_UNITY_LIBS GREATER 0)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PLAYER_UNITY_LIBS})
    endif()
    target_link_libraries(${name} PUBLIC ${P_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${P_DEPS})
  endif()

  set(test_support)
  if(P_TEST_SUPPORT AND NOT PLAYER_FUZZ)
    add_library(${name}_testing STATIC ${P_TEST_SUPPORT})
    player_common_options(${name}_testing)
    target_link_libraries(${name}_testing PUBLIC ${link} GTest::gtest)
    set(test_support ${name}_testing)
  endif()

  if(P_TESTS AND NOT PLAYER_FUZZ)
    add_executable(${name}_test ${P_TESTS})
    player_common_options(${name}_test)
    player_test_options(${name}_test)
    target_link_libraries(${name}_test PRIVATE ${link} ${test_support} ${P_TEST_DEPS} GTest::gtest GTest::gmock
                          GTest::gtest_main)
    if(WIN32)
      target_link_options(${name}_test PRIVATE -static)
    endif()
    add_test(NAME ${name} COMMAND ${name}_test)
    set_tests_properties(${name} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      ENVIRONMENT "PLAYER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(P_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${P_LABELS}")
    endif()
  endif()

  if(NOT PLAYER_FUZZ)
    # In a unity batch a source file's own header follows the batch's earlier
    # files, so it no longer compiles alone: the check then takes it. The
    # first file of each batch still includes its own header first.
    set(compiled)
    if(NOT PLAYER_UNITY_LIBS GREATER 0)
      set(compiled ${sources})
    else()
      player_unity_batch_heads(compiled ${sources})
    endif()
    if(test_support)
      list(APPEND compiled ${P_TEST_SUPPORT})
    endif()
    player_header_check(${name} "${compiled}" ${test_support} ${P_TEST_DEPS})
  endif()

  if(P_BENCHMARKS AND PLAYER_BENCHMARKS AND NOT WIN32 AND NOT PLAYER_FUZZ)
    foreach(bench ${P_BENCHMARKS})
      get_filename_component(stem ${bench} NAME_WE)
      add_executable(${name}_${stem} ${bench})
      player_common_options(${name}_${stem})
      target_link_libraries(${name}_${stem} PRIVATE ${link} benchmark::benchmark)
    endforeach()
  endif()

  foreach(fuzz ${P_FUZZ})
    set(linked ${name})
    if(TARGET ${name}_fuzzpart AND NOT fuzz IN_LIST P_FUZZ_WHOLE)
      set(linked ${name}_fuzzpart)
    endif()
    player_fuzz_target(${name} ${fuzz} ${linked})
  endforeach()
  foreach(fuzz ${P_FUZZ_WHOLE})
    if(NOT fuzz IN_LIST P_FUZZ)
      player_fuzz_target(${name} ${fuzz} ${name})
    endif()
  endforeach()
endfunction()

# The sources that open a unity batch of PLAYER_UNITY_LIBS files: CMake
# fills the batches in the order of the target's sources.
function(player_unity_batch_heads out)
  set(heads)
  set(index 0)
  foreach(source ${ARGN})
    if(source MATCHES "\\.cpp$")
      math(EXPR place "${index} % ${PLAYER_UNITY_LIBS}")
      if(place EQUAL 0)
        list(APPEND heads ${source})
      endif()
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out} ${heads} PARENT_SCOPE)
endfunction()

# The headers of the package in the current folder: its own and those of
# subfolders that are no package of their own. Headers of the other
# platform's build are left out.
function(player_package_headers out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(headers)
  foreach(header ${all})
    get_filename_component(dir ${header} DIRECTORY)
    set(inner FALSE)
    while(dir)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        set(inner TRUE)
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(inner OR (WIN32 AND header MATCHES "_linux\\.h$") OR (NOT WIN32 AND header MATCHES "_windows\\.h$"))
      continue()
    endif()
    list(APPEND headers ${header})
  endforeach()
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# compiled: the package's sources this build compiles (relative to the
# package's folder or absolute); the other arguments are what the check
# links besides the package. The package's headers also go into the build's
# all_headers file (player_all_headers_check).
function(player_header_check name compiled)
  player_package_headers(headers)
  if(NOT headers)
    return()
  endif()
  set(own_sources)
  foreach(source ${compiled})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND own_sources ${source})
  endforeach()
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/header_check)
  set(sources)
  foreach(header ${headers})
    set_property(GLOBAL APPEND PROPERTY PLAYER_ALL_HEADERS "${prefix}/${header}")
    string(REGEX REPLACE "\\.h$" ".cpp" own ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(own IN_LIST own_sources)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER ${header} stem)
    file(CONFIGURE OUTPUT ${dir}/${stem}.cpp CONTENT "#include \"${prefix}/${header}\"\n")
    list(APPEND sources ${dir}/${stem}.cpp)
  endforeach()
  player_link_items(link ${name})
  set_property(GLOBAL APPEND PROPERTY PLAYER_ALL_HEADERS_LIBS ${link} ${ARGN})
  if(NOT sources)
    return()
  endif()
  add_library(${name}_headers OBJECT EXCLUDE_FROM_ALL ${sources})
  player_header_check_target(${name}_headers ${link} ${ARGN})
endfunction()

# Compiles the header check's object library `target` against `libs`, as
# part of check_headers.
function(player_header_check_target target)
  player_common_options(${target})
  # Only the compiling matters: no optimising, no debug information.
  target_compile_options(${target} PRIVATE -O0 -g0)
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  if(NOT TARGET check_headers)
    add_custom_target(check_headers)
  endif()
  add_dependencies(check_headers ${target})
endfunction()

# The build's all_headers file: every header of every package in one file,
# so that two headers which clash fail to compile, whichever packages they
# belong to. One compiler run rather than one a package: each run spends
# most of its time on the standard library's headers.
function(player_all_headers_check)
  get_property(headers GLOBAL PROPERTY PLAYER_ALL_HEADERS)
  get_property(libs GLOBAL PROPERTY PLAYER_ALL_HEADERS_LIBS)
  list(LENGTH headers count)
  if(count LESS 2)
    return()
  endif()
  list(REMOVE_DUPLICATES libs)
  set(content "")
  foreach(header ${headers})
    string(APPEND content "#include \"${header}\"\n")
  endforeach()
  set(source ${CMAKE_BINARY_DIR}/header_check/all_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
  add_library(all_headers OBJECT EXCLUDE_FROM_ALL ${source})
  player_header_check_target(all_headers ${libs})
endfunction()

# Adds every package folder below the given roots, in a stable order.
function(player_add_packages)
  foreach(root ${ARGN})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${root})
      file(GLOB_RECURSE lists RELATIVE ${PROJECT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
      list(SORT lists)
      foreach(list ${lists})
        get_filename_component(dir ${list} DIRECTORY)
        add_subdirectory(${dir})
      endforeach()
    endif()
  endforeach()
  if(NOT PLAYER_FUZZ)
    player_all_headers_check()
  endif()
endfunction()
