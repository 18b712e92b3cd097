// The OpenGL entry points the driver calls, as one table of function
// pointers resolved by name once per context through the resolver the
// window layer supplies. Every GL call of the driver goes through this
// table, so a test can put counting functions in front of it. The GL types
// and constants come from the GL and Khronos extension headers; the driver
// links no GL library, so it cannot call a GL function but through the
// table.
//
//   Functions gl;
//   if (auto r = LoadFunctions(gl, platform::Window::ProcAddress); !r) return r;
//   gl.BindTexture(GL_TEXTURE_2D, texture);
#pragma once

// The Windows GL header needs the calling convention and the import
// attribute of windows.h; they are defined here for this header only.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define VESKEL_GL_APIENTRY_DEFINED
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#define VESKEL_GL_WINGDIAPI_DEFINED
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include "base/error.h"

namespace veskel::graphicsdriver::opengl {

// X(result type, name without the "gl" prefix, parameter list), in
// alphabetical order of the GL names. Framebuffer objects come from the EXT
// framebuffer-object extension, which every OpenGL 2.1 driver offers.
#define VESKEL_GL_FUNCTIONS(X)                                                                                      \
  X(void, ActiveTexture, (GLenum texture))                                                                          \
  X(void, AttachShader, (GLuint program, GLuint shader))                                                            \
  X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name))                                   \
  X(void, BindBuffer, (GLenum target, GLuint buffer))                                                               \
  X(void, BindFramebufferEXT, (GLenum target, GLuint framebuffer))                                                  \
  X(void, BindRenderbufferEXT, (GLenum target, GLuint renderbuffer))                                                \
  X(void, BindTexture, (GLenum target, GLuint texture))                                                             \
  X(void, BlendFunc, (GLenum sfactor, GLenum dfactor))                                                              \
  X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                             \
  X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                       \
  X(GLenum, CheckFramebufferStatusEXT, (GLenum target))                                                             \
  X(void, Clear, (GLbitfield mask))                                                                                 \
  X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                   \
  X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                             \
  X(void, CompileShader, (GLuint shader))                                                                           \
  X(GLuint, CreateProgram, ())                                                                                      \
  X(GLuint, CreateShader, (GLenum type))                                                                            \
  X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                                        \
  X(void, DeleteFramebuffersEXT, (GLsizei n, const GLuint* framebuffers))                                           \
  X(void, DeleteProgram, (GLuint program))                                                                          \
  X(void, DeleteRenderbuffersEXT, (GLsizei n, const GLuint* renderbuffers))                                         \
  X(void, DeleteShader, (GLuint shader))                                                                            \
  X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                                      \
  X(void, Disable, (GLenum cap))                                                                                    \
  X(void, DisableVertexAttribArray, (GLuint index))                                                                 \
  X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                             \
  X(void, Enable, (GLenum cap))                                                                                     \
  X(void, EnableVertexAttribArray, (GLuint index))                                                                  \
  X(void, Flush, ())                                                                                                \
  X(void, FramebufferRenderbufferEXT,                                                                               \
    (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                             \
  X(void, FramebufferTexture2DEXT,                                                                                  \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                              \
  X(void, GenBuffers, (GLsizei n, GLuint * buffers))                                                                \
  X(void, GenFramebuffersEXT, (GLsizei n, GLuint * framebuffers))                                                   \
  X(void, GenRenderbuffersEXT, (GLsizei n, GLuint * renderbuffers))                                                 \
  X(void, GenTextures, (GLsizei n, GLuint * textures))                                                              \
  X(GLenum, GetError, ())                                                                                           \
  X(void, GetIntegerv, (GLenum pname, GLint * data))                                                                \
  X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                 \
  X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params))                                             \
  X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                   \
  X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params))                                               \
  X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                                                \
  X(GLboolean, IsFramebufferEXT, (GLuint framebuffer))                                                              \
  X(GLboolean, IsProgram, (GLuint program))                                                                         \
  X(GLboolean, IsRenderbufferEXT, (GLuint renderbuffer))                                                            \
  X(GLboolean, IsTexture, (GLuint texture))                                                                         \
  X(void, LinkProgram, (GLuint program))                                                                            \
  X(void, PixelStorei, (GLenum pname, GLint param))                                                                 \
  X(void, ReadPixels,                                                                                               \
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))                    \
  X(void, RenderbufferStorageEXT, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))            \
  X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                               \
  X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))           \
  X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask))                                                       \
  X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                                     \
  X(void, TexImage2D,                                                                                               \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, \
     GLenum type, const void* pixels))                                                                              \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                                                \
  X(void, TexSubImage2D,                                                                                            \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,       \
     GLenum type, const void* pixels))                                                                              \
  X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value))                                        \
  X(void, Uniform1i, (GLint location, GLint v0))                                                                    \
  X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat* value))                                        \
  X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value))                                        \
  X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value))                                        \
  X(void, UniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))             \
  X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))             \
  X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))             \
  X(void, UseProgram, (GLuint program))                                                                             \
  X(void, VertexAttribPointer,                                                                                      \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))             \
  X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

struct Functions {
#define VESKEL_GL_FIELD(result, name, params) result(APIENTRY* name) params = nullptr;
  VESKEL_GL_FUNCTIONS(VESKEL_GL_FIELD)
#undef VESKEL_GL_FIELD
};

// What the resolver returns: any function, to be cast to its own type.
using ProcAddress = void (*)();
// Looks an entry point up by its GL name; null when it is missing. Needs
// the context current on the calling thread.
using ProcResolver = ProcAddress (*)(const char* name);

#ifdef VESKEL_GL_APIENTRY_DEFINED
#undef APIENTRY
#undef VESKEL_GL_APIENTRY_DEFINED
#endif
#ifdef VESKEL_GL_WINGDIAPI_DEFINED
#undef WINGDIAPI
#undef VESKEL_GL_WINGDIAPI_DEFINED
#endif

// Fills every entry of `gl` through `resolve`. A missing function fails
// with an error naming it, and `gl` is then left partly filled.
base::Result<> LoadFunctions(Functions& gl, ProcResolver resolve);

}  // namespace veskel::graphicsdriver::opengl
