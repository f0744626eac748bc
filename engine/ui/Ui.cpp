/*
 * Works out where UI rectangles lie on the canvas, runs the widgets on them and routes pointers to
 * them. Layout is recomputed on demand: each rectangle asks its parent for its area and scale, and
 * nothing is cached. A pointer going down finds the topmost object under it, then the nearest
 * ancestors that handle a press and a drag; both are kept as handles in a fixed slot table that
 * later moves and the release look up by pointer id. Handlers can hide or destroy objects, so the
 * routing checks its targets again between calls. Scroll views take positions during a drag and do
 * their gliding and springing in lateUpdate.
 */
#include "engine/ui/Ui.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Rect wholeCanvas() {
    return {0, 0, Screen::canvasWidth(), Screen::kCanvasHeight};
}

/// The rectangle whose anchors a child uses: its parent's, unless the parent has none or
/// is a canvas (then the whole canvas).
const RectTransform* layoutParent(const RectTransform& r) {
    const Transform* p = r.transform().parent();
    if (!p) return nullptr;
    const GameObject& po = p->gameObject();
    // Only the direct parent counts. A parent without a rectangle ends the chain too, so the child
    // is laid out on the whole canvas and takes no scale or turn from rectangles further up.
    if (po.get<Canvas>()) return nullptr;
    return po.get<RectTransform>();
}

/// The scale a rectangle applies to itself and to what lies under it.
Vec2 ownScale(const RectTransform& r) {
    const Vec3& ls = r.transform().localScale;
    Vec2 s{ls.x, ls.y};
    const float pixelsPerUnit = Screen::canvasScale();
    // On a screen 1440 pixels high the canvas scale is 2, so a size of 100 becomes 50 canvas
    // units, which is 100 pixels. Children inherit this through totalScale(), and each marked
    // rectangle in a chain divides again, so mark only the outermost one.
    if (r.pixelUnits && pixelsPerUnit > 0) s = s / pixelsPerUnit;
    return s;
}

} // namespace

// ---- layout --------------------------------------------------------------------------

Vec2 RectTransform::localPosition() const {
    const Vec3& p = transform().localPosition;
    return {p.x, p.y};
}

void RectTransform::setLocalPosition(Vec2 p) {
    // Start from the old position so that z is kept.
    Vec3 at = transform().localPosition;
    at.x = p.x;
    at.y = p.y;
    transform().localPosition = at;
}

Vec2 RectTransform::totalScale() const {
    if (gameObject().get<Canvas>()) return {1, 1};
    Vec2 s = ownScale(*this);
    for (const RectTransform* p = layoutParent(*this); p; p = layoutParent(*p)) s = mul(s, ownScale(*p));
    return s;
}

