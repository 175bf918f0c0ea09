// OpenGL 1.1 for the 3D layer's portable files. On Windows <GL/gl.h> wants two macros from
// <windows.h>; giving them here keeps <windows.h> out of the portable files.
#pragma once

#if defined(_WIN32) && !(defined(WINGDIAPI) && defined(APIENTRY))
#define WINGDIAPI __declspec(dllimport)
#define APIENTRY __stdcall
#endif
#include <GL/gl.h>

// Anisotropic filtering (EXT_texture_filter_anisotropic), taken when the driver offers it.
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
