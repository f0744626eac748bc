// The single-precision trigonometry of the simulation, the same on every build.
//
// Replays are bit-exact, so a flight recorded on the desktop must end on the same state in
// the browser. The platforms' maths libraries do not agree in the last bit: glibc and the
// browser build's libc give different sinf, cosf, tanf, asinf, acosf and atan2f for many
// arguments (+, -, *, / and sqrt are exact IEEE operations on both, and powf, fmodf and the
// roundings agree). These definitions replace the library's under the same names, so our
// code and Bullet's (on the desktop Bullet is a shared library whose calls bind to the
// program's definitions; in the browser it is linked in) use them, whatever compiler built
// the caller.
//
// Each works in double precision with IEEE operations only (built, like everything, with
// -ffp-contract=off), then rounds once to float: the result is the correctly rounded one
// for all but a few arguments in a billion, and it is the same everywhere.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// pi/2 in two parts: the first has 33 significant bits, so k * kPio2Hi is exact for the
// quadrant counts of any argument below 2^20 * pi/2.
constexpr double kInvPio2 = 6.36619772367581382433e-01;
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kTwoPi = 6.28318530717958623200e+00;

// Polynomials for sin and cos on [-pi/4, pi/4].
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

double sinKernel(double x) {
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + z * x * (S1 + z * r);
}

double cosKernel(double x) {
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z * r);
}

/// x = k * pi/2 + r with |r| <= about pi/4; returns r and the quadrant k mod 4.
double reduce(double x, int& quadrant) {
    if (std::fabs(x) <= 0.78539816339744830962) {
        quadrant = 0;
        return x;
    }
    if (std::fabs(x) > 1.6e6) {
        // Far beyond any angle the game makes: brought near first (exactly, though with
        // the rounded 2 pi), then reduced as below. Deterministic, if not precise.
        x = std::fmod(x, kTwoPi);
    }
    const double k = std::nearbyint(x * kInvPio2);
    quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    return (x - k * kPio2Hi) - k * kPio2Lo;
}

double sinD(double x) {
    // sin x is x to double precision there, and a zero keeps its sign.
    if (std::fabs(x) < 7.450580596923828125e-9) return x;
    int q = 0;
    const double r = reduce(x, q);
    switch (q) {
    case 0:
        return sinKernel(r);
    case 1:
        return cosKernel(r);
    case 2:
        return -sinKernel(r);
    default:
        return -cosKernel(r);
    }
}

double cosD(double x) {
    int q = 0;
    const double r = reduce(x, q);
    switch (q) {
    case 0:
        return cosKernel(r);
    case 1:
        return -sinKernel(r);
    case 2:
        return -cosKernel(r);
    default:
        return sinKernel(r);
    }
}

// atan: tables of atan at 0.5, 1, 1.5 and infinity (high and low parts) and a polynomial
// for the reduced argument.
constexpr double kAtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                              9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr double kAtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                              1.39033110312309984516e-17, 6.12323399573676603587e-17};
constexpr double kAT[] = {
    3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
    -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
    6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
    -3.65315727442169155270e-02, 1.62858201153657823623e-02};

double atanD(double x) {
    if (std::isnan(x)) return x;
    const bool negative = std::signbit(x);
    double a = std::fabs(x);
    if (a >= 7.3786976294838206464e19) return negative ? -kAtanHi[3] - kAtanLo[3] : kAtanHi[3] + kAtanLo[3];
    int id = -1;
    if (a < 0.4375) {
        if (a < 7.450580596923828125e-9) return x;
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        a = -1.0 / a;
    }
    const double z = a * a;
    const double w = z * z;
    const double s1 = z * (kAT[0] + w * (kAT[2] + w * (kAT[4] + w * (kAT[6] + w * (kAT[8] + w * kAT[10])))));
    const double s2 = w * (kAT[1] + w * (kAT[3] + w * (kAT[5] + w * (kAT[7] + w * kAT[9]))));
    if (id < 0) return negative ? -(a - a * (s1 + s2)) : a - a * (s1 + s2);
    const double r = kAtanHi[id] - ((a * (s1 + s2) - kAtanLo[id]) - a);
    return negative ? -r : r;
}

constexpr double kPi = 3.1415926535897931160e+00;
constexpr double kPiLo = 1.2246467991473531772e-16;

double atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 1.0) return atanD(y);
    const int m = (std::signbit(y) ? 1 : 0) | (std::signbit(x) ? 2 : 0);
    if (y == 0) {
        switch (m) {
        case 0:
        case 1:
            return y;
        case 2:
            return kPi;
        default:
            return -kPi;
        }
    }
    if (x == 0) return std::signbit(y) ? -kAtanHi[3] - kAtanLo[3] : kAtanHi[3] + kAtanLo[3];
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            const double q = kPi / 4, t = 3 * kPi / 4;
            switch (m) {
            case 0:
                return q;
            case 1:
                return -q;
            case 2:
                return t;
            default:
                return -t;
            }
        }
        switch (m) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return kPi;
        default:
            return -kPi;
        }
    }
    if (std::isinf(y)) return std::signbit(y) ? -kAtanHi[3] - kAtanLo[3] : kAtanHi[3] + kAtanLo[3];
    int ey = 0, ex = 0;
    std::frexp(y, &ey);
    std::frexp(x, &ex);
    const int k = ey - ex;
    double z;
    if (k > 60) {
        z = kAtanHi[3] + 0.5 * kPiLo;
        return std::signbit(y) ? -z : z;
    }
    if (std::signbit(x) && k < -60)
        z = 0.0;
    else
        z = atanD(std::fabs(y / x));
    switch (m) {
    case 0:
        return z;
    case 1:
        return -z;
    case 2:
        return kPi - (z - kPiLo);
    default:
        return (z - kPiLo) - kPi;
    }
}

float sinF(float x) {
    if (!std::isfinite(x)) return x - x;
    return static_cast<float>(sinD(x));
}

float cosF(float x) {
    if (!std::isfinite(x)) return x - x;
    return static_cast<float>(cosD(x));
}

} // namespace

extern "C" {

float sinf(float x) {
    return sinF(x);
}
float cosf(float x) {
    return cosF(x);
}
void sincosf(float x, float* s, float* c) {
    *s = sinF(x);
    *c = cosF(x);
}
float tanf(float x) {
    if (!std::isfinite(x)) return x - x;
    const double d = x;
    return static_cast<float>(sinD(d) / cosD(d));
}
float atanf(float x) {
    return static_cast<float>(atanD(x));
}
float atan2f(float y, float x) {
    return static_cast<float>(atan2D(y, x));
}
float asinf(float x) {
    if (!(std::fabs(x) <= 1.0f)) return (x - x) / (x - x);
    const double d = x;
    return static_cast<float>(atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}
float acosf(float x) {
    if (!(std::fabs(x) <= 1.0f)) return (x - x) / (x - x);
    const double d = x;
    return static_cast<float>(atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

} // extern "C"
