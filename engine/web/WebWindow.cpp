// The browser front end behind the same Window as the desktop's: a WebGL 2 context on the
// page's canvas, keys, mouse and fingers from Emscripten's HTML5 events, the page's size
// and device pixel ratio, and its visibility as the window's focus. Events arrive between
// frames; they are queued and handed to the game in processEvents(), as SDL's queue is on
// the desktop, so a frame sees its input in one place.
#include "engine/render/gl/Window.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/FingerSlots.h"
#include "engine/ui/Ui.h"
#include "engine/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::gl {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMousePointer = 0;

struct KeyCode {
    const char* code; ///< KeyboardEvent.code
    Key key;
};
constexpr KeyCode kKeys[] = {
    {"Escape", Key::Escape},
    {"BrowserBack", Key::Escape},
    {"Space", Key::Space},
    {"Enter", Key::Return},
    {"NumpadEnter", Key::Return},
    {"KeyG", Key::G},
    {"KeyB", Key::B},
    {"KeyC", Key::C},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"KeyW", Key::W},
    {"KeyA", Key::A},
    {"KeyS", Key::S},
    {"KeyD", Key::D},
    {"ShiftLeft", Key::Shift},
    {"ShiftRight", Key::Shift},
    {"ControlLeft", Key::Ctrl},
    {"ControlRight", Key::Ctrl},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    // F11 is left to the browser, whose full screen it is.
};

bool mapKey(const char* code, Key& out) {
    for (const KeyCode& k : kKeys)
        if (std::strcmp(k.code, code) == 0) {
            out = k.key;
            return true;
        }
    return false;
}

/// One input event as the page gave it, kept until the next processEvents().
struct Event {
    enum Kind { KeyEv, Pointer, Mouse, Hidden, Shown, ContextLost, ContextRestored } kind = KeyEv;
    Key key = Key::Escape;
    bool down = false;
    int id = 0; ///< finger identifier from the page (Pointer); -1 the mouse
    TouchPhase phase = TouchPhase::Began;
    Vec2 css{}; ///< CSS pixels from the canvas's top left
};

