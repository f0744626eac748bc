#include "engine/core/Math.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace engine {

float angleBetween(Vec3 a, Vec3 b) {
    float d = std::sqrt(a.sqrLength() * b.sqrLength());
    if (d < 1e-15f) return 0;
    return std::acos(clamp(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float l = d.length();
    if (l <= maxDelta || l < 1e-12f) return target;
    return current + d / l * maxDelta;
}

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

static float wrap360(float a) {
    // fmod leaves anything under a turn as it is; angles read off a rotation always are.
    if (!(std::fabs(a) < 360.0f)) a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix entries for q = Ry * Rx * Rz.
    Quat q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x); // row 1 col 2
    float sx = clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sx);
    if (std::fabs(sx) < 0.9999f) {
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the bank into the heading.
        float m01 = 2 * (q.x * q.y - q.w * q.z);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m01, m00);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-12f)
        r = cross(Vec3{1, 0, 0}, f).sqrLength() > 1e-12f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat slerp(const Quat& a, const Quat& b0, float t) {
    t = clamp01(t);
    Quat b = b0;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float DeltaAngle(float a, float b) {
    float d = b - a;
    if (!(std::fabs(d) < 360.0f)) d = std::fmod(d, 360.0f); // a no-op under a turn
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Round(float v) {
    return std::nearbyint(v);
} // default FE_TONEAREST: halves to even

int32_t RoundToInt(float v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

static std::string padded(float v, int digits) {
    // Read-outs write this every frame: the digits by hand, as printf's "%0*lld" would.
    // A value no whole number can hold (a NaN, an infinity) reads as the nearest one there is.
    const double r = std::nearbyint(static_cast<double>(v));
    constexpr double kLimit = 9.2e18; // under the largest long long
    const long long n = std::isnan(r) ? 0 : static_cast<long long>(std::clamp(r, -kLimit, kLimit));
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = n < 0;
    unsigned long long u =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (end - p < digits) *--p = '0';
    if (negative) *--p = '-';
    return std::string(p, static_cast<size_t>(end - p));
}

std::string format00(float v) {
    return padded(v, 2);
}
std::string format000(float v) {
    return padded(v, 3);
}

std::string format0_000(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

std::string toString(Vec3 v) {
    char buf[96];
    toChars(v, buf, sizeof buf);
    return buf;
}

namespace {

/// printf's "%g" of a float (as a double), written at `p`; returns the end. The digits come
/// from the float's shortest round-trip form, rounded to six; that is exact except when the seventh
/// digit is a lone 5, where the rounding needs the exact value and printf decides.
char* writeG(char* p, float f) {
    const double d = static_cast<double>(f);
    if (f == 0) {
        if (std::signbit(f)) *p++ = '-';
        *p++ = '0';
        return p;
    }
    // Subnormals have fewer digits of their own than printf shows: printf writes them.
    if (!std::isnormal(f)) return p + std::snprintf(p, 32, "%g", d);
    char sci[40];
    // The float's own shortest form: no six-digit rounding boundary can lie between it and
    // the exact value unless it is that boundary (the lone 5 below).
    char* const e = std::to_chars(sci, sci + sizeof sci - 1, f, std::chars_format::scientific).ptr;
    *e = '\0';
    // sci: [-]d[.ddd]e[+-]XX
    const char* s = sci;
    const bool negative = *s == '-';
    if (negative) ++s;
    char digits[24];
    int n = 0;
    const char* q = s;
    for (; q < e && *q != 'e'; ++q)
        if (*q != '.') digits[n++] = *q;
    int exponent = 0;
    const bool below = q[1] == '-';
    for (const char* x = q + 2; x < e; ++x) exponent = exponent * 10 + (*x - '0');
    if (below) exponent = -exponent;
    if (n > 6) {
        const bool lonelyFive = digits[6] == '5' && n == 7;
        if (lonelyFive) return p + std::snprintf(p, 32, "%g", d);
        const bool up = digits[6] > '5' || (digits[6] == '5' && n > 7);
        n = 6;
        if (up) {
            int i = 5;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                for (int k = 1; k < 6; ++k) digits[k] = '0';
                ++exponent;
            }
        }
    }
    while (n > 1 && digits[n - 1] == '0') --n;
    if (negative) *p++ = '-';
    if (exponent < -4 || exponent >= 6) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            for (int i = 1; i < n; ++i) *p++ = digits[i];
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int a = exponent < 0 ? -exponent : exponent;
        if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
        *p++ = static_cast<char>('0' + a / 10 % 10);
        *p++ = static_cast<char>('0' + a % 10);
        return p;
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > exponent; --i) *p++ = '0';
        for (int i = 0; i < n; ++i) *p++ = digits[i];
        return p;
    }
    for (int i = 0; i <= exponent; ++i) *p++ = i < n ? digits[i] : '0';
    if (n > exponent + 1) {
        *p++ = '.';
        for (int i = exponent + 1; i < n; ++i) *p++ = digits[i];
    }
    return p;
}

} // namespace

size_t toChars(Vec3 v, char* out, size_t size) {
    if (!out || size == 0) return 0;
    // The text of "%g %g %g", written without printf: these go out every frame.
    char buf[3 * 32 + 2];
    char* p = buf;
    p = writeG(p, v.x);
    *p++ = ' ';
    p = writeG(p, v.y);
    *p++ = ' ';
    p = writeG(p, v.z);
    const size_t n = std::min(static_cast<size_t>(p - buf), size - 1);
    std::memcpy(out, buf, n);
    out[n] = '\0';
    return n;
}

} // namespace engine
