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
#     LABELS   gl                  CTest labels ("gl": needs a display)
#     BENCHMARKS a_bench.cpp       one Google Benchmark program each (native)
#     FUZZ     a_fuzz.cpp          one libFuzzer target each (cmake/Fuzz.cmake)
#     NATIVE_ONLY                  the package is not part of the Windows build
#     WINDOWS_ONLY                 the package is only part of the Windows build
#   )
#
# The target's name is the folder's path without "internal/" with "/" as "_":
# veskel/internal/clock -> veskel_clock, internal/data -> data.

set(PLAYER_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

function(player_target_name dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "internal/" "" rel "${rel}")
  string(REPLACE "/" "_" rel "${rel}")
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

function(player_common_options target)
  target_compile_options(${target} PRIVATE ${PLAYER_WARNINGS} -ffp-contract=off)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Test programs compile at PLAYER_TEST_COMPILE_OPTIONS (root CMakeLists.txt),
# with the precompiled header of player_test_pch where that target exists.
function(player_test_options target)
  target_compile_options(${target} PRIVATE ${PLAYER_TEST_COMPILE_OPTIONS})
  if(TARGET player_test_pch)
    target_precompile_headers(${target} REUSE_FROM player_test_pch)
  endif()
endfunction()

function(player_package)
  cmake_parse_arguments(P "NATIVE_ONLY;WINDOWS_ONLY"
    "" "SOURCES;LINUX;WINDOWS;DEPS;TESTS;TEST_DEPS;LABELS;BENCHMARKS;FUZZ" ${ARGN})
  if(P_NATIVE_ONLY AND WIN32)
    return()
  endif()
  if(P_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  player_target_name(${CMAKE_CURRENT_SOURCE_DIR} name)

  set(sources ${P_SOURCES})
  if(WIN32)
    list(APPEND sources ${P_WINDOWS})
  else()
    list(APPEND sources ${P_LINUX})
  endif()

  if(sources)
    add_library(${name} STATIC ${sources})
    player_common_options(${name})
    target_link_libraries(${name} PUBLIC ${P_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${P_DEPS})
  endif()

  if(P_TESTS AND NOT PLAYER_FUZZ)
    add_executable(${name}_test ${P_TESTS})
    player_common_options(${name}_test)
    player_test_options(${name}_test)
    target_link_libraries(${name}_test PRIVATE ${name} ${P_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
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

  if(P_BENCHMARKS AND PLAYER_BENCHMARKS AND NOT WIN32 AND NOT PLAYER_FUZZ)
    foreach(bench ${P_BENCHMARKS})
      get_filename_component(stem ${bench} NAME_WE)
      add_executable(${name}_${stem} ${bench})
      player_common_options(${name}_${stem})
      target_link_libraries(${name}_${stem} PRIVATE ${name} benchmark::benchmark)
    endforeach()
  endif()

  foreach(fuzz ${P_FUZZ})
    player_fuzz_target(${name} ${fuzz})
  endforeach()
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
endfunction()
