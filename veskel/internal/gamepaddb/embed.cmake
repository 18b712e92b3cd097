# Writes a C++ source that holds a file's bytes as
#   namespace gamepaddb { extern const char kDatabaseText[]; extern const size_t kDatabaseSize; }
# Run as: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the initialiser into lines of 32 bytes.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by embed.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "namespace veskel::gamepaddb {\n"
  "extern const char kDatabaseText[];\n"
  "extern const size_t kDatabaseSize;\n"
  "const char kDatabaseText[] = {\n${bytes}0};\n"
  "const size_t kDatabaseSize = ${size};\n"
  "}  // namespace veskel::gamepaddb\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
