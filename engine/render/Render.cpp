#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

struct Frustum {
    float vx, vy, vw, vh; ///< viewport in pixels
    float focal;          ///< 1 / tan(fov / 2)
    float aspect;
};

Frustum frustumOf(const Camera& c) {
    Frustum f;
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    f.vx = c.viewport.x * w;
    f.vy = c.viewport.y * h;
    f.vw = c.viewport.w * w;
    f.vh = c.viewport.h * h;
    // The clamp keeps the tangent finite and above zero, so the focal length can be divided by; 60
    // degrees gives 1 / tan(30°), about 1.732.
    const float fov = clamp(c.fieldOfView, 0.01f, 179.0f);
    // Asked for every marker each frame, nearly always at the same field of view.
    thread_local float lastFov = -1;
    thread_local float lastFocal = 0;
    // The starting -1 lies outside the clamped range, so a thread's first call computes the focal
    // length.
    if (std::memcmp(&fov, &lastFov, sizeof fov) != 0) {
        lastFov = fov;
        lastFocal = 1.0f / std::tan(fov * 0.5f * kDeg2Rad);
    }
    f.focal = lastFocal;
    f.aspect = f.vh > 0 ? f.vw / f.vh : 1.0f;
    return f;
}

} // namespace

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Frustum f = frustumOf(*this);
    // Camera space without scale: a scaled camera object still sees the same picture.
    const Vec3 local = transform().rotation().inverse() * (world - transform().position());
    float z = local.z;
    // A point in the camera's plane has no projection; nudge it so the result stays finite.
    const float zd = std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
    // Dividing by a negative depth mirrors points behind the camera: with focal and aspect 1, x =
    // 5 lands at 75% of the width for z = 10 but at 25% for z = -10. Callers tell them apart by
    // the returned z, which is the depth before the nudge.
    const float nx = local.x * f.focal / f.aspect / zd;
    const float ny = local.y * f.focal / zd;
    return {f.vx + (nx + 1) * 0.5f * f.vw, f.vy + (ny + 1) * 0.5f * f.vh, z};
}

Vec3 Camera::screenToWorldDirection(Vec2 pixels) const {
    const Frustum f = frustumOf(*this);
    // A viewport without width or height counts as its centre, avoiding a division by zero.
    const float nx = f.vw > 0 ? (pixels.x - f.vx) / f.vw * 2 - 1 : 0;
    const float ny = f.vh > 0 ? (pixels.y - f.vy) / f.vh * 2 - 1 : 0;
    const Vec3 local{nx * f.aspect / f.focal, ny / f.focal, 1};
    return (transform().rotation() * local).normalized();
}

Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    // Asked several times a frame (sound, indicators, touch cameras): look again only
    // when the scene has changed.
    static World* cachedWorld = nullptr;
    static uint64_t cachedStamp = 0;
    static Camera* cached = nullptr;
    if (w == cachedWorld && SceneStamp::now() == cachedStamp) return cached;
    cachedWorld = w;
    cachedStamp = SceneStamp::now();
    cached = nullptr;
    static std::vector<GameObject*> tagged; // the world keeps the list; copied here, no allocation
    w->findAllWithTag("MainCamera", tagged);
    for (GameObject* o : tagged) {
        for (const auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get());
                cam && cam->isActiveAndEnabled() && !cam->destroyed())
                return cached = cam;
    }
    return nullptr;
}

void Camera::allLive(std::vector<Camera*>& out) {
    out.clear();
    World* w = World::current();
    if (!w) return;
    for (const auto& o : w->objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get());
                cam && cam->isActiveAndEnabled() && !cam->destroyed())
                out.push_back(cam);
    }
    // Insertion sort: stable, and unlike std::stable_sort it never allocates (the window
    // build asks every frame).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

void MeshData::computeBounds() {
    // Calling this after the vertices were let go would wipe the bounds to zero.
    if (vertices.empty()) {
        center = extent = {};
        radius = 0;
        return;
    }
    Vec3 lo{vertices[0].px, vertices[0].py, vertices[0].pz}, hi = lo;
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
        hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
    }
    center = (lo + hi) * 0.5f;
    // Full size, not half: corners from 0 to 4 give centre 2 and extent 4.
    extent = hi - lo;
    float r2 = 0;
    for (const Vertex& v : vertices) r2 = std::max(r2, (Vec3{v.px, v.py, v.pz} - center).sqrLength());
    radius = std::sqrt(r2);
}

void ParticleSystem::play() {
    // Counts each request, even one that finds the effect already playing and so leaves its clock
    // running.
    ++playCount_;
    if (playing_) return;
    playing_ = true;
    playTime = 0;
    emitDebt = 0;
}

void ParticleSystem::stop() {
    // Live particles stay in the list; the clock and emission debt are reset by the next play().
    playing_ = false;
}

// A field added to Lighting must be copied here as well, or reset() would leave the previous
// scene's value in force.
void Environment::apply(const Lighting& l) {
    sunDirection = l.sunDirection;
    sunColor = l.sunColor;
    ambient = l.ambient;
    skyTop = l.skyTop;
    skyHorizon = l.skyHorizon;
    fog = l.fog;
    fogStart = l.fogStart;
    fogEnd = l.fogEnd;
    ground = l.ground;
}

} // namespace engine