float RectTransform::totalRotation() const {
    if (gameObject().get<Canvas>()) return 0;
    // Turns are summed as signed angles: 350 counts as -10, so a parent at 350 and a child at 20
    // give 10 rather than 370.
    auto signedZ = [](const Transform& t) {
        float z = t.localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    float r = signedZ(transform());
    for (const RectTransform* p = layoutParent(*this); p; p = layoutParent(*p)) r += signedZ(p->transform());
    return r;
}

// Finds the pivot point on the canvas first, then lays the scaled size around it. With an unscaled
// parent of 400 x 200 at (100, 100), a child of 100 x 50 with centred anchor and pivot and local
// position (10, 0) has its pivot at (310, 200) and its corner at (260, 175).
Rect RectTransform::canvasRect() const {
    if (gameObject().get<Canvas>()) return wholeCanvas();
    const RectTransform* parent = layoutParent(*this);
    const Rect pr = parent ? parent->canvasRect() : wholeCanvas();
    const Vec2 ps = parent ? parent->totalScale() : Vec2{1, 1};
    const Vec2 s = mul(ps, ownScale(*this));
    const Vec2 at{pr.x + anchor.x * pr.w, pr.y + anchor.y * pr.h};
    // The position is measured in the parent's units, so it takes the parent's scale and not this
    // rectangle's own.
    const Vec2 pivotPoint = at + mul(localPosition(), ps);
    // The parent's size in this rectangle's own units, for the stretched part.
    const Vec2 own{ps.x != 0 ? pr.w / ps.x : 0, ps.y != 0 ? pr.h / ps.y : 0};
    Rect r;
    // The stretched part was divided by the parent's scale, which is in s again, so it comes out
    // right: a parent 800 wide at scale 2 is 400 own units, and a stretch of 1 at own scale 1
    // gives 400 * 2 = 800.
    r.w = (size.x + stretch.x * own.x) * s.x;
    r.h = (size.y + stretch.y * own.y) * s.y;
    r.x = pivotPoint.x - pivot.x * r.w;
    r.y = pivotPoint.y - pivot.y * r.h;
    // A mirrored rectangle (negative scale) still covers the same area.
    if (r.w < 0) {
        // With a negative width x is the right edge: x = 200, w = -50 becomes x = 150, w = 50. Hit
        // tests and overlap checks rely on sizes that are not negative.
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

// ---- widgets -------------------------------------------------------------------------

std::string_view gapsAsBreaks(std::string_view text, std::string& scratch) {
    // Length of the gap that starts at i, or 0. A gap must follow a word and have another word
    // after it on the same line, so indents, trailing spaces and single spaces stay: "Go  left"
    // breaks after "Go", "Go left" does not.
    auto gapAt = [&](size_t i) {
        if (i == 0 || text[i] != ' ' || text[i - 1] == ' ' || text[i - 1] == '\n') return size_t{0};
        size_t e = i;
        while (e < text.size() && text[e] == ' ') ++e;
        const bool between = e - i >= 2 && e < text.size() && text[e] != '\n' && text[e] != '\r';
        return between ? e - i : size_t{0};
    };
    bool any = false;
    // Look for a gap before writing anything, so that a text without one is returned as it is and
    // scratch is left alone.
    for (size_t i = 0; i < text.size() && !any; ++i) any = gapAt(i) > 0;
    if (!any) return text;
    // The text is still read after this, so it must not be a view into scratch. The result is a
    // view of scratch and holds only until scratch is next changed.
    scratch.clear();
    for (size_t i = 0; i < text.size();) {
        if (const size_t n = gapAt(i)) {
            scratch.push_back('\n');
            i += n;
        } else {
            scratch.push_back(text[i++]);
        }
    }
    return scratch;
}

void Text::fields(Fields& f) {
    f("text", text);
    f("fontSize", fontSize);
    f("alpha", color.a);
    f("bold", bold);
}

void Image::fields(Fields& f) {
    f("sprite", sprite);
    f("fillAmount", fillAmount);
    f("filled", filled);
    f("alpha", color.a);
    f("raycastTarget", raycastTarget);
}

void Slider::setValueFromUser(float v) {
    // The range may run backwards (minValue above maxValue), while clamp needs its bounds in
    // order.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (std::isnan(v)) return;
    v = clamp(v, lo, hi);
    // No call for an unchanged value: dragging on past the end of the range notifies once, when
    // the end is reached. The value is stored before the call, so the handler can read it from the
    // slider.
    if (v == value) return;
    value = v;
    if (onValueChanged) onValueChanged(value);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    // An empty range would divide by zero. A backward range works: from 10 to 0, a value of 7.5
    // gives -2.5 / -10 = 0.25.
    if (std::fabs(range) < 1e-12f) return 0;
    return clamp01((value - minValue) / range);
}

void Slider::fields(Fields& f) {
    f("value", value);
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("vertical", vertical);
    f("interactable", interactable);
    f("showHandle", showHandle);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled() || !onClick) return;
    // Copy first: the handler may rebind or destroy this button.
    auto fn = onClick;
    fn();
}

// ---- scroll view ---------------------------------------------------------------------

namespace {

// How far the content really goes past an edge when the finger asks for overStretch. It grows ever
// more slowly and stays below the view size: 100 asked in a view of 400 gives (1 - 1 / 1.1375) *
// 400, about 48. The sign is kept.
float rubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    const float sign = overStretch < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// One step of a critically damped spring; e approximates exp(-omega * dt), which keeps long frames
// stable. The velocity carries the state, so the caller must hand the same value back next frame.
// From 0 towards 100 at rest, with smoothTime 0.1 and dt 0.02, e is about 0.67 and the step ends
// near 6.2 with a velocity near 536.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

// The view is the rectangle of the scroll object itself. False means one of the two is missing,
// and callers then leave everything unchanged.
bool viewAndContent(const ScrollRect& s, Rect& view, Rect& content) {
    const RectTransform* v = s.gameObject().get<RectTransform>();
    const RectTransform* c = s.content.get();
    if (!v || !c) return false;
    view = v->canvasRect();
    content = c->canvasRect();
    return true;
}

} // namespace

Vec2 ScrollRect::scrollRange() const {
    Rect view, c;
    if (!viewAndContent(*this, view, c)) return {};
    return {c.w - view.w, c.h - view.h};
}

Vec2 ScrollRect::boundsOffset(const Rect& view, const Rect& c) const {
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        // The content's lower edge may range between these two (content larger than the
        // view: it must cover the view; smaller: it must stay inside).
        const float a = viewMin, b = viewMin + viewSize - contentSize;
        // For a view of 400 at x = 0, content 1000 wide may have its left edge from -600 to 0: at
        // 50 the offset is -50, at -300 it is 0. Content 100 wide may sit from 0 to 300.
        const float lo = std::min(a, b), hi = std::max(a, b);
        return clamp(contentMin, lo, hi) - contentMin;
    };
    return {horizontal ? axis(view.x, view.w, c.x, c.w) : 0, vertical ? axis(view.y, view.h, c.y, c.h) : 0};
}

void ScrollRect::moveContent(Vec2 d) {
    RectTransform* c = content.get();
    if (!c) return;
    // Canvas units to the content's local units.
    const RectTransform* p = layoutParent(*c);
    const Vec2 s = p ? p->totalScale() : Vec2{1, 1};
    Vec2 local = c->localPosition();
    // canvasRect() multiplies the local position by the parent's scale, so the move is divided by
    // it: 30 canvas units under a scale of 2 are 15 local ones. An axis scaled to zero cannot move
    // and is left alone.
    if (std::fabs(s.x) > 1e-12f) local.x += d.x / s.x;
    if (std::fabs(s.y) > 1e-12f) local.y += d.y / s.y;
    c->setLocalPosition(local);
}

float ScrollRect::horizontalNormalizedPosition() const {
    Rect view, c;
    if (!viewAndContent(*this, view, c)) return 0;
    // Content no larger than the view has no range to divide by, so the answer is just one end or
    // the other. Otherwise content 1000 wide at -300 in a view of 400 at 0 gives 300 / 600 = 0.5;
    // past an edge the result leaves 0..1.
    if (c.w <= view.w) return view.x > c.x ? 1.0f : 0.0f;
    return (view.x - c.x) / (c.w - view.w);
}

void ScrollRect::setHorizontalNormalizedPosition(float v) {
    Rect view, c;
    if (!viewAndContent(*this, view, c) || std::isnan(v)) return;
    // The inverse of the getter: 0.5 with content 1000 and view 400 puts the left edge at -300.
    // Values outside 0..1 are accepted, and on a scrolling axis lateUpdate() then springs the
    // content back. The velocity is not touched.
    const float wantMin = view.x - v * (c.w - view.w);
    moveContent({wantMin - c.x, 0});
}

float ScrollRect::verticalNormalizedPosition() const {
    Rect view, c;
    if (!viewAndContent(*this, view, c)) return 0;
    if (c.h <= view.h) return view.y > c.y ? 1.0f : 0.0f;
    return (view.y - c.y) / (c.h - view.h);
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
    Rect view, c;
    if (!viewAndContent(*this, view, c) || std::isnan(v)) return;
    const float wantMin = view.y - v * (c.h - view.h);
    moveContent({0, wantMin - c.y});
}

void ScrollRect::beginDrag(Vec2 p) {
    Rect view, c;
    if (!isActiveAndEnabled() || !viewAndContent(*this, view, c)) return;
    dragging_ = true;
    // dragTo() places the content from these two starting points rather than adding up moves, so
    // the resistance at an edge does not build up and the content meets the finger again on the
    // way back.
    pointerStart_ = p;
    contentStart_ = {c.x, c.y};
    if (onBeginDrag) onBeginDrag();
}

void ScrollRect::dragTo(Vec2 p) {
    Rect view, c;
    if (!dragging_ || !viewAndContent(*this, view, c)) return;
    // An axis that does not scroll keeps its present position, so its move below is zero.
    Vec2 want{c.x, c.y};
    if (horizontal) want.x = contentStart_.x + (p.x - pointerStart_.x);
    if (vertical) want.y = contentStart_.y + (p.y - pointerStart_.y);
    // Past an edge the content follows the finger less and less.
    Rect moved = c;
    moved.x = want.x;
    moved.y = want.y;
    const Vec2 off = boundsOffset(view, moved);
    // Adding off puts the content on the edge, and subtracting the rubber distance lets it out
    // again by less. Pulled 100 past the left edge of a view of 400, off is -100 and want becomes
    // 100 - 100 + 48 = 48.
    if (off.x != 0) want.x = want.x + off.x - rubberDelta(off.x, view.w);
    if (off.y != 0) want.y = want.y + off.y - rubberDelta(off.y, view.h);
    moveContent({want.x - c.x, want.y - c.y});
}

void ScrollRect::endDrag() {
    const bool was = dragging_;
    // Cleared before the handler runs, so the handler sees the drag as over and a second endDrag()
    // does not call it again.
    dragging_ = false;
    if (was && onEndDrag) onEndDrag();
}

void ScrollRect::lateUpdate() {
    // Scroll views run on real time, so they glide while the game is paused.
    const float dt = Time::unscaledDeltaTime;
    Rect view, c;
    if (dt <= 0 || !viewAndContent(*this, view, c)) return;
    const Vec2 off = boundsOffset(view, c);
    // While a finger holds the content, dragTo() alone places it; gliding and springing wait for
    // the release.
    if (!dragging_ && (off.x != 0 || off.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        Vec2 pos{c.x, c.y};
        float* v[2] = {&velocity.x, &velocity.y};
        float* p[2] = {&pos.x, &pos.y};
        const float o[2] = {off.x, off.y};
        const bool on[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!on[a]) {
                *v[a] = 0;
                continue;
            }
            if (o[a] != 0) {
                // Beyond an edge the spring runs even with inertia off, and it starts from the
                // current speed, so a fling carries on past the edge before it turns back.
                float speed = *v[a];
                *p[a] = smoothDamp(*p[a], *p[a] + o[a], speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                *v[a] = speed;
            } else if (inertia) {
                *v[a] *= std::pow(clamp(decelerationRate, 0.0f, 1.0f), dt);
                // The speed decays by a power of dt, so frame length does not matter: at a rate of
                // 0.135, two half-second steps keep about 0.367 each, together 0.135. Below 1 unit
                // per second the content stops, or the decay would go on creeping.
                if (std::fabs(*v[a]) < 1) *v[a] = 0;
                *p[a] += *v[a] * dt;
            } else {
                *v[a] = 0;
            }
        }
        moveContent({pos.x - c.x, pos.y - c.y});
        // c was measured before the move, so bring it up to date for the position remembered at
        // the end.
        c.x = pos.x;
        c.y = pos.y;
    }
    if (dragging_ && inertia && havePrev_) {
        const Vec2 now{(c.x - prevContent_.x) / dt, (c.y - prevContent_.y) / dt};
        // Smooths the measured speed so that one jerky frame does not decide the fling: at dt 0.02
        // a fifth of the difference is taken, from 0.1 s on all of it.
        const float k = clamp01(dt * 10);
        velocity = {velocity.x + (now.x - velocity.x) * k, velocity.y + (now.y - velocity.y) * k};
    }
    // Recorded on frames without a drag as well, so that the first frame of a drag is measured
    // against where the content last was and not against an old drag.
    prevContent_ = {c.x, c.y};
    havePrev_ = true;
}

void ScrollRect::fields(Fields& f) {
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("inertia", inertia);
    f("decelerationRate", decelerationRate);
    f("elasticity", elasticity);
    f("velocity", velocity);
}

// ---- pointer routing -----------------------------------------------------------------

namespace {

// What one pointer holds between down and release. The targets are handles because handlers may
// destroy the objects meanwhile. A released slot keeps its id and overWidget until it is claimed
// again or reset.
struct Pointer {
    int id = 0;
    bool used = false; ///< this slot names a pointer (down now, or released since)
    bool down = false;
    bool overWidget = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Handle<GameObject> press;
    Handle<GameObject> drag;
    Vec2 downPoint{};
    Vec2 lastPoint{};
    int64_t stamp = 0;
};

constexpr int kMaxPointers = 16;
// A fixed array, so a Pointer* stays valid while handlers run, even if they send other pointers
// down or call reset(); the contents may change under it, though.
Pointer pointers[kMaxPointers];
int64_t pointerStamp = 0;

std::vector<Canvas*>& canvasList() {
    static std::vector<Canvas*> v = [] {
        std::vector<Canvas*> r;
        r.reserve(64);
        return r;
    }();
    return v;
}

// The first live component of type T. The dynamic cast also finds interfaces such as
// PointerHandler, which is not itself a Component.
template <class T> T* liveOn(const GameObject& o) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled() && !c->destroyed()) return t;
    return nullptr;
}

/// Calls f on every live component of type T on the object. Handlers may add components
/// or switch the object off: walk by index and re-check.
template <class T, class F> void eachLive(GameObject* o, F f) {
    if (!o) return;
    // Turns null if a handler destroys the object, which ends the loop before its components are
    // read again.
    Handle<GameObject> keep(o);
    for (size_t i = 0; keep && i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!c->isActiveAndEnabled() || c->destroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c)) f(*t);
    }
}

