// OpenGL 1.1 for the 3D layer's portable files. On Windows <GL/gl.h> wants two macros from
// <windows.h>; giving them here keeps <windows.h> out of the portable files.
#pragma once

#if defined(_WIN32) && !(defined(WINGDIAPI) && defined(APIENTRY))
#define WINGDIAPI __declspec(dllimport)
#define APIENTRY __stdcall
#endif
#include <GL/gl.h>

#include <cstring>

namespace kordava {
// True when the current context's driver lists the extension `name`.
inline bool HasGlExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length)
    if ((p == all || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  return false;
}
}  // namespace kordava

// Anisotropic filtering (EXT_texture_filter_anisotropic), taken when the driver offers it.
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

// Buffer objects (OpenGL 1.5, earlier ARB_vertex_buffer_object), fetched from the context where
// the driver has them.
#include <cstddef>
#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#define GL_ELEMENT_ARRAY_BUFFER 0x8893
#define GL_STATIC_DRAW 0x88E4
#endif
namespace kordava::gl {
using SizeIptr = std::ptrdiff_t;
using GenBuffers = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteBuffers = void(APIENTRY*)(GLsizei, const GLuint*);
using BindBuffer = void(APIENTRY*)(GLenum, GLuint);
using BufferData = void(APIENTRY*)(GLenum, SizeIptr, const void*, GLenum);
using BufferSubData = void(APIENTRY*)(GLenum, SizeIptr, SizeIptr, const void*);
}  // namespace kordava::gl
