/*
 * Fills the table in the order of VESKEL_GL_FUNCTIONS, casting each resolved address to its
 * field's type, and returns at the first null, so that entry and those after it keep their
 * previous values.
 */
#include "veskel/internal/graphicsdriver/opengl/functions.h"

namespace veskel::graphicsdriver::opengl {

base::Result<> LoadFunctions(Functions& gl, ProcResolver resolve) {
#define VESKEL_GL_LOAD(result, name, params)                               \
  {                                                                        \
    ProcAddress p = resolve("gl" #name);                                   \
    if (p == nullptr) return base::Fail("opengl: gl" #name " is missing"); \
    gl.name = reinterpret_cast<decltype(gl.name)>(p);                      \
  }
  VESKEL_GL_FUNCTIONS(VESKEL_GL_LOAD)
#undef VESKEL_GL_LOAD
  return {};
}

}  // namespace veskel::graphicsdriver::opengl