// Whether the object stops a pointer, which is wider than handling it: a Button or Slider with
// interactable off still blocks what lies below. An Image that is no raycast target is passed
// over, but another component on the object can still take the pointer.
bool takesPointer(const GameObject& o) {
    if (!o.get<RectTransform>()) return false;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled() || c->destroyed()) continue;
        Component* p = c.get();
        if (auto* img = dynamic_cast<Image*>(p)) {
            if (img->raycastTarget) return true;
            continue;
        }
        if (dynamic_cast<Button*>(p) || dynamic_cast<Slider*>(p) || dynamic_cast<EventTrigger*>(p) ||
            dynamic_cast<ScrollRect*>(p) || dynamic_cast<PointerHandler*>(p))
            return true;
    }
    return false;
}

bool handlesPress(const GameObject& o) {
    return liveOn<Button>(o) || liveOn<Slider>(o) || liveOn<EventTrigger>(o) || liveOn<PointerHandler>(o);
}
// Button is missing here on purpose of the routing: a drag that starts on a button inside a scroll
// view climbs to the scroll view.
bool handlesDrag(const GameObject& o) {
    return liveOn<Slider>(o) || liveOn<ScrollRect>(o) || liveOn<EventTrigger>(o) || liveOn<PointerHandler>(o);
}

