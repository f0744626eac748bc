// Retained UI widgets. Headless they hold state; the window build draws them.
//
// Layout: every UI object has a RectTransform. Units are canvas units: the canvas is 720
// units high and as wide as the screen's aspect makes it (1280 at 16:9), origin bottom
// left. A rectangle sits at `anchor` (a point of its parent's rectangle, 0..1 on each
// axis) plus the object's transform localPosition (x, y), is `size` large around its
// `pivot`, and is scaled by localScale and turned by the local z angle of the transform.
// Under a rectangle marked `pixelUnits` the units are screen pixels instead.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color rgb(int r, int g, int b, float a = 1) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0; ///< bottom-left corner and size
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

/// The screen in pixels, and the canvas it maps to.
struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float dpi = 160;
    static constexpr float kCanvasHeight = 720;
    static float canvasScale() { return height / kCanvasHeight; } ///< pixels per canvas unit
    static float canvasWidth() { return width / canvasScale(); }
    static Vec2 toCanvas(Vec2 pixels) { return pixels / canvasScale(); }
    static Vec2 toPixels(Vec2 canvas) { return canvas * canvasScale(); }
};

/// Root of a UI tree; its rectangle is the whole canvas. Higher sortOrder draws on top;
/// from kOverlayOrder on, even over what behaviours draw in onGUI.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    static constexpr int kOverlayOrder = 30000;
    int sortOrder = 0;
};

class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    RectTransform() = default;
    RectTransform(Vec2 anchor_, Vec2 size_, Vec2 pivot_ = {0.5f, 0.5f})
        : anchor(anchor_), pivot(pivot_), size(size_) {}
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    /// Fractions of the parent's size added to `size`, per axis, worked out again at every
    /// layout: {1, 1} with a size of {0, 0} covers the parent whatever the window's shape,
    /// {1, 0} takes its width only. Full-screen panels use it so that a window resized
    /// while running is covered edge to edge.
    Vec2 stretch{0, 0};
    /// This rectangle and everything under it measure in screen pixels rather than canvas
    /// units (its size, its children's positions and sizes), at any window size: for
    /// layouts computed from pixel positions, such as marks placed over projected points.
    bool pixelUnits = false;

    /// Local position in canvas units (the transform's x and y).
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 p);
    /// Rectangle on the canvas (scale applied, rotation ignored).
    Rect canvasRect() const;
    /// Total scale from the canvas down to this rectangle.
    Vec2 totalScale() const;
    /// Total rotation in degrees about the pivot.
    float totalRotation() const;
    /// Is a canvas point inside this (unrotated) rectangle?
    bool contains(Vec2 canvasPoint) const { return canvasRect().contains(canvasPoint); }
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
    ENGINE_COMPONENT(Text)
public:
    Text() = default;
    explicit Text(std::string t, int size = 28) : text(std::move(t)), fontSize(size) {}
    std::string text;
    int fontSize = 28; ///< canvas units
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    /// Drawn with each run of two or more spaces between words as a line break: for texts
    /// written as lines run together with a gap between them.
    bool breakAtGaps = false;
    void fields(Fields& f) override;
};

/// `text` with each run of two or more spaces between two words made a line feed, into
/// `scratch` (reused, so a steady text costs no allocation); `text` itself when it has none.
std::string_view gapsAsBreaks(std::string_view text, std::string& scratch);

enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A filled shape. `sprite` names one of the built-in shapes the renderer knows:
/// "" (rectangle), "rounded", "circle", "ring", "arrow", "needle", "star", "triangle",
/// "icon:NAME" (a drawn glyph such as "icon:pause"), or a texture file under assets/.
class Image : public Component {
    ENGINE_COMPONENT(Image)
public:
    Image() = default;
    explicit Image(Color c, std::string s = "") : color(c), sprite(std::move(s)) {}
    Color color = Color::white();
    std::string sprite;
    float fillAmount = 1; ///< 0..1, used when `filled`
    bool filled = false;
    FillMethod fillMethod = FillMethod::Radial360;
    bool raycastTarget = true;
    void fields(Fields& f) override;
};

