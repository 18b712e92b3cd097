// The GLSL of the built-in programs: one vertex shader shared by all, and
// one fragment shader per colour-matrix use, filter and address mode, made
// from a template by define lines. Both are written for GLSL 1.10 (OpenGL
// 2.1, no #version line) and also read as GLSL ES 1.00. The programs that
// draw a run of draws with their own source regions each take the region
// from a fourth vertex input, A3, instead of the uniform source_region.
#pragma once

#include <string>
#include <string_view>

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver::opengl {

// Maps destination pixels through viewport_size to clip space, passes the
// source position on and premultiplies the vertex colour.
const std::string& vertexShaderStr(bool regionPerVertex = false);

// The fragment shader of one built-in program; fatal for an invalid filter
// or address. `identityColorScale`: every vertex's colour scale is
// (1, 1, 1, 1), so the program leaves out its multiply (x * 1 is x: the
// same bytes, and one interpolated input less per pixel).
std::string fragmentShaderStr(bool useColorM, Filter filter, Address address, bool regionPerVertex = false,
                              bool identityColorScale = false);

// Stops the program when a word that some GLSL version reserves is used as
// an identifier outside a "//" comment.
void checkGLSL(std::string_view source);

}  // namespace veskel::graphicsdriver::opengl
