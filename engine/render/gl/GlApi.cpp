/*
 * Fills the global glf table of OpenGL entry points, by name through a caller's lookup function
 * or, on Emscripten, straight from the linked symbols; this has to happen before other code calls
 * through glf, whose pointers start out null.
 */
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

GlApi glf;

bool loadGl(void* (*getProc)(const char*), const char*& missing) {
    missing = nullptr;
// A miss does not stop the loop: later rows are still fetched, and the first absent name is the
// one kept.
#define VANTOREL_GL_LOAD(type, name)                                                                         \
    glf.name = reinterpret_cast<type>(getProc("gl" #name));                                                  \
    if (!glf.name && !missing) missing = "gl" #name;
    VANTOREL_GL_FUNCTIONS(VANTOREL_GL_LOAD)
#undef VANTOREL_GL_LOAD
    return missing == nullptr;
}

#ifdef __EMSCRIPTEN__
void loadLinkedGl() {
#define VANTOREL_GL_LINK(type, name) glf.name = &::gl##name;
    VANTOREL_GL_FUNCTIONS(VANTOREL_GL_LINK)
#undef VANTOREL_GL_LINK
}
#endif

} // namespace engine::gl