// The unmasked renderer of a throw-away WebGL 2 context: the page's own context is made
// once, with its multisampling fixed, so the choice is made before.
// clang-format off
EM_JS(int, vantorelSoftwareGl, (), {
    try {
        const gl = document.createElement('canvas').getContext('webgl2');
        if (!gl) return 0;
        const info = gl.getExtension('WEBGL_debug_renderer_info');
        const name = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
        const lose = gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
        return /SwiftShader|llvmpipe|softpipe|Software/i.test(name) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

} // namespace

struct Window::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<Renderer> renderer; ///< none while the context is lost
    std::unique_ptr<UiRenderer> ui;
    std::string description;
    int width = 0, height = 0; ///< drawable pixels
    double cssW = 0, cssH = 0; ///< the canvas's size on the page
    float inputStep = 0;
    bool ignoreInput = false;
    bool focusLost = false, focusGained = false;
    bool hidden = false;
    bool drawUi = true;
    bool mouseHeld = false;
    bool held[static_cast<int>(Key::Count)] = {};
    FingerSlots<long> fingers;
    std::vector<Event> events;
    double lastEvents = 0, lastDraw = 0;
    // What the renderers are made with, to make them again after a lost context.
    std::string assetDir;
    bool smoothLines = true;
    bool drawMeshes = true;
    std::vector<OverlayButton> overlay;
    bool contextLost = false;
    // While the game's input is ignored (a replay plays): the viewer's keys and taps.
    std::string viewerKeys;
    std::vector<Vec2> viewerClicks; ///< drawable pixels from the top left

    ~Impl() {
        if (context) {
            emscripten_webgl_make_context_current(context);
            ui.reset();
            renderer.reset();
            emscripten_webgl_destroy_context(context);
        }
    }

    /// The canvas's drawable follows its CSS size times the device pixel ratio, so the
    /// picture is sharp on a phone and the UI (laid out on a 720-unit-high canvas) keeps
    /// its size on the screen whatever the ratio.
    void updateSize() {
        double w = 0, h = 0;
        if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1)
            return;
        const double dpr = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
        const int pw = std::max(1, static_cast<int>(std::lround(w * dpr)));
        const int ph = std::max(1, static_cast<int>(std::lround(h * dpr)));
        cssW = w;
        cssH = h;
        if (pw == width && ph == height) return;
        width = pw;
        height = ph;
        emscripten_set_canvas_element_size(kCanvas, width, height);
        Screen::width = width;
        Screen::height = height;
        Screen::dpi = static_cast<float>(160.0 * dpr);
    }

    /// CSS pixels from the canvas's top left to drawable pixels from the bottom left.
    Vec2 toPixels(Vec2 css) const {
        const float sx = cssW > 0 ? static_cast<float>(width / cssW) : 1.0f;
        const float sy = cssH > 0 ? static_cast<float>(height / cssH) : 1.0f;
        return {css.x * sx, static_cast<float>(height) - css.y * sy};
    }

    Vec2 topLeftPixels(Vec2 css) const {
        const Vec2 p = toPixels(css);
        return {p.x, static_cast<float>(height) - p.y};
    }

    void pointer(int id, TouchPhase phase, Vec2 pixels) {
        DeviceInput::pointer(id, phase, pixels);
        if (ui)
            ui->pointer(id, phase != TouchPhase::Ended && phase != TouchPhase::Canceled,
                        Screen::toCanvas(pixels));
    }

    void releaseEverything() {
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            if (held[k]) {
                held[k] = false;
                DeviceInput::key(static_cast<Key>(k), false);
            }
        fingers.cancelAll([&](int id, Vec2 at) { pointer(id, TouchPhase::Canceled, at); });
        if (mouseHeld) {
            mouseHeld = false;
            pointer(kMousePointer, TouchPhase::Canceled, {});
        }
        if (ui) ui->releaseAllPointers();
    }

    /// Compile the programs, build the shapes and bake the fonts: at the start, and again
    /// when a lost context comes back (the meshes of the scene and the UI's textures follow
    /// at their first draw).
    bool makeRenderers(std::string& error) {
        emscripten_webgl_make_context_current(context);
        renderer = std::make_unique<Renderer>();
        renderer->setKeepMeshCorners(true); // a lost context needs them again
        ui = std::make_unique<UiRenderer>();
        if (!renderer->init(error) || !ui->init(assetDir, error)) {
            ui.reset();
            renderer.reset();
            return false;
        }
        ui->setAntiAliasedLines(smoothLines);
        renderer->setDrawMeshes(drawMeshes);
        ui->setOverlay(overlay);
        return true;
    }

    // A phone takes the GL context from a page in the background (or the driver resets):
    // every buffer, texture and program is gone. The mission pauses as on leaving the
    // page, nothing is drawn meanwhile, and the renderers are let go (every call on a lost
    // context does nothing); when the context comes back they are made afresh and the
    // paused game is drawn again.
    void contextGone() {
        if (contextLost) return;
        contextLost = true;
        focusLost = true;
        releaseEverything();
        ui.reset();
        renderer.reset();
        Log::warning("Window: the page lost its WebGL context; the game is paused until it comes back");
    }
    void contextBack() {
        if (!contextLost) return;
        std::string error;
        if (!makeRenderers(error)) {
            Log::warning("Window: the WebGL context came back, but the renderer did not start: " + error);
            return;
        }
        contextLost = false;
        Log::info("Window: the WebGL context came back; programs, meshes, textures and fonts rebuilt");
    }

    void apply(const Event& e) {
        switch (e.kind) {
        case Event::ContextLost:
            contextGone();
            return;
        case Event::ContextRestored:
            contextBack();
            return;
        case Event::Hidden:
            if (hidden) return;
            hidden = true;
            focusLost = true;
            releaseEverything();
            return;
        case Event::Shown:
            if (!hidden) return;
            hidden = false;
            focusGained = true;
            return;
        case Event::KeyEv: {
            if (ignoreInput) {
                // The page's back gesture comes as a posted Escape.
                if (e.down && e.key == Key::Escape) viewerKeys += '\x1b';
                return;
            }
            bool& h = held[static_cast<int>(e.key)];
            if (h == e.down) return;
            h = e.down;
            DeviceInput::key(e.key, e.down);
            return;
        }
        case Event::Mouse: {
            if (ignoreInput) {
                if (e.phase == TouchPhase::Began) viewerClicks.push_back(topLeftPixels(e.css));
                return;
            }
            const Vec2 p = toPixels(e.css);
            if (e.phase == TouchPhase::Moved) {
                DeviceInput::mouse(p, mouseHeld);
                if (mouseHeld) pointer(kMousePointer, TouchPhase::Moved, p);
                return;
            }
            const bool down = e.phase == TouchPhase::Began;
            if (down == mouseHeld) return;
            mouseHeld = down;
            DeviceInput::mouse(p, down);
            pointer(kMousePointer, e.phase, p);
            return;
        }
        case Event::Pointer: {
            if (ignoreInput) {
                if (e.phase == TouchPhase::Began) viewerClicks.push_back(topLeftPixels(e.css));
                return;
            }
            const int slot = fingers.slot(e.id, e.phase == TouchPhase::Began);
            if (slot < 0) return;
            const Vec2 p = toPixels(e.css);
            fingers.moved(slot, p);
            pointer(FingerSlots<long>::pointerOf(slot), e.phase, p);
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) fingers.lift(slot);
            return;
        }
        }
    }
};

