#include "engine/render/gl/Window.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/ImageFile.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/FingerSlots.h"
#include "engine/ui/Ui.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace engine::gl {

namespace {

constexpr int kMousePointer = 0;
// Ties a physical key position to a game key. Several positions may share one game key, as both
// Shift keys do.
struct KeyScancode {
    SDL_Scancode scancode;
    Key key;
};
// The first entry of each key is the one postKey() sends.
constexpr KeyScancode kKeys[] = {
    {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_AC_BACK, Key::Escape}, // Android's back key
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDL_SCANCODE_G, Key::G},
    {SDL_SCANCODE_B, Key::B},
    {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_W, Key::W},
    {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_LSHIFT, Key::Shift},
    {SDL_SCANCODE_RSHIFT, Key::Shift},
    {SDL_SCANCODE_LCTRL, Key::Ctrl},
    {SDL_SCANCODE_RCTRL, Key::Ctrl},
    {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_F11, Key::F11},
};

// Gamepad buttons work the game as the keys do (and are recorded as those keys).
struct PadButton {
    SDL_GameControllerButton button;
    Key key;
};
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, Key::G},          // gear
    {SDL_CONTROLLER_BUTTON_B, Key::B},          // brake, held
    {SDL_CONTROLLER_BUTTON_X, Key::Space},      // boost
    {SDL_CONTROLLER_BUTTON_Y, Key::C},          // outside / cockpit view
    {SDL_CONTROLLER_BUTTON_START, Key::Escape}, // pause
    {SDL_CONTROLLER_BUTTON_BACK, Key::Escape},  // back
};
// The left stick's zone is round, taken on the length of both axes together in padFrame(); the
// right stick's is taken on its vertical axis alone.
constexpr float kPadDeadZone = 0.2f;     ///< of the sticks' travel
constexpr float kTriggerDeadZone = 0.1f; ///< of the triggers' travel

/// -1..1 past a dead zone, rescaled so that just outside it is just above 0.
float padAxis(int raw, float deadZone) {
    // SDL's axes run from -32768 to 32767, so the negative end comes out just past -1 and is
    // clamped.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float a = std::fabs(v);
    if (a <= deadZone) return 0;
    // With a dead zone of 0.1, a travel of 0.55 gives 0.45 / 0.9 = 0.5, and full travel still
    // gives 1. Without the rescaling the value would jump from 0 to 0.1 at the zone's edge.
    return std::copysign((a - deadZone) / (1 - deadZone), v);
}

