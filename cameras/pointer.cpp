#include "cameras/pointer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "game/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using engine::Screen;
using engine::Vec2;
using engine::Vec3;

namespace {

// The arrows keep to a rectangle of 85 % of the half-width and half-height around the
// centre, clear of the screen's edge.
constexpr float kBorder = 0.85f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kRadToDeg = 57.29578f;
// Markers are a tenth of the screen height square.
constexpr float kMarkerHalf = 0.05f;

float screenW() {
    return static_cast<float>(Screen::width);
}
float screenH() {
    return static_cast<float>(Screen::height);
}

// These lines go out every frame and are seldom read: their text is made only when it is.
size_t countLine(const engine::Log::LineArgs& a, char* out, size_t capacity) {
    const int n =
        std::snprintf(out, std::min<size_t>(capacity, 48), "objects length%zu", static_cast<size_t>(a.n));
    return n > 0 ? std::min(static_cast<size_t>(n), std::min<size_t>(capacity, 48) - 1) : 0;
}

void logCount(size_t count) {
    engine::Log::LineArgs a;
    a.n = count;
    engine::Log::writeLater(engine::LogLevel::Debug, countLine, a);
}

size_t screenPositionLine(const engine::Log::LineArgs& a, char* out, size_t capacity) {
    static constexpr char kText[] = "Screen Position";
    constexpr size_t kLen = sizeof kText - 1;
    if (capacity < kLen + 96) return 0;
    std::memcpy(out, kText, kLen);
    return kLen + engine::toChars(Vec3{a.f[0], a.f[1], a.f[2]}, out + kLen, 96);
}

void logScreenPosition(Vec3 p) {
    engine::Log::LineArgs a;
    a.f[0] = p.x;
    a.f[1] = p.y;
    a.f[2] = p.z;
    engine::Log::writeLater(engine::LogLevel::Debug, screenPositionLine, a);
}

} // namespace

// ---- each frame ----------------------------------------------------------------------------

void pointer::lateUpdate() {
    paint();
    cleanPool();
}

bool pointer::markable(const engine::GameObject& target, const engine::Camera* camera) const {
    return target.tag != PlayerTag && camera && !game::session.isComplete;
}

bool pointer::onScreen(Vec3 p) {
    return p.z > 0 && p.x > 0 && p.y > 0 && p.x < screenW() && p.y < screenH();
}

pointer::Placement pointer::placeArrow(Vec3 p) {
    const float W = screenW(), H = screenH();
    // A point behind the camera projects through the centre to the opposite side.
    if (p.z < 0) {
        p.x = -p.x;
        p.y = -p.y;
    }
    const float dx = p.x - W * 0.5f;
    const float dy = p.y - H * 0.5f;
    const float theta = std::atan2(dy, dx) - kQuarterTurn;
    const float c = std::cos(theta);
    const float s = -std::sin(theta);
    const float m = c / s;
    // Where the line from the centre meets the top or bottom of the border, unless it
    // leaves through a side first.
    float Y = c > 0 ? kBorder * H * 0.5f : -(kBorder * H * 0.5f);
    float X = Y / m;
    const float bx = kBorder * W * 0.5f;
    if (X > bx) {
        X = bx;
        Y = bx * m;
    } else if (X < -bx) {
        X = -bx;
        Y = -bx * m;
    }
    return {{X, Y}, theta * kRadToDeg + 180};
}

void pointer::paint() {
    arrowPoolCursor = 0;
    engine::world().findAllWithTag(EnemyTag, targets_);
    logCount(targets_.size());
    if (targets_.empty()) return;

    const engine::Camera* camera = engine::Camera::main();
    for (engine::GameObject* target : targets_) {
        if (!markable(*target, camera) || game::session.isFailed || game::session.isPause) continue;
        const Vec3 p = camera->worldToScreenPoint(target->transform().position());
        logScreenPosition(p);
        if (onScreen(p)) continue;

        const Placement at = placeArrow(p);
        if (engine::Time::timeScale == 0) continue;
        // A target at a position that is not a number has no direction to point in.
        if (!std::isfinite(at.position.x) || !std::isfinite(at.position.y)) continue;
        engine::Image* arrow = getArrow();
        if (!arrow) continue;
        arrow->color = {1, 0, 0, 1};
        engine::Transform& t = arrow->transform();
        t.localPosition = {at.position.x, at.position.y, 0};
        t.localRotation = engine::Quat::euler(0, 0, at.degrees);
    }
}

engine::Image* pointer::getArrow() {
    const auto cursor = static_cast<size_t>(arrowPoolCursor < 0 ? 0 : arrowPoolCursor);
    if (cursor < arrowPool.size() && arrowPool[cursor] && !arrowPool[cursor]->destroyed()) {
        ++arrowPoolCursor;
        return arrowPool[cursor].get();
    }
    if (!arrowPrefeb) return nullptr;
    engine::GameObject& clone = engine::world().instantiate(arrowPrefeb->gameObject(), &gameObject());
    clone.setActive(true);
    engine::Image* image = clone.get<engine::Image>();
    // An arrow destroyed by someone else leaves a dead slot: the new clone takes it.
    if (cursor < arrowPool.size())
        arrowPool[cursor] = image;
    else
        arrowPool.emplace_back(image);
    arrowPoolCursor = static_cast<int32_t>(cursor) + 1;
    return image;
}

void pointer::cleanPool() {
    if (arrowPoolCursor < 0) arrowPoolCursor = 0;
    while (static_cast<size_t>(arrowPoolCursor) < arrowPool.size()) {
        engine::Handle<engine::Image> last = arrowPool.back();
        arrowPool.pop_back();
        if (last) engine::destroy(last->gameObject());
    }
}

void pointer::resetPool() {
    arrowPoolCursor = 0;
}

// ---- the GUI pass --------------------------------------------------------------------------

void pointer::onGUI() {
    engine::world().findAllWithTag(EnemyTag, targets_);
    const engine::Camera* camera = engine::Camera::main();
    const float H = screenH();
    for (engine::GameObject* target : targets_) {
        if (!markable(*target, camera)) continue;
        const Vec3 p = camera->worldToScreenPoint(target->transform().position());
        if (!onScreen(p)) continue;
        indicatrPos = p;
        if (engine::Time::timeScale != 0 && IndicatorTex) {
            // GUI rectangles count from the top of the screen.
            const float side = 2 * kMarkerHalf * H;
            const float top = (H - p.y) - kMarkerHalf * H;
            if (top < keepClearAtTop * engine::Screen::canvasScale()) continue;
            engine::Gui::drawTexture({p.x - kMarkerHalf * H, top, side, side}, IndicatorTex->name);
        }
    }
}

void pointer::fields(engine::Fields& f) {
    f("arrowPrefeb", arrowPrefeb);
    f("arrowPool", arrowPool);
    f("arrowPoolCursor", arrowPoolCursor);
    f("PlayerTag", PlayerTag);
    f("EnemyTag", EnemyTag);
    f("indicatrPos", indicatrPos);
    f("IndicatorTex", IndicatorTex);
}

void pointer::operations(engine::Operations& o) {
    o("paint", [this] { paint(); });
    o("cleanPool", [this] { cleanPool(); });
    o("resetPool", [this] { resetPool(); });
}
