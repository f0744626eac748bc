// The OpenGL 3.3 core entry points the renderer uses, fetched from the context at start-up
// (through SDL) rather than linked, so one binary runs on any driver. Only render/gl code
// includes this.
#pragma once

#include <GL/glcorearb.h>

namespace engine::gl {

// The single list of entry points, written as an X macro: the argument X is itself a macro taking
// a pointer type and a name, and it is applied to one row after another. GlApi expands it into
// members, loadGl() into lookups by string and loadLinkedGl() into addresses of linked functions,
// so a new function needs one row here and nothing else. A row must end in a backslash unless it
// is the last, or the list stops there. Names are written without their gl prefix, because the two
// loading expansions add it themselves.
#define VANTOREL_GL_FUNCTIONS(X)                                                                             \
    X(PFNGLGETSTRINGPROC, GetString)                                                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                     \
    X(PFNGLGETERRORPROC, GetError)                                                                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                           \
    X(PFNGLSCISSORPROC, Scissor)                                                                             \
    X(PFNGLENABLEPROC, Enable)                                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                                             \
    X(PFNGLCLEARPROC, Clear)                                                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                       \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                         \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                         \
    X(PFNGLCULLFACEPROC, CullFace)                                                                           \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                         \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                                 \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                       \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                     \
    X(PFNGLFINISHPROC, Finish)                                                                               \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                       \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                         \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                         \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                         \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                         \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                           \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                       \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                 \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                 \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                           \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                               \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// A table of function pointers, one per row of the list above. They are null until loadGl() or
// loadLinkedGl() has filled the shared instance glf, and a call through a null pointer is
// undefined behaviour, so loading comes before the first GL call, including those in
// Renderer::init(). When loadGl() returns false the table is partly filled: entries the lookup
// found are set, the ones it did not find stay null. The struct holds plain pointers and owns
// nothing, so there is nothing to release when the context goes away, but the pointers belong to
// the context they were fetched from.
struct GlApi {
// Turns one row into one member that starts as null. For example X(PFNGLCLEARPROC, Clear) becomes
// PFNGLCLEARPROC Clear = nullptr; and a caller then writes glf.Clear(mask) much as it would write
// glClear(mask). The pointer type has to be the one that belongs to the function: loadGl() reaches
// it with reinterpret_cast, which accepts a mismatched type without complaint, and a call through
// the wrong type would pass its arguments wrongly. The null start value also gives loadGl() a
// clear test for a function that the lookup did not supply.
#define VANTOREL_GL_MEMBER(type, name) type name = nullptr;
    // The expansion needs no separators, since the member macro ends its own declaration with a
    // semicolon. Members are laid out in the order of the rows, but the loaders assign them by
    // name, so rows can be reordered or grouped freely as long as everything that includes this
    // header is rebuilt with the same list. The helper macro is undefined right after use, which
    // keeps it from leaking into files that include this header; the list macro itself stays
    // defined because GlApi.cpp expands it again for its loaders.
    VANTOREL_GL_FUNCTIONS(VANTOREL_GL_MEMBER)
#undef VANTOREL_GL_MEMBER
};

/// The loaded entry points of the current context.
extern GlApi glf;

/// Fetch every entry point with `getProc` (SDL_GL_GetProcAddress); false, with the name of
/// the first missing one in `missing`, if the driver lacks any.
bool loadGl(void* (*getProc)(const char*), const char*& missing);

} // namespace engine::gl
