// The browser build's libc++ (14) has std::to_chars for integers only. This fills in the
// floating-point overloads the code uses: the shortest form that reads back to the same
// value, plain (fixed or scientific, whichever is shorter; fixed on a tie) or
// scientific, as the standard specifies them. Force-included in the web build only, and
// only where the library lacks them.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars) && _LIBCPP_VERSION < 15000

namespace std {

namespace vantorel_detail {

template <class F> inline bool readsBack(const char* s, F v) {
    if constexpr (sizeof(F) == sizeof(float))
        return std::strtof(s, nullptr) == v;
    else
        return std::strtod(s, nullptr) == v;
}

/// The shortest "%.*e" that reads back to `v` (finite): its significant digits and exponent.
template <class F> inline void shortest(F v, char* digits, int& n, int& exponent, bool& negative) {
    char buf[48];
    const int maxPrecision = sizeof(F) == sizeof(float) ? 9 : 17;
    for (int p = 0; p < maxPrecision; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, static_cast<double>(v));
        if (readsBack(buf, v)) break;
    }
    const char* s = buf;
    negative = *s == '-';
    if (negative) ++s;
    n = 0;
    for (; *s && *s != 'e'; ++s)
        if (*s != '.') digits[n++] = *s;
    exponent = std::atoi(s + 1);
}

template <class F> inline to_chars_result write(char* first, char* last, F v, bool scientificOnly) {
    char out[64];
    int len = 0;
    if (v != v) {
        len = std::snprintf(out, sizeof out, "%s", std::signbit(v) ? "-nan" : "nan");
    } else if (v == F(1) / F(0) || v == -F(1) / F(0)) {
        len = std::snprintf(out, sizeof out, "%s", v < 0 ? "-inf" : "inf");
    } else if (v == 0) {
        len = std::snprintf(out, sizeof out, "%s%s", std::signbit(v) ? "-" : "",
                            scientificOnly ? "0e+00" : "0");
    } else {
        char digits[24];
        int n = 0, e = 0;
        bool negative = false;
        shortest(v, digits, n, e, negative);
        char sci[48];
        int sl = 0;
        if (negative) sci[sl++] = '-';
        sci[sl++] = digits[0];
        if (n > 1) {
            sci[sl++] = '.';
            for (int i = 1; i < n; ++i) sci[sl++] = digits[i];
        }
        sl += std::snprintf(sci + sl, sizeof sci - static_cast<size_t>(sl), "e%c%02d", e < 0 ? '-' : '+',
                            e < 0 ? -e : e);
        if (scientificOnly || e > 40 || e < -40) {
            std::memcpy(out, sci, static_cast<size_t>(sl));
            len = sl;
        } else {
            char fix[64];
            int fl = 0;
            if (negative) fix[fl++] = '-';
            if (e >= 0) {
                for (int i = 0; i <= e || i < n; ++i) {
                    if (i == e + 1) fix[fl++] = '.';
                    fix[fl++] = i < n ? digits[i] : '0';
                }
            } else {
                fix[fl++] = '0';
                fix[fl++] = '.';
                for (int i = 0; i < -e - 1; ++i) fix[fl++] = '0';
                for (int i = 0; i < n; ++i) fix[fl++] = digits[i];
            }
            const bool useFixed = fl <= sl;
            std::memcpy(out, useFixed ? fix : sci, static_cast<size_t>(useFixed ? fl : sl));
            len = useFixed ? fl : sl;
        }
    }
    if (len > last - first) return {last, errc::value_too_large};
    std::memcpy(first, out, static_cast<size_t>(len));
    return {first + len, errc{}};
}

} // namespace vantorel_detail

inline to_chars_result to_chars(char* first, char* last, float v) {
    return vantorel_detail::write(first, last, v, false);
}
inline to_chars_result to_chars(char* first, char* last, double v) {
    return vantorel_detail::write(first, last, v, false);
}
inline to_chars_result to_chars(char* first, char* last, float v, chars_format f) {
    return vantorel_detail::write(first, last, v, f == chars_format::scientific);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format f) {
    return vantorel_detail::write(first, last, v, f == chars_format::scientific);
}

} // namespace std

#endif
