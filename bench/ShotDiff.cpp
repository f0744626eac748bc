// How far apart two screenshots of the same moment are: for comparing a drawing change
// (a level of detail, a shader) with what was drawn before it.
//
//   vantorel_shot_diff before.png after.png [difference.png]
//
// Prints the share of pixels that differ at all and by more than 8 and 32 levels in any
// channel, the mean and largest difference per channel, and the peak signal-to-noise
// ratio. The difference image shows each pixel's largest channel difference, made brighter.
#include "engine/render/gl/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: vantorel_shot_diff before.png after.png [difference.png]\n");
        return 2;
    }
    engine::gl::Pixels a, b;
    std::string error;
    if (!engine::gl::readImage(argv[1], a, error) || !engine::gl::readImage(argv[2], b, error)) {
        std::fprintf(stderr, "vantorel_shot_diff: %s\n", error.c_str());
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "vantorel_shot_diff: %dx%d against %dx%d\n", a.width, a.height, b.width,
                     b.height);
        return 2;
    }
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    size_t any = 0, over8 = 0, over32 = 0;
    int largest = 0;
    double sum = 0, squares = 0;
    engine::gl::Pixels d{a.width, a.height, std::vector<unsigned char>(pixels * 4, 255)};
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = std::abs(static_cast<int>(a.rgba[p * 4 + c]) - static_cast<int>(b.rgba[p * 4 + c]));
            worst = std::max(worst, v);
            sum += v;
            squares += static_cast<double>(v) * v;
        }
        any += worst > 0;
        over8 += worst > 8;
        over32 += worst > 32;
        largest = std::max(largest, worst);
        const auto shown = static_cast<unsigned char>(std::min(255, worst * 8));
        for (int c = 0; c < 3; ++c) d.rgba[p * 4 + c] = shown;
    }
    const double n = static_cast<double>(pixels);
    const double mse = squares / (n * 3);
    std::printf("pixels %zu: differing %.3f %%, by more than 8 %.3f %%, by more than 32 %.3f %%\n", pixels,
                100.0 * static_cast<double>(any) / n, 100.0 * static_cast<double>(over8) / n,
                100.0 * static_cast<double>(over32) / n);
    std::printf("mean difference %.4f levels a channel, largest %d, PSNR %s dB\n", sum / (n * 3), largest,
                mse > 0 ? std::to_string(10 * std::log10(255.0 * 255.0 / mse)).c_str() : "inf");
    if (argc == 4 && !engine::gl::writePng(argv[3], d, error)) {
        std::fprintf(stderr, "vantorel_shot_diff: %s\n", error.c_str());
        return 2;
    }
    return 0;
}