template <class Pred> GameObject* nearest(GameObject* o, Pred pred) {
    for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (pred(*o)) return o;
    return nullptr;
}

// Walks in drawing order and lets each later match replace the earlier one, so the last drawn
// wins. Children are tested even where they stick out of their parent's rectangle; a hidden object
// or a disabled canvas cuts off its whole subtree.
void visit(GameObject& o, Vec2 p, GameObject*& top) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    if (Canvas* c = o.get<Canvas>(); c && !c->enabled()) return;
    if (takesPointer(o) && o.get<RectTransform>() && UiInput::touchBox(o).contains(p)) top = &o;
    const auto& kids = o.transform().children();
    for (size_t i = 0; i < kids.size(); ++i) visit(kids[i]->gameObject(), p, top);
}

Pointer* findPointer(int id) {
    for (auto& p : pointers)
        if (p.used && p.id == id) return &p;
    return nullptr;
}

// An id keeps its slot if it has one. Otherwise a slot never used is taken, then the released one
// whose press is oldest, so recent overWidget() answers last longest.
Pointer& claimPointer(int id) {
    if (Pointer* p = findPointer(id)) return *p;
    Pointer* best = nullptr;
    for (auto& p : pointers) {
        if (!p.used) return p;
        if (!p.down && (!best || p.stamp < best->stamp)) best = &p;
    }
    if (!best) best = &pointers[0]; // more fingers than anyone has: reuse the first slot
    return *best;
}

