# Third-party libraries. Natively they come from Debian's -dev packages; for
# the Windows build the setup script builds them into PLAYER_DEPS_PREFIX,
# which the toolchain file adds to the search path.

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(OpenGL REQUIRED)
if(WIN32)
  # The static GLFW does not carry the system libraries it needs.
  set_property(TARGET glfw APPEND PROPERTY INTERFACE_LINK_LIBRARIES gdi32)
endif()

if(PLAYER_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
endif()