// Finds the game key of a scancode by walking kKeys. For a key the game does not use it returns
// false and leaves `out` unset, so the caller must test the result first.
bool mapKey(SDL_Scancode s, Key& out) {
    for (const KeyScancode& k : kKeys)
        if (k.scancode == s) {
            out = k.key;
            return true;
        }
    return false;
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    std::unique_ptr<UiRenderer> ui = std::make_unique<UiRenderer>();
    std::string description;
    int width = 0, height = 0;  ///< drawable pixels
    int pointW = 0, pointH = 0; ///< window size in screen points (mouse coordinates)
    bool fullscreen = false;
    bool focusLost = false;
    float inputStep = 0;
    bool ignoreInput = false;
    std::string viewerKeys;
    std::vector<Vec2> viewerClicks;
    bool focusGained = false;
    /// Narrower than the layout's narrowest aspect (4:3): the card, and the game held.
    bool narrow = false;
    bool swappedSinceDraw = false;
    bool drawUi = true;
    bool mouseHeld = false;
    bool held[static_cast<int>(Key::Count)] = {};
    FingerSlots<SDL_FingerID> fingers;
    Uint64 lastEvents = 0, lastDraw = 0;
    bool padsReady = false;
    bool padsPending = false;
    bool shown = false; ///< a frame has been swapped to the screen
    std::vector<SDL_GameController*> pads;
    bool padHeld[static_cast<int>(Key::Count)] = {};
    int padAxes[SDL_CONTROLLER_AXIS_MAX] = {};
    Vec2 padStickSent{};
    float padThrottleSent = 0;
    SDL_Joystick* virtualPad = nullptr;
    int virtualPadIndex = -1;

    // Takes things down in the reverse order of need: pads before their subsystem, GL objects
    // before the context, the context before its window. It also serves a create() that gives up
    // halfway, so each part is tested before it goes.
    ~Impl() {
        closePads();
        if (context) {
            // Deleting GL objects acts on the current context, so this window's has to be it.
            SDL_GL_MakeCurrent(window, context);
            // GL objects go before their context.
            ui.reset();
            renderer.reset();
            freeTarget();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        if (padsReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Reads both sizes again after a resize or a fullscreen switch. They differ on high-density
    // displays, where one screen point covers several pixels. Needs a current context, since it
    // may rebuild the multisampled target.
    void updateSize() {
        SDL_GL_GetDrawableSize(window, &width, &height);
        SDL_GetWindowSize(window, &pointW, &pointH);
        if (width <= 0 || height <= 0) return; // minimised: keep the last layout
        Screen::width = width;
        Screen::height = height;
        resizeTarget();
    }

    // The frame is drawn into a multisampled target (when there is one) and resolved into
    // the window at the end of draw().
    int samples = 0;
    // An fbo of 0 means there is no target, and draw() then goes straight to the window's own
    // framebuffer.
    unsigned fbo = 0, colorRb = 0, depthRb = 0;
    int targetW = 0, targetH = 0;

    // Makes the multisampled target match the drawable size, and returns at once when it already
    // does. If the driver offers no multisampling or rejects the target, samples drops to 0, which
    // ends further attempts and leaves drawing direct.
    void resizeTarget() {
        if (samples <= 0 || (fbo && targetW == width && targetH == height)) return;
        freeTarget();
        int maxSamples = 0;
        glf.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for more samples than the driver's limit is a GL error, so a request for 16 where
        // the limit is 8 becomes 8.
        const int n = std::min(samples, maxSamples);
        if (n <= 1) {
            samples = 0;
            return;
        }
        glf.GenFramebuffers(1, &fbo);
        glf.GenRenderbuffers(1, &colorRb);
        glf.GenRenderbuffers(1, &depthRb);
        glf.BindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glf.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
        glf.BindRenderbuffer(GL_RENDERBUFFER, depthRb);
        // Colour and depth need the same sample count and size, or the framebuffer is incomplete.
        glf.RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
        glf.BindRenderbuffer(GL_RENDERBUFFER, 0);
        glf.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        glf.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glf.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        const bool complete = glf.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glf.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            freeTarget();
            samples = 0;
            return;
        }
        // Recorded only after success; together with a nonzero fbo these tell the next call that
        // nothing has to change.
        targetW = width;
        targetH = height;
    }

    // Can be called with no target or a half-made one: names that are 0 are skipped, and all are 0
    // afterwards.
    void freeTarget() {
        if (fbo) glf.DeleteFramebuffers(1, &fbo);
        if (colorRb) glf.DeleteRenderbuffers(1, &colorRb);
        if (depthRb) glf.DeleteRenderbuffers(1, &depthRb);
        fbo = colorRb = depthRb = 0;
    }

    /// Mouse position (screen points, top-left origin) in pixels from the bottom left.
    Vec2 mousePixels(int x, int y) const {
        // A window of 800x600 points with 1600x1200 pixels has a scale of 2, so the point (100,
        // 50) becomes the pixel (200, 1200 - 100) = (200, 1100). A size of 0 falls back to a scale
        // of 1 instead of dividing by it.
        const float sx = pointW > 0 ? static_cast<float>(width) / static_cast<float>(pointW) : 1.0f;
        const float sy = pointH > 0 ? static_cast<float>(height) / static_cast<float>(pointH) : 1.0f;
        return {static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy};
    }

    // Sends one pointer change to both listeners: DeviceInput in pixels with its phase, the UI in
    // canvas units with just down or not, for the pressed look of buttons.
    void pointer(int id, TouchPhase phase, Vec2 pixels) {
        DeviceInput::pointer(id, phase, pixels);
        ui->pointer(id, phase != TouchPhase::Ended && phase != TouchPhase::Canceled,
                    Screen::toCanvas(pixels));
    }

    // ---- gamepads ----------------------------------------------------------------------

    /// Those plugged in now arrive as "added" events like later ones. Started at the first
    /// events after the first frame is shown: the game controller layer looks at every input
    /// device first, and that need not hold up the first picture.
    void startPads() {
        if (!padsPending) return;
        padsPending = false;
        // The game pauses when the window loses focus, so a pad may keep talking to it
        // meanwhile.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        padsReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!padsReady) Log::warning(std::string("Window: no gamepads (") + SDL_GetError() + ")");
    }

    // The joystick is closed before its virtual device is detached, and both fields are reset, so
    // a second call does nothing.
    void closePads() {
        for (SDL_GameController* p : pads) SDL_GameControllerClose(p);
        pads.clear();
        if (virtualPad) SDL_JoystickClose(virtualPad);
        virtualPad = nullptr;
        if (virtualPadIndex >= 0) SDL_JoystickDetachVirtual(virtualPadIndex);
        virtualPadIndex = -1;
    }

    // Opens a pad that SDL reports as added. Takes a device index, which is valid only around the
    // time of the event, whereas padRemoved() gets the lasting instance id.
    void padAdded(int deviceIndex) {
        SDL_GameController* p = SDL_GameControllerOpen(deviceIndex);
        if (!p) return;
        for (SDL_GameController* q : pads)
            if (q == p) { // SDL counts opens: one close per open
                SDL_GameControllerClose(p);
                return;
            }
        pads.push_back(p);
        const char* name = SDL_GameControllerName(p);
        Log::info(std::string("Gamepad: ") + (name ? name : "(no name)") + " connected");
    }

    void padRemoved(SDL_JoystickID id) {
        for (size_t i = 0; i < pads.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id) {
                SDL_GameControllerClose(pads[i]);
                pads.erase(pads.begin() + static_cast<long>(i));
                Log::info("Gamepad: disconnected");
                break;
            }
        // Whatever it held lets go.
        releasePad();
    }

    // Turns a pad button into its game key. padHeld is updated even when the keyboard holds that
    // key: with G down on the keyboard, pressing A sends nothing, letting go of G sends nothing
    // either, and the release goes out when A comes up.
    void padButton(int button, bool down) {
        for (const PadButton& b : kPadButtons) {
            if (b.button != button) continue;
            const int k = static_cast<int>(b.key);
            if (padHeld[k] == down) continue;
            padHeld[k] = down;
            // The keyboard may hold the same control: the game sees one press.
            if (!held[k]) DeviceInput::key(b.key, down);
        }
    }

    /// Once a frame after the events: the sticks and triggers, sent when they changed.
    void padFrame() {
        // A dead zone of 0 only scales the axis to -1..1; the round zone below needs both axes
        // unaltered. SDL counts downwards as positive, hence the minus that makes up positive.
        float x = padAxis(padAxes[SDL_CONTROLLER_AXIS_LEFTX], 0);
        float y = -padAxis(padAxes[SDL_CONTROLLER_AXIS_LEFTY], 0);
        const float len = std::sqrt(x * x + y * y);
        // This also keeps a centred stick, whose length is 0, away from the division below.
        if (len <= kPadDeadZone)
            x = y = 0;
        else {
            // Scales the length and keeps the direction. A stick 0.6 to the right gives (0.6 -
            // 0.2) / 0.8 = 0.5. A corner at (1, 1) has length 1.41 and is capped at 1, so each
            // axis gets about 0.71.
            const float k = std::min(1.0f, (len - kPadDeadZone) / (1 - kPadDeadZone)) / len;
            x *= k;
            y *= k;
        }
        const Vec2 stick{x, y};
        if (stick.x != padStickSent.x || stick.y != padStickSent.y) {
            padStickSent = stick;
            DeviceInput::padStick(stick);
        }
        // The right trigger adds, the left one takes away, and pushing the right stick up adds
        // because SDL reports up as negative. Full trigger and full stick together make 2, which
        // the clamp brings back to 1.
        const float throttle =
            std::clamp(padAxis(padAxes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT], kTriggerDeadZone) -
                           padAxis(padAxes[SDL_CONTROLLER_AXIS_TRIGGERLEFT], kTriggerDeadZone) -
                           padAxis(padAxes[SDL_CONTROLLER_AXIS_RIGHTY], kPadDeadZone),
                       -1.0f, 1.0f);
        if (throttle != padThrottleSent) {
            padThrottleSent = throttle;
            DeviceInput::padThrottle(throttle);
        }
    }

    // Lets go of all that the pads hold. A key the keyboard also holds stays down for the game,
    // and the zeroed axes go out through padFrame() at once as a centred stick and no throttle.
    void releasePad() {
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            if (padHeld[k]) {
                padHeld[k] = false;
                if (!held[k]) DeviceInput::key(static_cast<Key>(k), false);
            }
        std::fill(std::begin(padAxes), std::end(padAxes), 0);
        padFrame();
    }

    // Ends every press in progress, for when the matching release may never arrive or would be
    // ignored. The game must not be left with a key or touch that stays down.
    void releaseEverything() {
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            if (held[k]) {
                held[k] = false;
                // A key that the pad holds too is left for releasePad() at the end. By then held
                // is cleared, so the release is sent there, exactly once.
                if (!padHeld[k]) DeviceInput::key(static_cast<Key>(k), false);
            }
        if (mouseHeld) {
            mouseHeld = false;
            int x = 0, y = 0;
            // SDL answers in screen points, like its mouse events, so the position needs
            // mousePixels() as well.
            SDL_GetMouseState(&x, &y);
            pointer(kMousePointer, TouchPhase::Canceled, mousePixels(x, y));
            DeviceInput::mouse(mousePixels(x, y), false);
        }
        fingers.cancelAll([&](int id, Vec2 at) { pointer(id, TouchPhase::Canceled, at); });
        ui->releaseAllPointers();
        releasePad();
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Window::~Window() = default;

std::unique_ptr<Window> Window::create(const WindowOptions& o) {
#ifdef __GLIBC__
    // The GL driver (Mesa's software rasteriser above all: its shader compiler, vertex and
    // texture stores) makes and frees many blocks of a few hundred kilobytes. By default the C
    // library raises its thresholds after the first such block is freed, and from then on
    // keeps them inside the heap, where the freed ones stay resident between scene loads.
    // Fixed thresholds hand them back to the system when freed: about 5 MiB off the peak
    // of a mission, and no cost per frame (nothing that size is made every frame; the heap
    // keeps up to a megabyte spare at its top, so a frame's own small blocks do not churn it).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    // Touches arrive as touches; the mouse is turned into touch 0 by us, not by SDL.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SIGTERM and SIGINT are the program's own (see Platform::catchStopSignals), not a
    // window close: a replay keeps running to its digest after one of those.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::warning(std::string("Window: no display (") + SDL_GetError() + "); run with --headless");
        return nullptr;
    }
    // The glyphs are rasterised while SDL loads the GL driver and makes the context. Not
    // sooner: starting the video may fork (D-Bus starting a session bus), and a child forked
    // while this thread holds an allocator lock would wait for it forever.
    FontBake fonts(o.assetDir);
    auto impl = std::make_unique<Impl>();
    Impl& m = *impl;

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    m.window = SDL_CreateWindow("Vantorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(64, o.width), std::max(64, o.height), flags);
    if (m.window) m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        Log::warning(std::string("Window: no OpenGL 3.3 context (") + SDL_GetError() +
                     "); run with --headless");
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    const char* missing = nullptr;
    if (!loadGl(SDL_GL_GetProcAddress, missing)) {
        Log::warning(std::string("Window: the OpenGL driver lacks ") + missing + "; run with --headless");
        return nullptr;
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    m.fullscreen = o.fullscreen;
    m.inputStep = o.inputStep;
    m.ignoreInput = o.ignoreInput;

    const char* ver = reinterpret_cast<const char*>(glf.GetString(GL_VERSION));
    const char* ren = reinterpret_cast<const char*>(glf.GetString(GL_RENDERER));
    m.description = std::string("OpenGL ") + (ver ? ver : "?") + " (" + (ren ? ren : "?") + ")";

    std::string error;
    if (!m.renderer->init(error) || !m.ui->init(o.assetDir, error, &fonts)) {
        Log::warning("Window: the renderer did not start: " + error);
        return nullptr;
    }
    // Smooth edges where a GPU draws; a software rasteriser gets plain pixels (4x the fill
    // work would halve its frame rate).
    const bool software = ren && (std::strstr(ren, "llvmpipe") || std::strstr(ren, "softpipe") ||
                                  std::strstr(ren, "SwiftShader"));
    m.samples = o.samples >= 0 ? o.samples : software ? 0 : 4;
    // ImGui's anti-aliased outlines cost a software rasteriser about a seventh of the frame
    // for edges no one sees at this size; a GPU keeps them.
    m.ui->setAntiAliasedLines(!software);
    // So do the one-pixel soft fringes of filled shapes (a tenth of its frame), and the
    // stacked layers of a panel's shadow are blended pixels it pays for one by one: two
    // layers of the same reach and darkness look alike there.
    m.ui->setAntiAliasedFill(!software);
    m.ui->setShadowLayers(software ? 2 : 4);
    if (const char* e = std::getenv("VANTOREL_MSAA")) m.samples = std::clamp(std::atoi(e), 0, 16);
    m.updateSize();
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::dpi = ddpi;
    // Gamepads start after the first frame is on the screen (see startPads()).
    m.padsPending = true;
    m.lastEvents = m.lastDraw = SDL_GetPerformanceCounter();
    Log::info("Window: " + std::to_string(m.width) + "x" + std::to_string(m.height) + ", " + m.description);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::processEvents() {
    Impl& m = *impl_;
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = std::clamp(static_cast<float>(static_cast<double>(now - m.lastEvents) /
                                                   static_cast<double>(SDL_GetPerformanceFrequency())),
                                0.0f, 0.1f);
    m.lastEvents = now;
    if (m.shown) m.startPads();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                m.updateSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                m.focusLost = true;
                m.releaseEverything();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                m.focusGained = true;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                open = false;
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (m.ignoreInput && e.type == SDL_KEYDOWN && !e.key.repeat) {
                const SDL_Keycode c = e.key.keysym.sym;
                if (c == SDLK_1 || c == SDLK_2 || c == SDLK_4 || c == SDLK_p || c == SDLK_SPACE ||
                    c == SDLK_PERIOD || c == SDLK_n || c == SDLK_s || c == SDLK_ESCAPE)
                    m.viewerKeys.push_back(static_cast<char>(c));
            }
            Key k;
            if (e.key.repeat || !mapKey(e.key.keysym.scancode, k)) break;
            const bool down = e.type == SDL_KEYDOWN;
            if ((m.ignoreInput || m.narrow) && k != Key::F11) break;
            bool& h = m.held[static_cast<int>(k)];
            if (h == down) break;
            h = down;
            if (k == Key::F11 && down) {
                m.fullscreen = !m.fullscreen;
                SDL_SetWindowFullscreen(m.window, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                m.updateSize();
            }
            if (!m.ignoreInput && !m.padHeld[static_cast<int>(k)]) DeviceInput::key(k, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (m.ignoreInput && e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                const Vec2 p = m.mousePixels(e.button.x, e.button.y);
                m.viewerClicks.push_back({p.x, static_cast<float>(m.height) - p.y});
            }
            if (m.ignoreInput || m.narrow || e.button.which == SDL_TOUCH_MOUSEID ||
                e.button.button != SDL_BUTTON_LEFT)
                break;
            const Vec2 p = m.mousePixels(e.button.x, e.button.y);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == m.mouseHeld) break;
            m.mouseHeld = down;
            DeviceInput::mouse(p, down);
            m.pointer(kMousePointer, down ? TouchPhase::Began : TouchPhase::Ended, p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (m.ignoreInput || m.narrow || e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 p = m.mousePixels(e.motion.x, e.motion.y);
            DeviceInput::mouse(p, m.mouseHeld);
            if (m.mouseHeld) m.pointer(kMousePointer, TouchPhase::Moved, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            m.padAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            m.padRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!m.ignoreInput && !m.narrow)
                m.padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!m.ignoreInput && !m.narrow && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                m.padAxes[e.caxis.axis] = e.caxis.value;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (m.ignoreInput || m.narrow) break;
            const int slot = m.fingers.slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            const Vec2 p{e.tfinger.x * static_cast<float>(m.width),
                         (1 - e.tfinger.y) * static_cast<float>(m.height)};
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            m.fingers.moved(slot, p);
            m.pointer(FingerSlots<SDL_FingerID>::pointerOf(slot), phase, p);
            if (e.type == SDL_FINGERUP) m.fingers.lift(slot);
            break;
        }
        default:
            break;
        }
    }
    // A window narrower than the flight screen's layout allows is the game's background, as
    // a phone held upright is in the browser: a mission pauses under a card that asks for a
    // wider window, and nothing reaches the game until it is wide enough again.
    const bool narrow = m.width > 0 && m.height > 0 && m.width * 3 < m.height * 4;
    if (narrow != m.narrow) {
        m.narrow = narrow;
        if (narrow) {
            m.releaseEverything();
            m.focusLost = true;
        } else {
            m.focusGained = true;
        }
    }
    if (!m.ignoreInput) {
        m.padFrame();
        DeviceInput::frame(m.inputStep > 0 ? m.inputStep : dt);
    }
    return open;
}

void Window::setSize(int width, int height) {
    Impl& m = *impl_;
    if (m.fullscreen) return;
    SDL_SetWindowSize(m.window, width, height);
    SDL_PumpEvents();
    m.updateSize();
}

bool Window::narrow() const {
    return impl_->narrow;
}

void Window::setIgnoreInput(bool ignore) {
    Impl& m = *impl_;
    if (m.ignoreInput == ignore) return;
    // Releases go out before the flag changes, so the game or the viewer starts with nothing held.
    // Input queued for the viewer is dropped either way.
    m.releaseEverything();
    m.ignoreInput = ignore;
    m.viewerKeys.clear();
    m.viewerClicks.clear();
}

// Plugs in a software gamepad that SDL treats like a real one. Returns false if gamepads are
// unavailable or one is already attached.
bool Window::attachVirtualGamepad() {
    Impl& m = *impl_;
    // Called directly because the usual start waits for the first frame to be shown.
    m.startPads();
    if (!m.padsReady || m.virtualPadIndex >= 0) return false;
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // One axis and one button per entry of SDL's controller enums, so their values serve directly
    // as indices.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Vantorel virtual gamepad";
    m.virtualPadIndex = SDL_JoystickAttachVirtualEx(&d);
    if (m.virtualPadIndex < 0) {
        Log::warning(std::string("Window: no virtual gamepad (") + SDL_GetError() + ")");
        return false;
    }
    m.virtualPad = SDL_JoystickOpen(m.virtualPadIndex);
    return m.virtualPad != nullptr;
}

// The setters below cast these enums straight to SDL's indices; a mismatch in these two values
// stops the build.
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(static_cast<int>(GamepadButton::Start) == SDL_CONTROLLER_BUTTON_START);

void Window::setVirtualGamepadAxis(GamepadAxis axis, int value) {
    // Does nothing while no virtual pad is attached. The clamp keeps the value within 16 bits, so
    // 40000 becomes 32767 instead of wrapping to a negative number.
    if (impl_->virtualPad)
        SDL_JoystickSetVirtualAxis(impl_->virtualPad, static_cast<int>(axis),
                                   static_cast<Sint16>(std::clamp(value, -32768, 32767)));
}

void Window::setVirtualGamepadButton(GamepadButton button, bool down) {
    if (impl_->virtualPad)
        SDL_JoystickSetVirtualButton(impl_->virtualPad, static_cast<int>(button), down ? 1 : 0);
}

// Leaves the pad's keys alone; they are released when processEvents() gets SDL's removal event and
// calls padRemoved().
void Window::detachVirtualGamepad() {
    Impl& m = *impl_;
    if (m.virtualPad) SDL_JoystickClose(m.virtualPad);
    m.virtualPad = nullptr;
    if (m.virtualPadIndex >= 0) SDL_JoystickDetachVirtual(m.virtualPadIndex);
    m.virtualPadIndex = -1;
}

bool Window::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) {
        Log::info("Opened link: " + url);
        return true;
    }
    Log::warning("Could not open the link " + url + " (" + SDL_GetError() + ")");
    return false;
}

bool Window::copyToClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::warning(std::string("Could not copy to the clipboard (") + SDL_GetError() + ")");
    return false;
}

std::string Window::clipboardText() const {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

// Counts the pads opened by padAdded(), so a new one shows up after processEvents() has seen its
// event.
int Window::gamepads() const {
    return static_cast<int>(impl_->pads.size());
}

// Reading clears the flag, so one loss of focus is reported once, to the first caller.
bool Window::focusLost() {
    const bool f = impl_->focusLost;
    impl_->focusLost = false;
    return f;
}

bool Window::focusGained() {
    const bool f = impl_->focusGained;
    impl_->focusGained = false;
    return f;
}

void Window::draw(World& world) {
    Impl& m = *impl_;
    SDL_GL_MakeCurrent(m.window, m.context);
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(static_cast<double>(now - m.lastDraw) /
                                        static_cast<double>(SDL_GetPerformanceFrequency()));
    m.lastDraw = now;
    if (m.fbo) glf.BindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    if (m.narrow) {
        glf.Disable(GL_SCISSOR_TEST);
        glf.Viewport(0, 0, m.width, m.height);
        m.ui->drawCard(m.width, m.height, "Make the window wider to fly", dt);
    } else {
        m.renderer->draw(world, m.width, m.height);
        if (m.drawUi) m.ui->draw(world, m.width, m.height, dt);
    }
    if (m.fbo) {
        glf.BindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glf.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glf.BlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
        glf.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m.swappedSinceDraw = false;
}

std::string Window::takeViewerKeys() {
    std::string keys;
    keys.swap(impl_->viewerKeys);
    return keys;
}

// Hands out the oldest click and removes it; call it until it returns false. The argument is
// untouched when there is none.
bool Window::takeViewerClick(Vec2& topLeftPixels) {
    Impl& m = *impl_;
    if (m.viewerClicks.empty()) return false;
    topLeftPixels = m.viewerClicks.front();
    m.viewerClicks.erase(m.viewerClicks.begin());
    return true;
}

void Window::setOverlay(const std::vector<OverlayButton>& buttons) {
    impl_->ui->setOverlay(buttons);
}

void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
    impl_->swappedSinceDraw = true;
    // Lets the next processEvents() start the gamepads.
    impl_->shown = true;
}

// Reads the last drawn frame back from the window and writes it as a PNG. Works before or after
// swap(), but only once a frame has been drawn.
bool Window::saveScreenshot(const std::string& path) {
    Impl& m = *impl_;
    SDL_GL_MakeCurrent(m.window, m.context);
    Pixels px;
    px.width = m.width;
    px.height = m.height;
    const size_t row = static_cast<size_t>(m.width) * 4;
    std::vector<unsigned char> raw(row * static_cast<size_t>(m.height));
    // After a swap the back buffer's content is undefined, so the frame has to come from the front
    // one.
    glf.ReadBuffer(m.swappedSinceDraw ? GL_FRONT : GL_BACK);
    // Rows without padding, as `raw` allots exactly width * 4 bytes to each.
    glf.PixelStorei(GL_PACK_ALIGNMENT, 1);
    glf.ReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glf.ReadBuffer(GL_BACK);
    // GL rows run bottom-up; PNG rows top-down. The framebuffer's alpha is whatever the
    // blending left: a screenshot is opaque.
    px.rgba.resize(raw.size());
    // With 3 rows, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < m.height; ++y)
        std::memcpy(&px.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(m.height - 1 - y) * row],
                    row);
    for (size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
    std::string error;
    if (!writePng(path, px, error)) {
        Log::warning("Screenshot: " + error);
        return false;
    }
    Log::info("Screenshot: " + path);
    return true;
}

// Queues a key event that the next processEvents() handles like a real one, with the same checks
// for repeats and ignored input. A key absent from kKeys posts nothing.
void Window::postKey(Key k, bool down) {
    for (const KeyScancode& ks : kKeys)
        if (ks.key == k) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = SDL_GetWindowID(impl_->window);
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = ks.scancode;
            // The character code is needed as well, because the viewer's keys are recognised by
            // it.
            e.key.keysym.sym = SDL_GetKeyFromScancode(ks.scancode);
            SDL_PushEvent(&e);
            return;
        }
}

// Posts a loss of focus, or with false a request to quit, not a gain of focus.
void Window::postWindowEvent(bool focusLost) {
    SDL_Event e{};
    if (focusLost) {
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(impl_->window);
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    } else {
        e.type = SDL_QUIT;
    }
    SDL_PushEvent(&e);
}

// Queues a touch, or with a negative finger a mouse event. The position is in pixels from the top
// left, as SDL counts; processEvents() flips it.
void Window::postPointer(int finger, Vec2 pixels, TouchPhase phase) {
    const Impl& m = *impl_;
    SDL_Event e{};
    const bool down = phase == TouchPhase::Began,
               up = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    if (finger < 0) {
        // Window events come in screen points.
        const float sx = m.width > 0 ? static_cast<float>(m.pointW) / static_cast<float>(m.width) : 1.0f;
        const float sy = m.height > 0 ? static_cast<float>(m.pointH) / static_cast<float>(m.height) : 1.0f;
        const int x = static_cast<int>(std::lround(pixels.x * sx)),
                  y = static_cast<int>(std::lround(pixels.y * sy));
        if (down || up) {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(m.window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        } else {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(m.window);
            e.motion.x = x;
            e.motion.y = y;
        }
    } else {
        e.type = down ? SDL_FINGERDOWN : up ? SDL_FINGERUP : SDL_FINGERMOTION;
        // The same finger number must give the same id from press to release, since the slots are
        // looked up by it.
        e.tfinger.fingerId = 1000 + finger;
        e.tfinger.x = m.width > 0 ? pixels.x / static_cast<float>(m.width) : 0;
        e.tfinger.y = m.height > 0 ? pixels.y / static_cast<float>(m.height) : 0;
        e.tfinger.pressure = 1;
    }
    SDL_PushEvent(&e);
}

int Window::width() const {
    return impl_->width;
}
int Window::height() const {
    return impl_->height;
}
// Counted by the scene renderer; the UI's geometry is not part of it.
int Window::lastTriangles() const {
    return impl_->renderer->lastTriangles();
}

int Window::lastDrawCalls() const {
    return impl_->renderer->lastDrawCalls();
}

void Window::setDrawnParts(bool sceneMeshes, bool ui) {
    impl_->renderer->setDrawMeshes(sceneMeshes);
    impl_->drawUi = ui;
}
void Window::setDetailLevels(bool on) {
    impl_->renderer->setDetailLevels(on);
}
void Window::setShadowRims(bool on) {
    impl_->ui->setShadowRims(on);
}
double Window::lastUiFill() const {
    return impl_->ui->lastFill();
}
const std::string& Window::glDescription() const {
    return impl_->description;
}

} // namespace engine::gl