namespace {

Window::Impl* live = nullptr; ///< the page has one canvas, so one window

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!live || e->repeat) return EM_FALSE;
    Key k;
    if (live->ignoreInput) {
        // The replay viewer's keys: 1 2 4 (speed), P or Space (pause), . or N (a step), Escape.
        if (type != EMSCRIPTEN_EVENT_KEYDOWN) return EM_FALSE;
        static constexpr struct {
            const char* code;
            char key;
        } kViewer[] = {{"Digit1", '1'}, {"Digit2", '2'},    {"Digit4", '4'}, {"KeyP", 'p'},
                       {"Space", ' '},  {"Period", '.'},    {"KeyN", 'n'},   {"KeyS", 's'},
                       {"Escape", 27},  {"BrowserBack", 27}};
        for (const auto& v : kViewer)
            if (std::strcmp(v.code, e->code) == 0) {
                live->viewerKeys += v.key;
                return EM_TRUE;
            }
        return EM_FALSE;
    }
    if (!mapKey(e->code, k)) return EM_FALSE;
    live->events.push_back({.kind = Event::KeyEv, .key = k, .down = type == EMSCRIPTEN_EVENT_KEYDOWN});
    return EM_TRUE; // the page does not scroll on the arrows nor leave on Escape
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!live || e->button != 0) return EM_FALSE;
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_MOUSEUP ? TouchPhase::Ended
                                                                : TouchPhase::Moved;
    live->events.push_back({.kind = Event::Mouse,
                            .id = -1,
                            .phase = phase,
                            .css = {static_cast<float>(e->targetX), static_cast<float>(e->targetY)}});
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!live) return EM_TRUE;
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART    ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_TOUCHEND    ? TouchPhase::Ended
                             : type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? TouchPhase::Canceled
                                                                    : TouchPhase::Moved;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        live->events.push_back({.kind = Event::Pointer,
                                .id = static_cast<int>(t.identifier),
                                .phase = phase,
                                .css = {static_cast<float>(t.targetX), static_cast<float>(t.targetY)}});
    }
    return EM_TRUE; // no scrolling, zooming or emulated mouse events on the game
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (live) live->events.push_back({.kind = e->hidden ? Event::Hidden : Event::Shown});
    return EM_FALSE;
}

EM_BOOL onBlur(int type, const EmscriptenFocusEvent*, void*) {
    if (live) live->events.push_back({.kind = type == EMSCRIPTEN_EVENT_BLUR ? Event::Hidden : Event::Shown});
    return EM_FALSE;
}

// Handled between frames, as the other events are; the lost one is answered at once, so
// that the browser may give the context back.
EM_BOOL onContextLost(int, const void*, void*) {
    if (live) live->events.push_back({.kind = Event::ContextLost});
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (live) live->events.push_back({.kind = Event::ContextRestored});
    return EM_TRUE;
}

} // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() {
    if (live == impl_.get()) live = nullptr;
}

std::unique_ptr<Window> Window::create(const WindowOptions& o) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    // Smooth edges from the browser's own multisampling where a GPU draws; a software
    // rasteriser gets plain pixels (it would cost it about half its frame rate), as on the
    // desktop. ?msaa=1 or ?msaa=0 decides instead.
    const bool software = vantorelSoftwareGl() != 0;
    attrs.antialias = web::pageFlag("msaa", software ? 0 : 1) ? EM_TRUE : EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    auto impl = std::make_unique<Impl>();
    Impl& m = *impl;
    m.context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (m.context <= 0) {
        Log::warning("Window: this browser gives no WebGL 2 context");
        return nullptr;
    }
    emscripten_webgl_make_context_current(m.context);
    loadLinkedGl();
    m.inputStep = o.inputStep;
    m.ignoreInput = o.ignoreInput;

    const char* ver = reinterpret_cast<const char*>(glf.GetString(GL_VERSION));
    const char* ren = reinterpret_cast<const char*>(glf.GetString(GL_RENDERER));
    m.description = std::string(ver ? ver : "WebGL") + " (" + (ren ? ren : "?") + ")";
    m.assetDir = o.assetDir;
    m.smoothLines = !software;
    std::string error;
    if (!m.makeRenderers(error)) {
        Log::warning("Window: the renderer did not start: " + error);
        return nullptr;
    }
    m.updateSize();

    live = &m;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE,
                                             reinterpret_cast<em_webgl_context_callback>(onContextLost));
    emscripten_set_webglcontextrestored_callback(
        kCanvas, nullptr, EM_FALSE, reinterpret_cast<em_webgl_context_callback>(onContextRestored));
    m.lastEvents = m.lastDraw = emscripten_get_now();
    Log::info("Window: " + std::to_string(m.width) + "x" + std::to_string(m.height) + ", " + m.description);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::processEvents() {
    Impl& m = *impl_;
    const double now = emscripten_get_now();
    const float dt = std::clamp(static_cast<float>((now - m.lastEvents) / 1000.0), 0.0f, 0.1f);
    m.lastEvents = now;
    m.updateSize();
    // Handled one by one, since a handler may queue more (a pause hides nothing, but a
    // key may be posted by the page's back gesture meanwhile).
    for (size_t i = 0; i < m.events.size(); ++i) m.apply(m.events[i]);
    m.events.clear();
    if (!m.ignoreInput) DeviceInput::frame(m.inputStep > 0 ? m.inputStep : dt);
    return true;
}

