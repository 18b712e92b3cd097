# Third-party libraries. Natively they come from Debian's -dev packages; for
# the Windows build the setup script builds them into PLAYER_DEPS_PREFIX,
# which the toolchain file adds to the search path.

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(OpenGL REQUIRED)
if(WIN32)
  # libpng is built static for Windows; its zlib must be the static one too.
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# libcurl: Debian's natively; for Windows the setup script's static build
# (its package configuration names the system libraries it needs).
find_package(CURL REQUIRED)
if(WIN32)
  # The static GLFW does not carry the system libraries it needs.
  set_property(TARGET glfw APPEND PROPERTY INTERFACE_LINK_LIBRARIES gdi32)
endif()

# Header-only libraries from Debian (nlohmann-json, Boost.Multiprecision):
# natively in /usr/include. The Windows build must not search the host's
# /usr/include, so the setup script links each library's folder alone into
# a folder of its own beside the Windows libraries.
function(player_host_headers target folder)
  add_library(${target} INTERFACE)
  if(WIN32)
    target_include_directories(${target} SYSTEM INTERFACE "${PLAYER_DEPS_PREFIX}/../${folder}")
  endif()
endfunction()
player_host_headers(player_nlohmann_json nlohmann-include)
player_host_headers(player_boost boost-include)

if(PLAYER_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
endif()

# Where msgpack-cxx (libmsgpack-cxx-dev, header-only) is installed, links it
# into the benchmark `target` that compares with it and defines `definition`
# there; nothing else links it.
function(player_bench_msgpack_cxx target definition)
  if(NOT TARGET ${target})
    return()
  endif()
  find_package(msgpack CONFIG QUIET)
  if(TARGET msgpackc-cxx)
    target_link_libraries(${target} PRIVATE msgpackc-cxx)
    target_compile_definitions(${target} PRIVATE ${definition})
  endif()
endfunction()

# Whether Debian's python3-msgpack is there to check against (not in the
# Windows and fuzz builds).
function(player_python_msgpack_found out)
  set(${out} FALSE PARENT_SCOPE)
  if(WIN32 OR PLAYER_FUZZ OR NOT EXISTS /usr/bin/python3)
    return()
  endif()
  execute_process(COMMAND /usr/bin/python3 -c "import msgpack" RESULT_VARIABLE python_msgpack_missing
                  OUTPUT_QUIET ERROR_QUIET)
  if(python_msgpack_missing EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Where python3-msgpack is installed, adds the test `name` that runs
# `script check testdata` in the calling folder: the committed files must
# still agree with what the script packs.
function(player_python_msgpack_check name script)
  player_python_msgpack_found(found)
  if(found)
    add_test(NAME ${name}
             COMMAND /usr/bin/python3 ${script} check testdata
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# The same for a package's saved forms (testdata/saved_forms.py), through
# the one driver of those checks (scripts/msgpack_forms.py).
function(player_saved_forms_check name)
  player_python_msgpack_found(found)
  if(found)
    add_test(NAME ${name}
             COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/msgpack_forms.py check testdata
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