/// 0..1 slider; dragging moves `value` (the window build and the scenario runner both
/// go through setValueFromUser, which clamps into minValue..maxValue and calls
/// onValueChanged when the value changes).
class Slider : public Component {
    ENGINE_COMPONENT(Slider)
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool vertical = false;
    bool interactable = true;
    /// False draws a read-out: the filled bar over the whole length and no handle, so a
    /// value bar does not look like something to drag (leave interactable false too).
    bool showHandle = true;
    std::function<void(float)> onValueChanged;
    void setValueFromUser(float v);
    /// Normalised 0..1 position of the handle.
    float normalizedValue() const;
    void fields(Fields& f) override;
};

/// A button bound to one public operation.
class Button : public Component {
    ENGINE_COMPONENT(Button)
public:
    bool interactable = true;
    std::function<void()> onClick;
    /// Bind to an operation of a behaviour; the call is skipped once that behaviour is gone.
    template <class T> void bind(T& target, void (T::*fn)()) {
        Handle<T> h(&target);
        onClick = [h, fn] {
            if (T* t = h.get()) (t->*fn)();
        };
    }
    /// Use the button as a tap would (only when interactable and shown).
    void click();
};

/// Pointer down / up / drag on the object's rectangle.
class EventTrigger : public Component {
    ENGINE_COMPONENT(EventTrigger)
public:
    struct PointerEvent {
        Vec2 position; ///< canvas units
        Vec2 delta;    ///< canvas units since the last event
        int pointerId = 0;
    };
    std::function<void(const PointerEvent&)> onPointerDown;
    std::function<void(const PointerEvent&)> onPointerUp;
    std::function<void(const PointerEvent&)> onDrag;
    template <class T> void bindDown(T& target, void (T::*fn)()) { onPointerDown = wrap(target, fn); }
    template <class T> void bindUp(T& target, void (T::*fn)()) { onPointerUp = wrap(target, fn); }
    void pointerDown(const PointerEvent& e) {
        if (onPointerDown) onPointerDown(e);
    }
    void pointerUp(const PointerEvent& e) {
        if (onPointerUp) onPointerUp(e);
    }
    void drag(const PointerEvent& e) {
        if (onDrag) onDrag(e);
    }

protected:
    /// Hidden or switched off under a held pointer: the release comes now, as the finger
    /// that pressed it can no longer be seen to lift.
    void onLiveChanged(bool live) override;

private:
    template <class T> static std::function<void(const PointerEvent&)> wrap(T& target, void (T::*fn)()) {
        Handle<T> h(&target);
        return [h, fn](const PointerEvent&) {
            if (T* t = h.get()) (t->*fn)();
        };
    }
};

/// Scroll view over a `content` rectangle larger than the view, with inertia and an
/// elastic edge. Normalised positions run 0..1 (0 = left/bottom).
class ScrollRect : public Behaviour {
    ENGINE_COMPONENT(ScrollRect)
public:
    Handle<RectTransform> content;
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f; ///< fraction of the speed kept per second
    float elasticity = 0.1f;         ///< seconds to spring back from beyond an edge
    Vec2 velocity{};                 ///< canvas units per second
    /// Called when a drag begins (before the content moves) and when it ends, for
    /// behaviours that snap or page the view.
    std::function<void()> onBeginDrag;
    std::function<void()> onEndDrag;

    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);
    bool dragging() const { return dragging_; }

    void beginDrag(Vec2 canvasPoint);
    void dragTo(Vec2 canvasPoint);
    void endDrag();
    void lateUpdate() override;
    void fields(Fields& f) override;

