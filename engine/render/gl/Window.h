// The desktop front end: an SDL2 window with an OpenGL 3.3 core context, the renderer of
// the scene and the retained UI, the input feed (keyboard, mouse and touch), and the
// OpenAL sound device. Only the app includes this; game code never sees SDL, GL or AL.
// The browser build implements the same class on the page's canvas (engine/web/WebWindow.cpp).
//
// One frame, as the app runs it:
//   InputFeed::beginFrame(); if (!window->processEvents()) quit;
//   if (window->focusLost()) pause the mission;
//   world.frame(dt); window->draw(world); [window->saveScreenshot(path);] window->swap();
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::gl {

struct WindowOptions {
    int width = 1280, height = 720; ///< window size in screen points
    bool fullscreen = false;
    bool vsync = true;
    std::string assetDir; ///< the assets/ directory (fonts, sprite textures)
    /// > 0: held throttle keys move by this many seconds' worth each frame, whatever the
    /// real time (a recorded session runs at a fixed step).
    float inputStep = 0;
    /// Keys, mouse and fingers are not given to the game (a replay plays its own input);
    /// closing, resizing and F11 still work.
    bool ignoreInput = false;
    /// Multisample anti-aliasing, samples a pixel (0 off); -1 picks: 4 on a graphics card,
    /// off on a software rasteriser, where it costs the most. VANTOREL_MSAA overrides it.
    int samples = -1;
};

/// A gamepad's axes and buttons, numbered as SDL's game controller numbers them.
/// A control of the replay viewer, drawn over the game and never part of it (pixels
/// from the window's top left).
struct OverlayButton {
    float x = 0, y = 0, w = 0, h = 0;
    std::string label;
    bool lit = false;
    bool operator==(const OverlayButton&) const = default;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
enum class GamepadButton { A, B, X, Y, Back, Guide, Start };

class Window {
public:
    /// Open the window; nullptr, with one log line, when there is no display (or no
    /// OpenGL 3.3).
    static std::unique_ptr<Window> create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Call once a frame, after InputFeed::beginFrame(). Feeds the raw input (keys, the
    /// mouse as touch 0 and as the mouse, SDL touches as touches 1..10), the UI pointer
    /// routing in canvas units, and the window size into Screen. Keys work the flight
    /// screen too: arrows/WASD are the axes (TouchInput reads the held keys), Shift/Page Up
    /// and Ctrl/Page Down move the slider on "Throttle" by 0.5 a second, G, C and Space tap
    /// "landingDownGear", "switchCamera" and "boostButton", B holds "brakeHold", Escape is
    /// the back key. F11 toggles fullscreen. False once the window has been closed.
    bool processEvents();
    /// True once after the window lost focus or was minimised (the app pauses a mission).
    bool focusLost();
    /// True once after the window got the focus back or was restored.
    bool focusGained();
    /// Draw the frame: every live camera in depth order, then every live Canvas, then the
    /// GUI pass of the frame (Gui::commands()). Call after World::frame().
    void draw(World& world);
    /// Resize the window (screen points); nothing in full screen.
    void setSize(int width, int height);
    /// The window is narrower than the layout's narrowest aspect (4:3): draw() shows a card
    /// asking for a wider window instead of the game, which gets no input meanwhile; going
    /// narrow reports focusLost(), coming back focusGained().
    bool narrow() const;
    void swap();
    /// Write the frame just drawn as a PNG (call between draw() and swap(); after swap()
    /// it reads the front buffer). False, with a log line, on failure.
    bool saveScreenshot(const std::string& pngPath);

    /// Queue input as the system would deliver it, for tests and demos: it goes through
    /// processEvents() like a real key press, focus change (true) or close (false).
    void postKey(Key k, bool down);
    void postWindowEvent(bool focusLost);
    /// A mouse button (finger < 0) or a finger (0..9) at `pixels` from the window's top
    /// left; Began presses, Moved drags, Ended releases.
    void postPointer(int finger, Vec2 pixels, TouchPhase phase);

    /// A gamepad made in software through SDL's virtual joystick, for tests: it arrives
    /// as a real one does (hot-plug). Axes run -32768..32767 (triggers 0..32767). False
    /// when SDL cannot make one.
    bool attachVirtualGamepad();
    void setVirtualGamepadAxis(GamepadAxis axis, int value);
    void setVirtualGamepadButton(GamepadButton button, bool down);
    void detachVirtualGamepad();
    /// The desktop's browser opens `url` (SDL's URL call, no shell); false, with a log
    /// line, when it cannot. Callers check the link first.
    bool openUrl(const std::string& url);
    /// Put `text` on the clipboard; false, with a log line, when it cannot.
    bool copyToClipboard(const std::string& text);
    /// What the clipboard holds ("" when nothing, or it cannot be read).
    std::string clipboardText() const;

    /// While the game's input is ignored (a replay plays), the keys pressed ('1', '2', '4',
    /// 'p', ' ', '.', 'n', and Escape as '\x1b') and the left clicks (pixels from the top left)
    /// are kept here for the replay viewer instead. Each call empties them.
    std::string takeViewerKeys();
    bool takeViewerClick(Vec2& topLeftPixels);
    /// Switch the game's input off (a replay starts to play) or on again; what was held is
    /// let go first.
    void setIgnoreInput(bool ignore);
    /// Controls drawn over everything until replaced (an empty list draws none).
    void setOverlay(const std::vector<OverlayButton>& buttons);

    /// Gamepads open now.
    int gamepads() const;

    /// Drawable size in pixels (also in Screen::width / height).
    int width() const;
    int height() const;
    /// Triangles of the 3D scene in the last draw, for measurements.
    int lastTriangles() const;
    /// Draw calls of the 3D scene in the last draw.
    int lastDrawCalls() const;
    /// What draw() draws, for measuring what each part of a frame costs: the scenes' meshes
    /// (the sky, shadows and particles are drawn either way) and the UI. Both on unless
    /// changed; a game never turns them off.
    void setDrawnParts(bool sceneMeshes, bool ui);
    /// Off: every shape in full at every distance (no coarser levels, nothing left to the
    /// fog), for comparing frames; on unless changed.
    void setDetailLevels(bool on);
    /// Off: a drop shadow is filled whole under the shape it falls from, as where the fill is
    /// smoothed, for comparing frames; on unless changed (see UiRenderer::setShadowRims()).
    void setShadowRims(bool on);
    /// Pixels the UI's triangles covered in the last draw, each counted as often as it was
    /// filled: the fill work of a software rasteriser, for measurements.
    double lastUiFill() const;
    /// "OpenGL 4.5 (llvmpipe ...)": what the driver reported.
    const std::string& glDescription() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// OpenAL Soft sound. Clips are read from `assetDir`/audio/NAME.wav (or `assetDir`/NAME.wav
/// when there is no audio/ below it). With no sound card it logs one line and returns
/// makeSilentAudioDevice(): an OpenAL context that mixes into nothing costs megabytes for
/// the same silence. `mixWithoutCard` opens OpenAL's null output or a loopback device
/// instead (the tests use it to drive OpenAL on a machine without sound).
std::unique_ptr<AudioDevice> makeOpenAlDevice(const std::string& assetDir, bool mixWithoutCard = false);

} // namespace engine::gl
