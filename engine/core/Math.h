// Vectors, quaternions and the easing/rounding helpers every behaviour shares.
//
// Coordinates: y up, an object's forward axis is its local +z, x is to its right.
// Euler angles are degrees: x pitch (positive lowers the nose), y heading (positive
// turns right), z bank (positive lifts the right wing). Composition applies z, then x,
// then y: q = yaw(y) * pitch(x) * bank(z).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
/// Angle between two directions in degrees, 0 to 180.
float angleBetween(Vec3 a, Vec3 b);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees);
    /// Degrees, composed as yaw(y) * pitch(x) * bank(z).
    static inline Quat euler(float x, float y, float z);
    static inline Quat eulerUncached(float x, float y, float z);
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
    /// Rotation whose forward (+z) looks along `forward`, keeping `up` as close as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        if (l < 1e-12f) return {};
        return {x / l, y / l, z / l, w / l};
    }
    bool operator==(const Quat&) const = default;
};

// Inline: it runs for every attitude write and every rotate(). Most turns are about one
// axis (a heading change, a spinning prop), which needs one sine and one cosine, not six;
// the result is the same as the full product with the other two angles zero.
inline Quat Quat::euler(float x, float y, float z) {
    // Many objects turn by the same angle in a frame (a rate times the frame time): the
    // last answer is kept. Compared bit for bit, so a -0 is not taken for a 0.
    thread_local float lastIn[3] = {0, 0, 0};
    thread_local Quat lastOut{};
    const float in[3] = {x, y, z};
    if (std::memcmp(in, lastIn, sizeof in) == 0) return lastOut;
    std::memcpy(lastIn, in, sizeof in);
    lastOut = eulerUncached(x, y, z);
    return lastOut;
}

inline Quat Quat::eulerUncached(float x, float y, float z) {
    if (y == 0 && z == 0) {
        const float h = x * kDeg2Rad * 0.5f;
        return {std::sin(h), 0, 0, std::cos(h)};
    }
    if (x == 0 && z == 0) {
        const float h = y * kDeg2Rad * 0.5f;
        return {0, std::sin(h), 0, std::cos(h)};
    }
    if (x == 0 && y == 0) {
        const float h = z * kDeg2Rad * 0.5f;
        return {0, 0, std::sin(h), std::cos(h)};
    }
    // yaw(y) * pitch(x) * bank(z), multiplied out.
    const float hx = x * kDeg2Rad * 0.5f, hy = y * kDeg2Rad * 0.5f, hz = z * kDeg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}
Quat slerp(const Quat& a, const Quat& b, float t);

// ---- shared easing and rounding ------------------------------------------------

inline float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
template <class T> constexpr T clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

/// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp01(t);
}
/// Shortest signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
/// Like Lerp, along the shorter arc between two angles in degrees.
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
/// Nearest integer; halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, -5.5 -> -6).
int32_t RoundToInt(float v);
float Round(float v);

// The number formats the game's texts use.
/// At least two digits, zero padded ("05", "123", "-05"); the value is rounded first.
std::string format00(float v);
/// At least three digits, zero padded ("007").
std::string format000(float v);
/// Three decimals ("1.350").
std::string format0_000(float v);

std::string toString(Vec3 v);
/// The text of toString, written into `out` (cut to fit, always terminated); returns its
/// length. For texts made every frame, where a new string would allocate.
size_t toChars(Vec3 v, char* out, size_t size);

} // namespace engine