void setSliderFromPoint(Slider& s, Vec2 p) {
    if (!s.interactable) return;
    const RectTransform* rt = s.gameObject().get<RectTransform>();
    if (!rt) return;
    const Rect r = rt->canvasRect();
    float t = 0;
    if (s.vertical)
        t = r.h > 0 ? (p.y - r.y) / r.h : 0;
    else
        t = r.w > 0 ? (p.x - r.x) / r.w : 0;
    // Measured from minValue, so a backward range works too. For a slider from x = 100, 200 wide,
    // with range 0..10, a touch at x = 150 gives 0.25 and sets 2.5. Touches in the grown margin
    // around it clamp to an end.
    s.setValueFromUser(s.minValue + clamp01(t) * (s.maxValue - s.minValue));
}

// A handle can still lead to an object that is marked destroyed or hidden, and neither should get
// events. Call it again after every handler, as the answer may have changed.
GameObject* alive(const Handle<GameObject>& h) {
    GameObject* o = h.get();
    return o && !o->destroyed() && o->activeInHierarchy() ? o : nullptr;
}

} // namespace

Rect UiInput::touchBox(const GameObject& o) {
    const RectTransform* rt = o.get<RectTransform>();
    if (!rt) return {};
    Rect r = rt->canvasRect();
    if (!handlesPress(o)) return r;
    // Each axis grows separately and evenly on both sides: a button 40 wide at x = 100 takes
    // touches from x = 76 to 164.
    if (r.w < kMinTouchSize) r = {r.x - (kMinTouchSize - r.w) / 2, r.y, kMinTouchSize, r.h};
    if (r.h < kMinTouchSize) r = {r.x, r.y - (kMinTouchSize - r.h) / 2, r.w, kMinTouchSize};
    return r;
}

