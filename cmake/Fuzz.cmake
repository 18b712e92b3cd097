# Fuzz targets: each FUZZ source of a package (player_package) defines
# LLVMFuzzerTestOneInput over the package's library.
#
# In the fuzz configuration (preset "fuzz") each one is a libFuzzer program
# `<package>_<stem>`; the target `fuzzers` builds them all, and
# fuzz_targets.txt in the build folder lists them, one a line:
#   name<TAB>program<TAB>seed folder
# scripts/test and scripts/fuzz run what that list holds, so a new target
# joins the fuzz pass by being declared. The seed folder is the package's
# testdata/fuzz: its seeds and every input that once made a target fail.
#
# Every other native build links the same source with a replay driver
# (tools/fuzzreplay) into `<package>_<stem>_replay`, a CTest test that feeds
# it every file of that folder, so a fault found once stays fixed. A target
# without seeds there fails its replay test.

if(PLAYER_FUZZ)
  add_custom_target(fuzzers)
elseif(NOT WIN32)
  add_library(fuzz_replay STATIC ${PROJECT_SOURCE_DIR}/tools/fuzzreplay/replay.cpp)
  player_common_options(fuzz_replay)
endif()

# `library` is the package's library the target links (its fuzz part, or
# the whole library).
function(player_fuzz_target package source library)
  get_filename_component(stem ${source} NAME_WE)
  set(target ${package}_${stem})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/testdata/fuzz)
  if(PLAYER_FUZZ)
    add_executable(${target} ${source})
    player_common_options(${target})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${library})
    add_dependencies(fuzzers ${target})
    set_property(GLOBAL APPEND PROPERTY PLAYER_FUZZ_LIST "${target}\t$<TARGET_FILE:${target}>\t${seeds}")
  elseif(NOT WIN32)
    add_executable(${target}_replay ${source})
    player_common_options(${target}_replay)
    target_compile_options(${target}_replay PRIVATE ${PLAYER_TEST_COMPILE_OPTIONS})
    target_link_libraries(${target}_replay PRIVATE ${package} fuzz_replay)
    add_test(NAME ${target}_replay COMMAND ${target}_replay ${seeds})
  endif()
endfunction()

# Writes fuzz_targets.txt; called once every package is declared.
function(player_write_fuzz_list)
  if(PLAYER_FUZZ)
    get_property(entries GLOBAL PROPERTY PLAYER_FUZZ_LIST)
    list(JOIN entries "\n" content)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${content}\n")
  endif()
endfunction()