private:
    Vec2 scrollRange() const;
    /// How far the content must move (canvas units) to sit inside its allowed range.
    Vec2 boundsOffset(const Rect& view, const Rect& contentRect) const;
    void moveContent(Vec2 canvasDelta);
    bool dragging_ = false;
    Vec2 pointerStart_{}; ///< canvas point where the drag began
    Vec2 contentStart_{}; ///< content's lower-left corner then, canvas units
    Vec2 prevContent_{};  ///< content's lower-left corner at the last lateUpdate
    bool havePrev_ = false;
};

/// A component that takes the raw pointer stream of UiInput while it holds a pointer
/// (the on-screen stick). It is hit like a widget, over its own rectangle.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void handlePointerDown(int id, Vec2 canvasPoint) = 0;
    virtual void handlePointerMove(int id, Vec2 canvasPoint) = 0;
    virtual void handlePointerUp(int id, Vec2 canvasPoint) = 0;
};

/// Pointer routing for the retained UI: finds the topmost live widget under a canvas
/// point (Button, Slider, EventTrigger, ScrollRect, PointerHandler) and drives it. The
/// window build feeds it touches and the mouse; the scenario runner uses the widgets
/// directly.
///
/// Topmost means drawn last: canvases by rising sortOrder (then creation order), each
/// in hierarchy order. An Image with raycastTarget blocks what lies below it; a hit on a
/// child goes to the nearest ancestor that handles the event, as with a button's label.
/// A press is a click when it is released over the same button and no drag took it
/// over; a drag starts after a few canvas units of movement (at once for sliders and
/// the stick) and goes to the nearest ScrollRect, Slider, EventTrigger or stick.
/// Pointer ids are the touch finger ids (the mouse uses its own id), so TouchInput can
/// leave out touches that went down on a widget.
class UiInput {
public:
    static void pointerDown(int id, Vec2 canvasPoint);
    static void pointerMove(int id, Vec2 canvasPoint);
    static void pointerUp(int id, Vec2 canvasPoint);
    /// The system took the pointer (a cancelled touch): everything it held lets go, as on
    /// a release, but nothing is clicked.
    static void pointerCancel(int id, Vec2 canvasPoint);
    /// True when the pointer went down on a widget (so it is not a camera drag).
    static bool overWidget(int id);
    /// True while a pointer that is down pressed or drags `o` (a finger still on it).
    static bool holds(const GameObject& o);
    static void reset();
    /// The topmost object under a canvas point that takes pointer events, or nullptr.
    static GameObject* hit(Vec2 canvasPoint);
    /// Does a live control (a button, slider, event trigger or the stick) on a canvas drawn
    /// below `belowSortOrder` overlap this canvas rectangle? Something drawn over the game
    /// (a banner) asks, to keep off the game's controls.
    static bool controlUnder(const Rect& r, int belowSortOrder);
    /// Where a control takes touches: its rectangle, grown about its centre to at least
    /// kMinTouchSize on each side (a thumb's width: 44 CSS pixels on a phone 360 CSS pixels
    /// high), so a small button still takes a thumb. Other objects: their rectangle.
    static Rect touchBox(const GameObject& o);
    static constexpr float kMinTouchSize = 88; ///< canvas units
    static constexpr float kDragThreshold = 8; ///< canvas units

private:
    static void release(int id, Vec2 canvasPoint, bool click);
};

/// A one-line notice strip on an overlay canvas of its own, drawn over everything and kept
/// across scene loads; it takes no touches. Built hidden, with an empty text.
struct NoticeStripDef {
    std::string name;        ///< the root; the strip and its text are "<name>Strip", "<name>Text"
    Vec2 anchor{0.5f, 1.0f}; ///< also the strip's pivot
    Vec2 position{};         ///< canvas units from the anchor
    Vec2 size{700, 32};
    Color back{0, 0, 0, 0.8f};
    Color text = Color::white();
};
struct NoticeStrip {
    GameObject* root = nullptr;
    GameObject* strip = nullptr;
    Text* text = nullptr;
};
NoticeStrip makeNoticeStrip(World& world, const NoticeStripDef& d);

} // namespace engine