GameObject* UiInput::hit(Vec2 p) {
    World* w = World::current();
    if (!w) return nullptr;
    auto& canvases = canvasList();
    canvases.clear();
    for (const auto& o : w->objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        Canvas* c = o->get<Canvas>();
        if (!c || !c->isActiveAndEnabled()) continue;
        bool nested = false;
        // Only root canvases go on the list. A nested one is reached through its root in visit(),
        // so its own sortOrder has no effect here, and listing it would visit it twice.
        for (const Transform* t = o->transform().parent(); t && !nested; t = t->parent())
            nested = t->gameObject().get<Canvas>() != nullptr;
        if (!nested) canvases.push_back(c);
    }
    // Stable, and no temporary buffer: canvases are few.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j]->sortOrder < canvases[j - 1]->sortOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    GameObject* top = nullptr;
    for (size_t i = 0; i < canvases.size(); ++i) visit(canvases[i]->gameObject(), p, top);
    return top;
}

namespace {
// Rectangles that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Tests the drawn rectangle, not the grown touch box, and returns at the first control found in
// the subtree.
bool controlIn(const GameObject& o, const Rect& r) {
    if (o.destroyed() || !o.activeInHierarchy()) return false;
    if (Canvas* c = o.get<Canvas>(); c && !c->enabled()) return false;
    if (const RectTransform* rt = o.get<RectTransform>();
        rt && handlesPress(o) && overlaps(rt->canvasRect(), r))
        return true;
    const auto& kids = o.transform().children();
    for (size_t i = 0; i < kids.size(); ++i)
        if (controlIn(kids[i]->gameObject(), r)) return true;
    return false;
}
} // namespace

bool UiInput::controlUnder(const Rect& r, int belowSortOrder) {
    World* w = World::current();
    if (!w) return false;
    for (const auto& o : w->objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        Canvas* c = o->get<Canvas>();
        if (!c || !c->isActiveAndEnabled() || c->sortOrder >= belowSortOrder) continue;
        bool nested = false;
        for (const Transform* t = o->transform().parent(); t && !nested; t = t->parent())
            nested = t->gameObject().get<Canvas>() != nullptr;
        if (!nested && controlIn(*o, r)) return true;
    }
    return false;
}