bool Window::focusLost() {
    return std::exchange(impl_->focusLost, false);
}

bool Window::focusGained() {
    return std::exchange(impl_->focusGained, false);
}

void Window::draw(World& world) {
    Impl& m = *impl_;
    emscripten_webgl_make_context_current(m.context);
    const double now = emscripten_get_now();
    const float dt = static_cast<float>((now - m.lastDraw) / 1000.0);
    m.lastDraw = now;
    if (!m.renderer || !m.ui) return; // the context is lost
    m.renderer->draw(world, m.width, m.height);
    if (m.drawUi) m.ui->draw(world, m.width, m.height, dt);
}

// The browser shows the canvas when the frame's callback returns.
void Window::swap() {}

bool Window::saveScreenshot(const std::string&) {
    Log::warning("Screenshot: the page cannot write files; take it from the browser");
    return false;
}

void Window::postKey(Key k, bool down) {
    impl_->events.push_back({.kind = Event::KeyEv, .key = k, .down = down});
}

void Window::postWindowEvent(bool focusLost) {
    impl_->events.push_back({.kind = focusLost ? Event::Hidden : Event::Shown});
}

void Window::postPointer(int finger, Vec2 pixels, TouchPhase phase) {
    const Impl& m = *impl_;
    const float sx = m.width > 0 ? static_cast<float>(m.cssW / m.width) : 1.0f;
    const float sy = m.height > 0 ? static_cast<float>(m.cssH / m.height) : 1.0f;
    impl_->events.push_back({.kind = finger < 0 ? Event::Mouse : Event::Pointer,
                             .id = finger,
                             .phase = phase,
                             .css = {pixels.x * sx, pixels.y * sy}});
}

// Gamepads are the desktop's; a phone has none to speak of.
bool Window::attachVirtualGamepad() {
    return false;
}
void Window::setVirtualGamepadAxis(GamepadAxis, int) {}
void Window::setVirtualGamepadButton(GamepadButton, bool) {}
void Window::detachVirtualGamepad() {}
int Window::gamepads() const {
    return 0;
}

bool Window::openUrl(const std::string& url) {
    web::openLink(url);
    Log::info("Opened link: " + url);
    return true;
}

bool Window::copyToClipboard(const std::string& text) {
    return web::copyText(text);
}

std::string Window::takeViewerKeys() {
    std::string keys;
    keys.swap(impl_->viewerKeys);
    return keys;
}
bool Window::takeViewerClick(Vec2& topLeftPixels) {
    Impl& m = *impl_;
    if (m.viewerClicks.empty()) return false;
    topLeftPixels = m.viewerClicks.front();
    m.viewerClicks.erase(m.viewerClicks.begin());
    return true;
}
void Window::setIgnoreInput(bool ignore) {
    Impl& m = *impl_;
    if (m.ignoreInput == ignore) return;
    m.releaseEverything();
    m.ignoreInput = ignore;
    m.viewerKeys.clear();
    m.viewerClicks.clear();
}
void Window::setOverlay(const std::vector<OverlayButton>& buttons) {
    impl_->overlay = buttons;
    if (impl_->ui) impl_->ui->setOverlay(buttons);
}

int Window::width() const {
    return impl_->width;
}
int Window::height() const {
    return impl_->height;
}
int Window::lastTriangles() const {
    return impl_->renderer ? impl_->renderer->lastTriangles() : 0;
}
int Window::lastDrawCalls() const {
    return impl_->renderer ? impl_->renderer->lastDrawCalls() : 0;
}
void Window::setDrawnParts(bool sceneMeshes, bool ui) {
    impl_->drawMeshes = sceneMeshes;
    if (impl_->renderer) impl_->renderer->setDrawMeshes(sceneMeshes);
    impl_->drawUi = ui;
}
void Window::setDetailLevels(bool on) {
    impl_->renderer->setDetailLevels(on);
}
void Window::setShadowRims(bool on) {
    if (impl_->ui) impl_->ui->setShadowRims(on);
}
double Window::lastUiFill() const {
    return impl_->ui ? impl_->ui->lastFill() : 0;
}
const std::string& Window::glDescription() const {
    return impl_->description;
}

} // namespace engine::gl
