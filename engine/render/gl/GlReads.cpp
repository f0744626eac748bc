/*
 * Counts driver reads by swapping entries in the GL function tables for wrappers that add one to a
 * shared counter and forward to the saved pointer. Switching off puts the saved pointers back, so
 * uncounted calls cost nothing extra. Both tables must be filled before counting is switched on.
 */
#include "engine/render/gl/GlReads.h"

#include "engine/render/gl/GlApi.h"

#ifdef __EMSCRIPTEN__
#define APIENTRY GL_APIENTRY
#else
// The UI back end's own entry points: its loader's table, filled when the back end starts.
#include "engine/render/gl/third_party/imgui_impl_opengl3_loader.h"
#endif

namespace engine::gl {

namespace {

long reads = 0;
bool counting = false;

struct Entry {
    PFNGLGETINTEGERVPROC getIntegerv = nullptr;
    PFNGLGETERRORPROC getError = nullptr;
    PFNGLGETSTRINGPROC getString = nullptr;
#ifndef __EMSCRIPTEN__
    PFNGLISENABLEDPROC isEnabled = nullptr;
    PFNGLGETSTRINGIPROC getStringi = nullptr;
#endif
};
Entry ours;
#ifndef __EMSCRIPTEN__
// Kept apart from `ours` because a wrapper has no argument saying which table it was called
// through.
Entry ui;
#endif

void APIENTRY oursGetIntegerv(GLenum p, GLint* v) {
    ++reads;
    ours.getIntegerv(p, v);
}
GLenum APIENTRY oursGetError() {
    ++reads;
    return ours.getError();
}
const GLubyte* APIENTRY oursGetString(GLenum n) {
    ++reads;
    return ours.getString(n);
}

#ifndef __EMSCRIPTEN__
void APIENTRY uiGetIntegerv(GLenum p, GLint* v) {
    ++reads;
    ui.getIntegerv(p, v);
}
GLenum APIENTRY uiGetError() {
    ++reads;
    return ui.getError();
}
const GLubyte* APIENTRY uiGetString(GLenum n) {
    ++reads;
    return ui.getString(n);
}
GLboolean APIENTRY uiIsEnabled(GLenum c) {
    ++reads;
    return ui.isEnabled(c);
}
const GLubyte* APIENTRY uiGetStringi(GLenum n, GLuint i) {
    ++reads;
    return ui.getStringi(n, i);
}
#endif

} // namespace

void countDriverReads(bool on) {
    // Zeroed before the early return, so switching on again restarts the count; switching off
    // clears it too, so take driverReads() first.
    reads = 0;
    // A second switch-on would save the wrappers as the originals, and each would then call itself
    // without end; a switch-off with nothing saved would write null pointers into the tables.
    if (on == counting) return;
    counting = on;
    if (on) {
        ours = {glf.GetIntegerv, glf.GetError, glf.GetString};
        glf.GetIntegerv = oursGetIntegerv;
        glf.GetError = oursGetError;
        glf.GetString = oursGetString;
#ifndef __EMSCRIPTEN__
        auto& t = imgl3wProcs.gl;
        // Positional: the order must match Entry's members.
        ui = {t.GetIntegerv, t.GetError, t.GetString, t.IsEnabled, t.GetStringi};
        t.GetIntegerv = uiGetIntegerv;
        t.GetError = uiGetError;
        t.GetString = uiGetString;
        t.IsEnabled = uiIsEnabled;
        t.GetStringi = uiGetStringi;
#endif
    } else {
        glf.GetIntegerv = ours.getIntegerv;
        glf.GetError = ours.getError;
        glf.GetString = ours.getString;
#ifndef __EMSCRIPTEN__
        auto& t = imgl3wProcs.gl;
        t.GetIntegerv = ui.getIntegerv;
        t.GetError = ui.getError;
        t.GetString = ui.getString;
        t.IsEnabled = ui.isEnabled;
        t.GetStringi = ui.getStringi;
#endif
    }
}

long driverReads() {
    return reads;
}

} // namespace engine::gl