void UiInput::pointerDown(int id, Vec2 p) {
    Pointer& ptr = claimPointer(id);
    // Drops whatever the slot's last press left behind. The slot is filled in before any handler
    // runs, since a handler that hides the pressed object leads to EventTrigger::onLiveChanged(),
    // which looks the press up here.
    ptr = Pointer{};
    ptr.id = id;
    ptr.used = true;
    ptr.down = true;
    ptr.stamp = ++pointerStamp;
    ptr.downPoint = ptr.lastPoint = p;
    GameObject* h = hit(p);
    ptr.overWidget = h != nullptr;
    if (!h) return;
    // Press and drag may land on different objects: on a button in a scroll view the button gets
    // the press and the scroll view the drag.
    GameObject* press = nearest(h, handlesPress);
    GameObject* drag = nearest(h, handlesDrag);
    ptr.press = press;
    ptr.drag = drag;
    ptr.eligibleForClick = press != nullptr;
    // Sliders and the stick follow the finger from the first contact; everything else
    // waits for a real drag.
    ptr.dragging = drag && (liveOn<Slider>(*drag) || liveOn<PointerHandler>(*drag));
    const EventTrigger::PointerEvent e{p, {0, 0}, id};
    eachLive<EventTrigger>(press, [&](EventTrigger& t) { t.pointerDown(e); });
    if (GameObject* o = alive(ptr.press)) eachLive<Slider>(o, [&](Slider& s) { setSliderFromPoint(s, p); });
    if (GameObject* o = alive(ptr.press))
        eachLive<PointerHandler>(o, [&](PointerHandler& s) { s.handlePointerDown(id, p); });
}

void UiInput::pointerMove(int id, Vec2 p) {
    Pointer* ptr = findPointer(id);
    if (!ptr || !ptr->down) return;
    const Vec2 delta = p - ptr->lastPoint;
    ptr->lastPoint = p;
    GameObject* drag = alive(ptr->drag);
    if (!drag) return;
    if (!ptr->dragging) {
        // Distance is measured from the first contact: a move of (5, 6) is 7.8 and still a press,
        // (6, 6) is 8.5 and starts the drag.
        if ((p - ptr->downPoint).length() < kDragThreshold) return;
        ptr->dragging = true;
        eachLive<ScrollRect>(drag, [&](ScrollRect& s) { s.beginDrag(p); });
        // A drag taken by something else (a scroll view behind a button) ends the press.
        if (GameObject* press = alive(ptr->press); press && press != drag && ptr->eligibleForClick) {
            // Cleared before the trigger hears of it, so the release does not send pointerUp a
            // second time and no click follows.
            ptr->eligibleForClick = false;
            const EventTrigger::PointerEvent e{p, {0, 0}, id};
            eachLive<EventTrigger>(press, [&](EventTrigger& t) { t.pointerUp(e); });
        }
        drag = alive(ptr->drag);
        if (!drag) return;
    }
    const EventTrigger::PointerEvent e{p, delta, id};
    eachLive<ScrollRect>(drag, [&](ScrollRect& s) { s.dragTo(p); });
    if ((drag = alive(ptr->drag))) eachLive<Slider>(drag, [&](Slider& s) { setSliderFromPoint(s, p); });
    if ((drag = alive(ptr->drag))) eachLive<EventTrigger>(drag, [&](EventTrigger& t) { t.drag(e); });
    if ((drag = alive(ptr->drag)))
        eachLive<PointerHandler>(drag, [&](PointerHandler& s) { s.handlePointerMove(id, p); });
}

void UiInput::pointerUp(int id, Vec2 p) {
    release(id, p, true);
}

void UiInput::pointerCancel(int id, Vec2 p) {
    release(id, p, false);
}

void UiInput::release(int id, Vec2 p, bool click) {
    Pointer* ptr = findPointer(id);
    if (!ptr || !ptr->down) return;
    // Play the last stretch as a move first, so that sliders and scroll views end where the finger
    // lifted.
    if (p.x != ptr->lastPoint.x || p.y != ptr->lastPoint.y) pointerMove(id, p);
    // Done before the handlers run: if one of them hides the pressed object, onLiveChanged() skips
    // this pointer and sends no second pointerUp.
    ptr->down = false;
    const EventTrigger::PointerEvent e{p, p - ptr->lastPoint, id};
    GameObject* press = alive(ptr->press);
    GameObject* drag = alive(ptr->drag);
    if (ptr->dragging && drag) eachLive<ScrollRect>(drag, [&](ScrollRect& s) { s.endDrag(); });
    // A drag target that is also the press target gets its handlePointerUp in the press branch
    // below, so here it is left out.
    if (ptr->dragging && (drag = alive(ptr->drag)) && drag != press)
        eachLive<PointerHandler>(drag, [&](PointerHandler& s) { s.handlePointerUp(id, p); });
    if (ptr->eligibleForClick && (press = alive(ptr->press))) {
        eachLive<EventTrigger>(press, [&](EventTrigger& t) { t.pointerUp(e); });
        if ((press = alive(ptr->press)))
            eachLive<PointerHandler>(press, [&](PointerHandler& s) { s.handlePointerUp(id, p); });
        // A click needs the release over the same button.
        if (click && (press = alive(ptr->press)) && nearest(hit(p), handlesPress) == press)
            eachLive<Button>(press, [](Button& b) { b.click(); });
    }
    // Let go of the targets but leave the slot in use, so overWidget() still answers for this id
    // after the release.
    ptr->press.reset();
    ptr->drag.reset();
    ptr->dragging = false;
    ptr->eligibleForClick = false;
}

void EventTrigger::onLiveChanged(bool live) {
    if (live || !hasObject()) return;
    for (auto& ptr : pointers) {
        if (!ptr.used || !ptr.down || ptr.press.get() != &gameObject()) continue;
        // The press is over: no release, click or drag follows when the finger lifts.
        const bool held = ptr.eligibleForClick;
        // The slot is cleared before the handler is called, so nothing the handler sets off can
        // release this press again. If a drag had already ended the press, held is false and no
        // second pointerUp is sent.
        ptr.eligibleForClick = false;
        if (ptr.drag.get() == &gameObject()) ptr.drag.reset();
        ptr.press.reset();
        if (held) pointerUp(EventTrigger::PointerEvent{ptr.lastPoint, {0, 0}, ptr.id});
    }
}

bool UiInput::overWidget(int id) {
    const Pointer* p = findPointer(id);
    return p && p->overWidget;
}

bool UiInput::holds(const GameObject& o) {
    for (const auto& p : pointers)
        if (p.used && p.down && (p.press.get() == &o || p.drag.get() == &o)) return true;
    return false;
}

void UiInput::reset() {
    // Forgets every pointer without telling the widgets: no pointerUp, endDrag or handlePointerUp
    // is sent.
    for (auto& p : pointers) p = Pointer{};
}

NoticeStrip makeNoticeStrip(World& world, const NoticeStripDef& d) {
    NoticeStrip n;
    GameObject& root = world.create(d.name);
    // Over the overlays a scene makes too (mission 5's fade to black).
    root.add<Canvas>().sortOrder = Canvas::kOverlayOrder + 100;
    root.add<RectTransform>();
    GameObject& strip = world.create(d.name + "Strip", &root);
    // The anchor doubles as the pivot, so the strip stays inside the edge it hangs from: with the
    // default anchor, size and position on a 1280 x 720 canvas it covers x 290 to 990 and y 688 to
    // 720.
    strip.add<RectTransform>(d.anchor, d.size, d.anchor).setLocalPosition(d.position);
    strip.add<Image>(d.back, "rounded").raycastTarget = false; // never in the way of a button
    GameObject& label = world.create(d.name + "Text", &strip);
    // Centred in the strip and a little smaller, which leaves a margin of 5 units at each side and
    // 2 above and below.
    label.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{d.size.x - 10, d.size.y - 4});
    auto& text = label.add<Text>("", 20);
    text.color = d.text;
    // Only the strip is switched off; the root stays active, so showing the notice takes just
    // strip->setActive(true).
    strip.setActive(false);
    world.dontDestroyOnLoad(root);
    n.root = &root;
    n.strip = &strip;
    n.text = &text;
    return n;
}

} // namespace engine
