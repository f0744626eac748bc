// The window front end: meshes, matrices, clips, the OpenAL device, and a drawn frame
// under a virtual X server (Xvfb), checked pixel by pixel.
#ifdef VANTOREL_HAS_WINDOW

#include "engine/render/gl/Window.h"
#include "app/App.h"
#include "app/LastFlight.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "app/SharedFlight.h"
#include "app/WindowLoop.h"
#include "engine/audio/openal/Wav.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlMath.h"
#include "engine/render/gl/GlReads.h"
#include "engine/render/gl/ImageFile.h"
#include "engine/render/gl/Meshes.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Mesa and X11 keep a few allocations for the life of the process; they are not ours.
// Mesa's driver is unloaded before the leak check runs, which would leave its frames
// nameless; WindowFrame keeps it loaded so these patterns can match.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its fixed name at run time, so nothing in the program
    // refers to it. Each `leak:` entry ends with a newline and is matched as a substring of the
    // module, source file or function names in an allocation's stack.
    return "leak:libGLX_mesa\nleak:libGLX\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
           "leak:libSDL2\nleak:libdbus\nleak:libglapi\nleak:libopenal\nleak:_dl_init\n";
}

using namespace engine;
using namespace engine::gl;

namespace {

const std::string kAssets = std::string(VANTOREL_SOURCE_DIR) + "/assets";

// ---- meshes ------------------------------------------------------------------------------

struct MeshCase {
    // One row of the table in the test below. `inside` and `closed` choose how a shape is judged,
    // so a new shape needs a point from which all its faces look outwards, and `closed` set only
    // if its surface has no border.
    MeshKind kind;
    const char* name;
    Vec3 inside;   ///< a point every face looks away from (ignored for the ring)
    bool closed;   ///< a solid: its faces enclose a volume
    float yExtent; ///< half height the shape must reach
};

// The normal is left unnormalised on purpose: its length is twice the triangle's area, which the
// closedness check sums up. `v` must point at three consecutive vertices. With edges (1,0,0) and
// (0,1,0) the result is (0,0,1), length 1 for an area of 0.5. A triangle without area gives a zero
// vector.
Vec3 faceNormal(const MeshVertex* v) {
    Vec3 a{v[0].px, v[0].py, v[0].pz}, b{v[1].px, v[1].py, v[1].pz}, c{v[2].px, v[2].py, v[2].pz};
    return cross(b - a, c - a);
}

TEST(WindowMeshes, EveryShapeFitsTheUnitBoxFacesOutAndIsClosed) {
    // The inner points follow from the shapes. A right triangle with its square corner at -0.5,
    // -0.5 and legs of 1 has its centroid at (-0.5 - 0.5 + 0.5) / 3 = -1/6, and a cone of height 1
    // standing on y = -0.5 has its centroid a quarter of the way up, at -0.25. The plane is seen
    // from one unit below, so its faces must look up.
    const MeshCase cases[] = {
        {MeshKind::Box, "box", {0, 0, 0}, true, 0.5f},
        {MeshKind::Wedge, "wedge", {0, -1.0f / 6, -1.0f / 6}, true, 0.5f},
        {MeshKind::Cylinder, "cylinder", {0, 0, 0}, true, 0.5f},
        {MeshKind::Cone, "cone", {0, -0.25f, 0}, true, 0.5f},
        {MeshKind::Sphere, "sphere", {0, 0, 0}, true, 0.5f},
        {MeshKind::Plane, "plane", {0, -1, 0}, false, 0.0f},
        {MeshKind::Ring, "ring", {0, 0, 0}, true, 0.5f},
        {MeshKind::Capsule, "capsule", {0, 0, 0}, true, 0.5f},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MeshVertex> v = buildMesh(c.kind);
        ASSERT_GT(v.size(), 0u);
        // The mesh is a plain triangle list without indices. The loop below reads `v[i + 2]`, so a
        // size that is not a multiple of three has to stop the test here.
        ASSERT_EQ(v.size() % 3, 0u);
        EXPECT_LT(v.size() / 3, 1000u) << "low-poly shapes stay cheap for software rendering";
        // The limits start inverted and far outside the unit box, so the first vertex replaces all
        // six.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        Vec3 areaSum{};
        int wrong = 0, badNormal = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            const Vec3 n = faceNormal(&v[i]);
            areaSum += n;
            const Vec3 centroid{(v[i].px + v[i + 1].px + v[i + 2].px) / 3,
                                (v[i].py + v[i + 1].py + v[i + 2].py) / 3,
                                (v[i].pz + v[i + 1].pz + v[i + 2].pz) / 3};
            Vec3 inside = c.inside;
            if (c.kind == MeshKind::Ring) { // the nearest point of the tube's centre circle
                // The ring lies in the x-y plane with a centre circle of radius 0.4. A tube radius
                // of 0.1 then gives the 0.5 reach in x and y and the 0.1 in z that are expected
                // further down. The origin would not do as the inner point, because the faces on
                // the hole's side look towards it.
                const float l = std::sqrt(centroid.x * centroid.x + centroid.y * centroid.y);
                inside = Vec3{centroid.x / l * 0.4f, centroid.y / l * 0.4f, 0};
            }
            // A face is outward when its normal has a positive component along the line from the
            // inner point to its centroid. Zero counts as wrong as well, so a triangle collapsed
            // to a line is caught here too.
            if (dot(n, centroid - inside) <= 0) ++wrong;
            for (int k = 0; k < 3; ++k) {
                const MeshVertex& p = v[i + static_cast<size_t>(k)];
                // The stored normal may lean from the face's own by at most about 2.6 degrees,
                // whose cosine is 0.999. All three corners are held to it, so normals smoothed
                // across neighbouring faces would not pass.
                if (dot(Vec3{p.nx, p.ny, p.nz}, n.normalized()) < 0.999f) ++badNormal;
                lo = {std::min(lo.x, p.px), std::min(lo.y, p.py), std::min(lo.z, p.pz)};
                hi = {std::max(hi.x, p.px), std::max(hi.y, p.py), std::max(hi.z, p.pz)};
            }
        }
        EXPECT_EQ(wrong, 0) << "faces wound inwards would be culled away";
        EXPECT_EQ(badNormal, 0) << "stored normals must match the winding (flat shading)";
        const float e = 1e-4f;
        EXPECT_NEAR(lo.x, -0.5f, e);
        EXPECT_NEAR(hi.x, 0.5f, e);
        EXPECT_NEAR(lo.z, c.kind == MeshKind::Ring ? -0.1f : -0.5f, e);
        EXPECT_NEAR(hi.z, c.kind == MeshKind::Ring ? 0.1f : 0.5f, e);
        // The plane has a `yExtent` of 0, which pins both its lowest and its highest y to 0. For
        // the solids the same two checks demand the full -0.5 to 0.5.
        EXPECT_NEAR(lo.y, -c.yExtent, e);
        EXPECT_NEAR(hi.y, c.yExtent, e);
        // A closed surface's area-weighted normals cancel out; a missing face does not.
        if (c.closed) {
            // For scale: one missing side of the unit box would leave two triangles' worth of
            // normals, a vector of length 2, against a limit of 0.001 that only has to absorb
            // rounding.
            EXPECT_LT(areaSum.length(), 1e-3f);
        }
    }
}

// A ball's coarser levels say how far their rings' faces can lie inside the ball, and the
// renderer trusts that figure to keep outlines still: it must hold, and for a flattened ball (a
// cloud puff) it must not be so loose that the puff is drawn in full where a coarser one looks
// the same. Measured along the faces' edges from ring to ring (the faces round are a figure of
// their own), scaled to the ball's size.
TEST(WindowMeshes, BallLevelsBoundHowFarTheirRingsLieAndNoLooser) {
    const struct {
        const char* name;
        Vec3 extent;
    } cases[] = {{"round", {10, 10, 10}}, {"cloud puff", {120, 19.2f, 72}}, {"flat and round", {60, 6, 60}}};
    const std::vector<MeshLevel> levels = buildLevels(MeshKind::Sphere);
    ASSERT_GT(levels.size(), 1u);
    for (const auto& c : cases) {
        for (size_t li = 1; li < levels.size(); ++li) {
            SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(li));
            const std::vector<MeshVertex>& v = levels[li].vertices;
            const Vec3 half = c.extent * 0.5f;
            float deepest = 0;
            for (size_t i = 0; i < v.size(); i += 3)
                for (int e = 0; e < 3; ++e) {
                    const MeshVertex& p = v[i + static_cast<size_t>(e)];
                    const MeshVertex& q = v[i + static_cast<size_t>((e + 1) % 3)];
                    const bool pole = std::hypot(p.px, p.pz) < 1e-4f || std::hypot(q.px, q.pz) < 1e-4f;
                    if (!pole && std::fabs(std::atan2(p.pz, p.px) - std::atan2(q.pz, q.px)) > 1e-4f) continue;
                    for (int t = 1; t < 16; ++t) {
                        const float f = static_cast<float>(t) / 16;
                        const Vec3 x{(p.px + (q.px - p.px) * f) * c.extent.x,
                                     (p.py + (q.py - p.py) * f) * c.extent.y,
                                     (p.pz + (q.pz - p.pz) * f) * c.extent.z};
                        // How far inside the ellipsoid, to first order: (1 - s) / |grad s|, with s
                        // the point's own scale of the ellipsoid.
                        const Vec3 g{x.x / (half.x * half.x), x.y / (half.y * half.y),
                                     x.z / (half.z * half.z)};
                        const float s = std::sqrt(g.x * x.x + g.y * x.y + g.z * x.z);
                        if (s > 1e-4f) deepest = std::max(deepest, (1 - s) / (g * (1 / s)).length());
                    }
                }
            const float rings =
                levels[li].error(c.extent) - std::max(c.extent.x, c.extent.z) * 0.5f * levels[li].around;
            EXPECT_GE(rings, deepest * 0.98f) << "a face lies deeper than its level says";
            EXPECT_LE(rings, deepest * 1.3f) << "the bound " << rings << " is far looser than " << deepest;
        }
    }
}

// ---- the view in engine (left-handed) coordinates ------------------------------------------

TEST(WindowMatrices, ViewProjectionKeepsRightUpAndFrontOfTheEngine) {
    struct Case {
        const char* name;
        Vec3 camPos;
        Vec3 camEuler;
        Vec3 point;
        int expectX, expectY; ///< sign of the NDC position, 0 = centre
    };
    // Two rows worked through. From a height of 10 with the nose 45 degrees down, the view ray
    // meets the ground 10 ahead, at (0, 0, 10). With a z angle of -30 the camera's up vector is
    // (0.5, 0.87, 0), so the point (5, 0, 10) lies 2.5 above the centre line and 4.3 to the right
    // of it, hence the signs 1 and 1.
    const Case cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0, 0},
        {"right", {0, 0, 0}, {0, 0, 0}, {3, 0, 10}, 1, 0},
        {"above", {0, 0, 0}, {0, 0, 0}, {0, 3, 10}, 0, 1},
        {"turned right, +x is ahead", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, 0, 0},
        {"turned right, +z is on the left", {0, 0, 0}, {0, 90, 0}, {10, 0, 3}, -1, 0},
        {"nose down, the ground ahead is centred", {0, 10, 0}, {45, 0, 0}, {0, 0, 10}, 0, 0},
        {"banked right (right wing down), the horizon's right end rises",
         {0, 0, 0},
         {0, 0, -30},
         {5, 0, 10},
         1,
         1},
        {"moved camera", {5, 2, -10}, {0, 0, 0}, {5, 2, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view matrix stands on the right because it acts first: the world point goes into
        // camera space, and the projection then takes it to clip space. Swapping the factors would
        // project before moving the camera.
        const Mat4 vp =
            projection(60, 16.0f / 9.0f, 0.3f, 1000) * viewMatrix(c.camPos, Quat::euler(c.camEuler));
        const float in[4] = {c.point.x, c.point.y, c.point.z, 1};
        float out[4];
        vp.transform4(in, out);
        // The fourth component must be positive before the division below. A point behind the
        // camera has it negative, and dividing by it would flip the signs of x and y, which could
        // then match the expectation by accident.
        ASSERT_GT(out[3], 0) << "the point must be in front of the camera";
        const float x = out[0] / out[3], y = out[1] / out[3], z = out[2] / out[3];
        // Depth after the division has to fall inside OpenGL's default clip range of -1 to 1. A
        // point outside it would be clipped even with x and y right.
        EXPECT_GT(z, -1);
        EXPECT_LT(z, 1);
        // Rotations by 90 degrees leave tiny remainders instead of exact zeros, so anything within
        // 0.0001 of the centre counts as 0.
        auto sign = [](float v) { return std::fabs(v) < 1e-4f ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(x), c.expectX) << "x " << x;
        EXPECT_EQ(sign(y), c.expectY) << "y " << y;
        // The inverse is checked on the full product, projection included. The tolerance is wider
        // than for the signs because near and far planes of 0.3 and 1000 give the matrix elements
        // of very different size.
        const Mat4 id = inverse(vp) * vp;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(id.at(r, k), r == k ? 1.0f : 0.0f, 1e-3f);
    }
}

// ---- clips -------------------------------------------------------------------------------

std::vector<unsigned char> wavBytes(int format, int channels, int rate, int bits,
                                    const std::vector<unsigned char>& pcm, uint32_t dataLenOverride = 0,
                                    bool listBeforeData = false) {
    // Builds a file with a 44-byte header: RIFF and WAVE take bytes 0 to 11, the format chunk
    // starts at 12 with its body at 20 to 35, and the data chunk starts at 36. The format values
    // are written as passed in, without checks, which is how the test below gets its damaged
    // files.
    std::vector<unsigned char> b;
    auto put32 = [&](uint32_t v) {
        // RIFF numbers are little-endian. Shifting the bytes out one by one gives the same file on
        // a host of either byte order.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The overall RIFF size stays 0 even in the files that must parse, so the parser has to find
    // its limits from the byte count it is given and from the chunk sizes.
    put32(0);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(static_cast<uint16_t>(format));
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // Bytes per second and, on the next line, bytes per sample frame. For 22050 Hz mono at 16 bits
    // these are 22050 * 1 * 16 / 8 = 44100 and 2.
    put32(static_cast<uint32_t>(rate * channels * bits / 8));
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    if (listBeforeData) { // an odd-sized chunk must be skipped with its pad byte
        tag("LIST");
        // The chunk declares 3 bytes but 4 follow, since RIFF pads chunks to an even length
        // without counting the pad. A parser that moved on by 3 would look for the next tag one
        // byte too early.
        put32(3);
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    tag("data");
    // An override of 0 stands for the true size, so a zero length cannot be forced this way. The
    // case without samples gets its zero from an empty `pcm` instead.
    put32(dataLenOverride ? dataLenOverride : static_cast<uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

TEST(WindowClips, WavParserReadsPcmAndRejectsDamagedFilesWithAReason) {
    const std::vector<unsigned char> pcm16 = {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80}; // 4 samples
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool ok;
        const char* reason; ///< part of the error text
        int channels;
        // Counts single values over all channels, not frames: the same eight bytes give 4 in mono
        // and 4 in stereo.
        size_t samples;
    };
    std::vector<unsigned char> riffOnly = {'R', 'I', 'F', 'F'};
    std::vector<unsigned char> noFmt = wavBytes(1, 1, 22050, 16, pcm16);
    // Offset 12 is where the format chunk's tag sits. Its size and body stay intact, so the parser
    // meets a well-formed chunk of an unknown kind, skips it, and reaches the data without having
    // seen a format.
    std::memcpy(noFmt.data() + 12, "junk", 4);
    std::vector<unsigned char> cutHeader = wavBytes(1, 1, 22050, 16, pcm16);
    // Byte 30 falls inside the format chunk's body, which runs from 20 to 35. The chunk is
    // announced with 16 bytes but only 10 of them are there.
    cutHeader.resize(30);
    const Case cases[] = {
        {"mono 16-bit", wavBytes(1, 1, 22050, 16, pcm16), true, "", 1, 4},
        {"stereo 16-bit", wavBytes(1, 2, 44100, 16, pcm16), true, "", 2, 4},
        {"8-bit is widened", wavBytes(1, 1, 8000, 8, {0x80, 0xFF, 0x00}), true, "", 1, 3},
        {"odd chunk before the data", wavBytes(1, 1, 22050, 16, pcm16, 0, true), true, "", 1, 4},
        {"data longer than the file plays what is there", wavBytes(1, 1, 22050, 16, pcm16, 1000000), true, "",
         1, 4},
        {"empty", {}, false, "not a RIFF WAVE", 0, 0},
        {"only a tag", riffOnly, false, "not a RIFF WAVE", 0, 0},
        {"no format chunk", noFmt, false, "no format chunk", 0, 0},
        {"cut inside the header", cutHeader, false, "format chunk", 0, 0},
        {"float samples", wavBytes(3, 1, 22050, 32, pcm16), false, "unsupported encoding 3", 0, 0},
        {"24-bit", wavBytes(1, 1, 22050, 24, {1, 2, 3}), false, "24-bit", 0, 0},
        {"no channels", wavBytes(1, 0, 22050, 16, pcm16), false, "0 channels", 0, 0},
        {"absurd rate", wavBytes(1, 1, 5, 16, pcm16), false, "sample rate", 0, 0},
        {"no samples", wavBytes(1, 1, 22050, 16, {}), false, "no samples", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        al::WavData w;
        std::string error;
        // `w` and `error` are fresh for each case, so a message from an earlier row cannot satisfy
        // a later one. The buffer is passed with its length, and in the empty case that length is
        // 0.
        const bool ok = al::parseWav(c.bytes.data(), c.bytes.size(), w, error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_EQ(w.channels, c.channels);
            EXPECT_EQ(w.samples.size(), c.samples);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    al::WavData w;
    std::string error;
    // Eight-bit samples are unsigned with silence at 128, and widening is (byte - 128) * 256. So
    // 0x80 becomes 0, 0xFF becomes 127 * 256 = 32512, and 0x00 becomes -32768, the lowest 16-bit
    // value.
    const auto b8 = wavBytes(1, 1, 8000, 8, {0x80, 0xFF, 0x00});
    ASSERT_TRUE(al::parseWav(b8.data(), b8.size(), w, error));
    EXPECT_EQ(w.samples[0], 0);
    EXPECT_EQ(w.samples[1], 127 * 256);
    EXPECT_EQ(w.samples[2], -128 * 256);
}

TEST(WindowClips, EverySoundPlayerClipShipsAsSmallMono22kHz) {
    // The clip fields of the sound player, and the scene loops.
    const char* names[] = {"buttonClickSound",
                           "menubtnClickSound",
                           "storebtnClickSound",
                           "levelbtnClickSound",
                           "dialogInsound",
                           "dialogoutsound",
                           "explosionSound",
                           "splashSound",
                           "collectSound",
                           "star_Sound",
                           "landing_in",
                           "landing_out",
                           "LandedSuccessfully",
                           "mission_complete",
                           "mission_failed",
                           "follow_route_line",
                           "out_of_route",
                           "pass_through_squares",
                           "slow_speed_down",
                           "increase_speed",
                           "Welldone",
                           "brake",
                           "lovely_seaside",
                           "dont_worry",
                           "oh_my_gosh",
                           "the_engine_is_almost_to_blow",
                           "i_will_try_my_best",
                           "engine",
                           "plane_fly",
                           "wind",
                           "music"};
    uintmax_t total = 0;
    // The assertions inside leave the test at the first clip that is missing or does not parse.
    // The trace above each check names that clip, and the ones after it are not looked at in that
    // run.
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const std::string path = kAssets + "/audio/" + n + ".wav";
        std::ifstream f(path, std::ios::binary);
        ASSERT_TRUE(f) << path;
        // The extra parentheses around the first argument matter: without them the compiler reads
        // the statement as the declaration of a function, not of a vector.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        total += bytes.size();
        al::WavData w;
        std::string error;
        ASSERT_TRUE(al::parseWav(bytes.data(), bytes.size(), w, error)) << error;
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.sampleRate, 22050);
        // At 22050 samples a second the lower limit is about 110 samples, enough to rule out a
        // stub file. The upper one keeps a single clip below roughly 441 KB when stored as 16-bit
        // mono.
        EXPECT_GT(w.seconds(), 0.005f);
        EXPECT_LT(w.seconds(), 10.0f);
    }
    // Four MiB of 16-bit mono at this rate is about 95 seconds of sound for all the clips
    // together, so one long new recording can use up much of what is left.
    EXPECT_LT(total, 4u * 1024 * 1024) << "the clips stay small";
}

// ---- the OpenAL device ---------------------------------------------------------------------

AudioClip clipNamed(const char* name, std::string path = "") {
    // An empty path leaves the device to find the file from the clip's name under its asset
    // directory. A given path is read as it is, and the name then need not match a file.
    AudioClip c;
    c.name = name;
    c.path = std::move(path);
    return c;
}

TEST(WindowSound, OpenAlVoicesPlayEndLoopStopAndSurviveBadClips) {
    // Clearing the log first ties the line looked for below to this device and not to one opened
    // by an earlier test in the same process.
    Log::clear();
    std::unique_ptr<AudioDevice> dev = makeOpenAlDevice(kAssets, true);
    ASSERT_TRUE(dev);
    // Whatever opened (a card, the null output, the loopback), one line says so.
    EXPECT_TRUE(Log::contains("Sound: "));

    AudioClip click = clipNamed("buttonClickSound");
    // `load` returns the clip's length in seconds and fills in its `deviceId`. A negative length
    // means there is nothing to play, which on a machine where OpenAL did not open turns into a
    // skip and not a failure.
    const float len = dev->load(click);
    if (len < 0) GTEST_SKIP() << "OpenAL fell back to the silent device: nothing to play through";
    EXPECT_NEAR(len, 0.012f, 0.002f);
    EXPECT_GE(click.deviceId, 0);
    // A second clip object with the same name must come back with the same id and the very same
    // length, so identity goes by the clip and not by the object passed in.
    AudioClip again = clipNamed("buttonClickSound");
    EXPECT_EQ(dev->load(again), len);
    EXPECT_EQ(again.deviceId, click.deviceId) << "one buffer per clip";
    // The sound system hands over the file it found; the device reads that one.
    AudioClip byPath = clipNamed("click", kAssets + "/audio/levelbtnClickSound.wav");
    EXPECT_NEAR(dev->load(byPath), 0.09f, 0.005f);
    EXPECT_NE(byPath.deviceId, click.deviceId);

    Log::clear();
    // Two attempts are made because the rule is about repetition: each call must report failure to
    // its caller, while the log gets a single line. Starting a voice with such a clip gives a
    // negative id and no exception.
    AudioClip missing = clipNamed("no_such_clip");
    EXPECT_LT(dev->load(missing), 0);
    EXPECT_LT(dev->load(missing), 0);
    EXPECT_EQ(Log::lines().size(), 1u) << "a missing clip is reported once";
    EXPECT_LT(dev->startVoice(missing, false, 1, 1, {}, false), 0);

    AudioClip engine = clipNamed("engine");
    ASSERT_GT(dev->load(engine), 0);
    const int shot = dev->startVoice(click, false, 1, 1, {0, 0, 5}, true);
    const int loop = dev->startVoice(engine, true, 0.5f, 1.2f, {}, false);
    ASSERT_GE(shot, 0);
    ASSERT_GE(loop, 0);
    EXPECT_TRUE(dev->voicePlaying(loop));
    dev->setListener({0, 0, 0}, Quat::euler(0, 30, 0), 0.8f);
    // Two things at once: a pitch that is not a number, and a pause. A paused voice must still
    // count as playing, or the sound system would take it for finished. The next `setVoice` brings
    // back a valid pitch and lets it run on.
    dev->setVoice(loop, 0.7f, NAN, {}, true); // a bad pitch must not reach the driver
    EXPECT_TRUE(dev->voicePlaying(loop)) << "a paused voice has not ended";
    dev->setVoice(loop, 0.7f, 1, {}, false);
    // The clip plays in real time, so the loop sleeps as well as updating. It allows at least 20 *
    // 20 ms = 400 ms for a 12 ms click and leaves as soon as the voice has ended.
    for (int i = 0; i < 20 && dev->voicePlaying(shot); ++i) {
        dev->update(0.05f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(dev->voicePlaying(shot)) << "a 12 ms click ends";
    EXPECT_TRUE(dev->voicePlaying(loop)) << "a loop keeps going";
    dev->stopVoice(loop);
    EXPECT_FALSE(dev->voicePlaying(loop));
    // Ids outlive their voices in the caller's hands, so both calls on the stopped id must do
    // nothing. If the id still reached a voice, a late caller could change a sound that has since
    // taken over the same slot.
    dev->setVoice(loop, 1, 1, {}, false); // a stopped id is dead: no effect, no crash
    dev->stopVoice(loop);

    // More loops than voices: the newest always gets one, the oldest gives theirs up.
    std::vector<int> ids;
    // Forty endless loops can only all start if voices are taken away from older ones. None of the
    // calls may be refused, so the proof is at the ends: the last id plays and the first no longer
    // does.
    for (int i = 0; i < 40; ++i) ids.push_back(dev->startVoice(engine, true, 0.1f, 1, {}, false));
    for (int id : ids) EXPECT_GE(id, 0);
    EXPECT_TRUE(dev->voicePlaying(ids.back()));
    EXPECT_FALSE(dev->voicePlaying(ids.front()));
    // Stops the stolen ids along with the live ones, which relies on the rule checked above that a
    // dead id is ignored.
    for (int id : ids) dev->stopVoice(id);
}

// ---- a frame in a window -------------------------------------------------------------------

/// Starts a private Xvfb for the test process (so tests never open windows on a desktop).
class VirtualDisplay {
public:
    // The server starts on the first call and is shared by all tests in the process, since
    // starting it may take seconds. The static's destructor runs at normal process exit and takes
    // the server down.
    static VirtualDisplay& get() {
        static VirtualDisplay d;
        return d;
    }
    bool available() const { return ok_; }
    const std::string& why() const { return why_; }
    ~VirtualDisplay() {
        // The test on `pid_` is essential, because `kill` with -1 signals every process the user
        // may signal, and -1 is what `pid_` holds when no server was started or `fork` failed.
        // Waiting afterwards reaps the child, so no zombie is left.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        int fds[2];
        // The order of the two conditions matters: the pipe is created only once Xvfb is known to
        // be there. Otherwise a display that is already set is used as it stands, and the tests
        // skip only if there is none.
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) {
            ok_ = std::getenv("DISPLAY") != nullptr;
            why_ =
                ok_ ? ""
                    : "no display server: Xvfb is not installed (apt-get install xvfb) and DISPLAY is unset";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // Die with the test process, and keep its output pipes free.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Standard input, output and error all go to /dev/null. A server still holding the
            // test's output pipe would keep whoever reads that pipe waiting after the tests are
            // done.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // With `-displayfd` the server picks a free display number and writes it to the pipe,
            // so parallel test runs do not collide. The descriptor survives the exec because it is
            // not marked close-on-exec. `-noreset` keeps the server as it is when its last client
            // leaves, which happens each time a test closes its window.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only if the exec failed. `_exit` skips the exit handlers and static
            // destructors copied from the parent, which must run once, in the parent.
            _exit(127);
        }
        // The parent gives up its copy of the writing end. Only then does `read` see the end of
        // the stream when the child dies, and the loop below can stop at once instead of using up
        // its 15 seconds. A failed `fork` ends the same way.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 200) > 0) {
                char buf[16];
                // The number may come in several pieces, so the text is gathered until its newline
                // has arrived. Polling in slices of 200 ms lets the loop look at its deadline in
                // between.
                const ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
        // Nothing arrived in time or the child died. `pid_` keeps its value, so a server that is
        // merely slow is still ended by the destructor.
        if (number.empty()) {
            why_ = "no display server: Xvfb did not start";
            return;
        }
        // The variable is set for the whole process and has to be in place before the first window
        // is created. If the server wrote 99, the value is ":99". Child processes started later
        // inherit it.
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok_ = true;
    }
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string why_;
};

/// The GL driver stays loaded once a window has used it, so that its own allocations keep
/// their names in a leak report.
void keepGlDriverLoaded() {
    for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

struct Rgb {
    // Means on the 0 to 255 scale of the image bytes, kept as doubles so that averaging loses
    // nothing.
    double r = 0, g = 0, b = 0;
};

class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
        keepGlDriverLoaded();
        Time::reset();
        Log::clear();
        window = Window::create(
            {.width = 1280, .height = 720, .fullscreen = false, .vsync = false, .assetDir = kAssets});
        ASSERT_TRUE(window) << "a display is up but no window opened: "
                            << (Log::lines().empty() ? std::string("(no log)") : Log::lines().back());
        dir = std::filesystem::temp_directory_path() /
              ("vantorel_window_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        window.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // The test scene: ground, a red box "aircraft" ahead and a blue marker to its right,
    // a camera at the origin looking along +z, and the flight screen's throttle and stick.
    void buildScene(World& w) {
        // Where things land with a 60 degree view from (0, 4, 0): at distance 20 the view reaches
        // 20 * tan 30 = 11.5 up and 20.5 sideways. The aircraft, one unit below the camera, has
        // its centre 0.54 of the way down the picture. The marker, 12 to the right, is at 0.5 + 12
        // / 20.5 / 2 = 0.79 across.
        GameObject& ground = w.create("ground");
        ground.add<MeshRenderer>(MeshKind::Plane, Vec3{4000, 1, 4000}, Color::rgb(90, 150, 70));
        GameObject& plane = w.create("aircraft");
        plane.transform().localPosition = {0, 3, 20};
        plane.add<MeshRenderer>(MeshKind::Box, Vec3{4, 1.5f, 6}, Color{0.9f, 0.1f, 0.1f, 1}).castsShadow =
            true;
        GameObject& marker = w.create("marker");
        marker.transform().localPosition = {12, 3, 20};
        marker.add<MeshRenderer>(MeshKind::Sphere, Vec3{3, 3, 3}, Color{0.1f, 0.2f, 0.95f, 1});
        GameObject& cam = w.create("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().localPosition = {0, 4, 0};
        cam.add<Camera>().fieldOfView = 60;

        GameObject& canvas = w.create("gamePlay");
        canvas.add<Canvas>();
        canvas.add<RectTransform>();
        // The world owns the object; the fixture keeps a bare pointer so tests can switch the
        // whole flight screen on and off. It is valid only as long as the test's `World` is.
        canvasObj = &canvas;
        GameObject& throttle = w.create("Throttle", &canvas);
        throttle.add<RectTransform>(Vec2{1, 0}, Vec2{90, 300}, Vec2{1, 0}).setLocalPosition({-40, 40});
        Slider& s = throttle.add<Slider>();
        s.vertical = true;
        // Half way, so a test can see the handle and the value move in either direction.
        s.value = 0.5f;
        slider = &s;
        GameObject& stick = w.create("joyStick", &canvas);
        stick.add<RectTransform>(Vec2{0, 0}, Vec2{220, 220}, Vec2{0, 0}).setLocalPosition({40, 40});
        stick.add<Image>(Color{1, 1, 1, 0.35f}, "circle");
        GameObject& knob = w.create("knob", &stick);
        knob.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{90, 90});
        knob.add<Image>(Color{1, 1, 1, 0.9f}, "circle");
    }

    /// A frame of the world, then its picture.
    Pixels shoot(World& w, const char* name) {
        w.frame(1.0f / 60);
        return picture(w, name);
    }
    /// The world drawn as it stands, saved as `name` in the test's folder (and copied to
    /// VANTOREL_KEEP_SHOTS when that names a folder) and read back.
    Pixels picture(World& w, const char* name) {
        window->draw(w);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(window->saveScreenshot(path));
        if (const char* keep = std::getenv("VANTOREL_KEEP_SHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        window->swap();
        Pixels px;
        std::string error;
        EXPECT_TRUE(readImage(path, px, error)) << error;
        return px;
    }

    /// Mean colour of a box given in fractions of the image (x, y from the top left).
    static Rgb mean(const Pixels& p, float x0, float y0, float x1, float y1) {
        // The bounds are cut to whole pixels and the far edge is excluded. For 0.49 to 0.51 of
        // 1280 that is columns 627 to 651, and for 0.53 to 0.56 of 720 rows 381 to 402. The
        // fractions must stay within 0 and 1, as the loop does no clipping. A box without a single
        // pixel gives black.
        Rgb m;
        int n = 0;
        for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); ++y)
            for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x) {
                // Four bytes a pixel, rows from the top. The cast to `size_t` comes before the
                // multiplication, so the offset is computed in the wide type.
                const unsigned char* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
                m.r += q[0];
                m.g += q[1];
                m.b += q[2];
                ++n;
            }
        if (n) m = {m.r / n, m.g / n, m.b / n};
        return m;
    }
    // Sum over the three channels, so the scale runs from 0 to 765 and not to 255. The thresholds
    // in the tests are meant on that scale.
    static double diff(const Rgb& a, const Rgb& b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
    /// Mean absolute difference of two images over a box of pixels (canvas rect in pixels).
    static double changed(const Pixels& a, const Pixels& b, Rect px) {
        // The three channel differences are added and then averaged per pixel: a box in which
        // every channel is off by 10 scores 30. Pixels outside the first image are left out, and a
        // box wholly outside gives 0. The second image is read at the same offsets, so it must
        // have the same size.
        double s = 0;
        int n = 0;
        for (int y = static_cast<int>(px.y); y < static_cast<int>(px.y + px.h); ++y)
            for (int x = static_cast<int>(px.x); x < static_cast<int>(px.x + px.w); ++x) {
                if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
                const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
                for (int k = 0; k < 3; ++k) s += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
                ++n;
            }
        return n ? s / n : 0;
    }
    /// A canvas rectangle as a box of image pixels (top-left origin).
    Rect imageBox(Rect canvas) const {
        // One factor serves both axes, taken from the heights, and y is turned over because the
        // canvas counts from the bottom. With a factor of 1 and a window 720 high, a box at y 40
        // that is 300 high starts 720 - 340 = 380 pixels from the top.
        const float k = static_cast<float>(window->height()) / Screen::kCanvasHeight;
        return {canvas.x * k, static_cast<float>(window->height()) - (canvas.y + canvas.h) * k, canvas.w * k,
                canvas.h * k};
    }

    std::unique_ptr<Window> window;
    std::filesystem::path dir;
    // Both pointers are set by `buildScene` and belong to the test's world. They are null before
    // it runs and must not be used once that world is gone.
    GameObject* canvasObj = nullptr;
    Slider* slider = nullptr;
};

TEST_F(WindowFrame, SceneAndFlightControlsAreDrawnWhereTheLayoutPutsThem) {
    World w;
    buildScene(w);
    ASSERT_EQ(window->width(), 1280);
    ASSERT_EQ(window->height(), 720);
    const Pixels with = shoot(w, "with_ui.png");
    ASSERT_EQ(with.width, 1280);
    ASSERT_EQ(with.height, 720);

    // Not blank: a real picture has many colours.
    std::vector<uint32_t> colours;
    // Looks at every 97th pixel, about 9500 in all. As 1280 is not a multiple of 97, the samples
    // fall in different columns from row to row and do not just follow a few vertical lines.
    for (size_t i = 0; i < with.rgba.size(); i += 4 * 97)
        colours.push_back(uint32_t(with.rgba[i]) << 16 | uint32_t(with.rgba[i + 1]) << 8 | with.rgba[i + 2]);
    std::sort(colours.begin(), colours.end());
    // `unique` only drops equal neighbours, so the sort before it is needed for this to be the
    // number of distinct colours.
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 40);

    const Rgb sky = mean(with, 0.45f, 0.05f, 0.55f, 0.15f);
    const Rgb ground = mean(with, 0.45f, 0.90f, 0.55f, 0.97f);
    // The boxes follow from the scene's geometry. The aircraft's centre is at 0.5 across and 0.54
    // down, the marker's at 0.79 across, and 0.21 is where the marker would be if the picture were
    // mirrored.
    const Rgb aircraft = mean(with, 0.49f, 0.53f, 0.51f, 0.56f);
    const Rgb marker = mean(with, 0.78f, 0.53f, 0.80f, 0.56f);
    const Rgb leftOfCentre = mean(with, 0.19f, 0.53f, 0.21f, 0.56f);
    EXPECT_GT(sky.b, sky.r + 20) << "the sky is blue at the top";
    EXPECT_GT(ground.g, ground.r + 15) << "the ground is green at the bottom";
    EXPECT_GT(ground.g, ground.b + 15);
    EXPECT_GT(aircraft.r, aircraft.g + 60) << "the red aircraft is in the middle";
    EXPECT_GT(aircraft.r, aircraft.b + 60);
    EXPECT_GT(marker.b, marker.r + 60) << "+x is drawn to the right (left-handed view)";
    EXPECT_LT(leftOfCentre.b, leftOfCentre.r + 60) << "and not mirrored to the left";
    EXPECT_GT(diff(sky, ground), 60);
    EXPECT_GT(diff(sky, aircraft), 60);
    EXPECT_GT(diff(ground, aircraft), 60);

    // The same frame without the flight screen: only the throttle and stick boxes change.
    canvasObj->setActive(false);
    // Nothing in the scene moves by itself, so the differences between this shot and the first
    // come from the canvas alone.
    const Pixels without = shoot(w, "without_ui.png");
    const Rect throttle = imageBox(w.findAny("Throttle")->get<RectTransform>()->canvasRect());
    EXPECT_GT(throttle.x, 1100) << "the throttle sits lower right";
    EXPECT_GT(throttle.y, 300);
    canvasObj->setActive(true);
    const Rect stick = imageBox(w.findAny("joyStick")->get<RectTransform>()->canvasRect());
    EXPECT_LT(stick.x, 100) << "the stick sits lower left";
    EXPECT_GT(stick.y, 400);
    EXPECT_GT(changed(with, without, throttle), 20) << "throttle drawn";
    EXPECT_GT(changed(with, without, stick), 20) << "stick drawn";
    // The counterpart to the two checks above: large changes in the right boxes prove little
    // unless boxes away from the controls stay as they were.
    EXPECT_LT(changed(with, without, {500, 20, 200, 100}), 1) << "nothing drawn over the sky";
    EXPECT_LT(changed(with, without, {1100, 20, 150, 100}), 1) << "nothing above the throttle";

    // The throttle handle follows the value: at 1 it is at the top of the slider.
    slider->value = 1;
    const Pixels full = shoot(w, "full_throttle.png");
    // Image rectangles count y downwards, so the strip beginning at `throttle.y` is the slider's
    // upper end. The handle moves from the middle to there, and the lowest 15 percent may change
    // only less than the top does.
    const Rect top{throttle.x, throttle.y, throttle.w, throttle.h * 0.15f};
    const Rect bottom{throttle.x, throttle.y + throttle.h * 0.85f, throttle.w, throttle.h * 0.15f};
    EXPECT_GT(changed(full, with, top), 20);
    EXPECT_LT(changed(full, with, bottom), changed(full, with, top));
}

TEST_F(WindowFrame, CullingMaskLeavesOutTheMeshesAndShadowsOfItsLayers) {
    World w;
    buildScene(w);
    canvasObj->setActive(false);
    GameObject& aircraft = *w.findAny("aircraft");
    Camera& cam = *w.findAny("Main Camera")->get<Camera>();
    // The reference: no aircraft at all, so neither its box nor its blob shadow.
    aircraft.setActive(false);
    const Pixels none = shoot(w, "none.png");
    aircraft.setActive(true);
    // Judging the whole picture needs a tight limit. A leftover of 1000 pixels that is off by 10
    // in each channel scores 30000 / 921600 = 0.033, still above the 0.01 allowed below.
    const Rect whole{0, 0, 1280, 720};

    const struct {
        int layer;
        uint32_t mask;
        bool drawn;
    } cases[] = {
        {0, 0xFFFFFFFFu, true}, // the default draws every layer
        {3, ~(1u << 3), false}, // masked out: box and shadow both go
        {3, 1u << 3, true},     // only its layer
        {2, ~(1u << 3), true},  // another layer is masked
        {40, ~(1u << 3), true}, // past the mask's bits: never filtered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " mask " << std::hex << c.mask);
        aircraft.layer = c.layer;
        cam.cullingMask = c.mask;
        // The same file is overwritten in every round, which is fine because `shoot` reads the
        // pixels back before it returns. The camera and the aircraft keep their settings, so each
        // row sets both.
        const Pixels px = shoot(w, "masked.png");
        const Rgb box = mean(px, 0.49f, 0.53f, 0.51f, 0.56f);
        if (c.drawn) {
            EXPECT_GT(box.r, box.g + 60) << "the red box is drawn";
        } else {
            EXPECT_LT(changed(px, none, whole), 0.01) << "as if the aircraft were not there";
        }
    }
}

TEST_F(WindowFrame, PartsLeftOutForAMeasurementAreLeftOutAndComeBack) {
    // The window bench draws a frame without the meshes or without the UI to see what each
    // costs: what is left out must be exactly that, and all of it must come back.
    World w;
    buildScene(w);
    const Pixels full = shoot(w, "parts_full.png");
    canvasObj->setActive(false);
    // This picture is the reference for the run without the UI part. Taking it with the canvas
    // switched off uses a route that does not depend on `setDrawnParts`.
    const Pixels noCanvas = shoot(w, "parts_no_canvas.png");
    canvasObj->setActive(true);
    const Rect whole{0, 0, 1280, 720};
    const Rect throttle = imageBox(w.findAny("Throttle")->get<RectTransform>()->canvasRect());

    // The first flag stands for the meshes, the second for the UI. The setting stays with the
    // window until it is changed, so it also covers the `bare` shot further down.
    window->setDrawnParts(false, true);
    const Pixels noMeshes = shoot(w, "parts_no_meshes.png");
    // The controls are still drawn in this frame, so the count takes in the scene's triangles and
    // not those of the UI.
    EXPECT_EQ(window->lastTriangles(), 0);
    const Rgb box = mean(noMeshes, 0.49f, 0.53f, 0.51f, 0.56f);
    EXPECT_LT(box.r, box.g + 60) << "no red aircraft";
    EXPECT_LT(changed(noMeshes, full, {500, 20, 200, 100}), 0.01) << "the sky stays";
    canvasObj->setActive(false);
    // With the meshes off in both pictures, only the canvas can make a difference. That shows the
    // controls were really drawn in the shot before.
    const Pixels bare = shoot(w, "parts_no_meshes_no_canvas.png");
    canvasObj->setActive(true);
    EXPECT_GT(changed(noMeshes, bare, throttle), 20) << "the controls stay";

    window->setDrawnParts(true, false);
    EXPECT_LT(changed(shoot(w, "parts_no_ui.png"), noCanvas, whole), 0.01) << "as if the canvas were off";

    window->setDrawnParts(true, true);
    // The comparison is with the very first picture, so something lost on the way through either
    // of the two partial settings would show here.
    EXPECT_LT(changed(shoot(w, "parts_back.png"), full, whole), 0.01);
    EXPECT_GT(window->lastTriangles(), 0);
}

// A camera that draws the sky repaints every pixel of its viewport, so an earlier camera
// inside it is left out; one it does not wholly cover, or that draws over, is still drawn.
TEST_F(WindowFrame, ACameraWhollyCoveredByALaterSkyCameraIsLeftOut) {
    World w;
    buildScene(w);
    canvasObj->setActive(false);
    GameObject& second = w.create("second camera");
    second.transform().localPosition = {0, 30, -40};
    second.transform().lookAt({0, 0, 40});
    Camera& later = second.add<Camera>();
    later.depth = 1;
    GameObject* first = w.find("Main Camera");
    ASSERT_TRUE(first);

    second.setActive(false);
    shoot(w, "first_alone.png");
    const int oneCamera = window->lastTriangles();
    ASSERT_GT(oneCamera, 0);
    second.setActive(true);
    first->setActive(false);
    const Pixels secondAlone = shoot(w, "second_alone.png");
    const int laterCamera = window->lastTriangles();
    first->setActive(true);

    const struct {
        const char* what;
        Rect viewport;
        bool clearSky;
        bool firstDrawn;
    } cases[] = {
        {"covering the whole screen with its sky", {0, 0, 1, 1}, true, false},
        {"covering the right half", {0.5f, 0, 0.5f, 1}, true, true},
        {"drawn over without the sky", {0, 0, 1, 1}, false, true},
    };
    for (const auto& c : cases) {
        later.viewport = c.viewport;
        later.clearSky = c.clearSky;
        const Pixels both = shoot(w, "both.png");
        const int tris = window->lastTriangles();
        if (c.firstDrawn) {
            EXPECT_GT(tris, laterCamera) << "both cameras draw, the later " << c.what;
        } else {
            EXPECT_EQ(tris, laterCamera) << "only the later camera draws, " << c.what;
            EXPECT_LT(changed(both, secondAlone, {0, 0, float(both.width), float(both.height)}), 0.5)
                << "and the frame is the later camera's alone";
        }
    }
}

// On a software rasteriser a drop shadow is filled only round the dial or panel it falls
// from, which takes the shadow's darkening into its own opacity: the fill work drops by the
// shadows' area under the shapes, and the frame looks as with the shadows filled whole (at
// most a few pixels of an edge apart; elsewhere within rounding).
TEST_F(WindowFrame, DropShadowsFillOnlyWhereTheyShowAndLookTheSame) {
    if (window->glDescription().find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "smoothed fill draws shadows whole: " << window->glDescription();
    World w;
    buildScene(w);
    auto add = [&](const char* name, Vec2 anchor, Vec2 size, Vec2 at, Color c, const char* sprite) {
        GameObject& o = w.create(name, canvasObj);
        o.add<RectTransform>(anchor, size, anchor).setLocalPosition(at);
        if (sprite) o.add<Image>(c, sprite);
        return &o;
    };
    const Color dark{0.1f, 0.12f, 0.16f, 0.86f};
    add("dial", {0.5f, 0}, {180, 180}, {-100, 20}, dark, "circle");
    add("small dial", {0, 1}, {84, 84}, {300, -30}, dark, "circle");
    add("boost", {1, 0}, {112, 112}, {-300, 60}, Color{0.2f, 0.3f, 0.5f, 0.92f}, "circle");
    add("opaque dial", {0.5f, 1}, {124, 124}, {200, -60}, Color{0.9f, 0.9f, 0.95f, 1}, "circle");
    add("banner", {0.5f, 1}, {740, 64}, {0, -140}, Color{0.1f, 0.2f, 0.4f, 0.86f}, "rounded");
    add("bar", {0, 1}, {250, 36}, {30, -30}, dark, "rounded");
    add("button", {0.5f, 0.5f}, {200, 70}, {0, -40}, {}, nullptr)->add<Button>();

    window->setShadowRims(false);
    const Pixels whole = shoot(w, "whole.png");
    const double wholeFill = window->lastUiFill();
    window->setShadowRims(true);
    const Pixels rims = shoot(w, "rims.png");
    const double rimFill = window->lastUiFill();

    EXPECT_LT(rimFill, wholeFill * 0.8) << "the shadows under the shapes are a fifth of the fill at least";
    EXPECT_GT(rimFill, wholeFill * 0.5) << "the shapes and the rest of the screen are still drawn";
    size_t apart = 0, farApart = 0;
    for (size_t i = 0; i < whole.rgba.size(); i += 4) {
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(whole.rgba[i + k]) - int(rims.rgba[i + k])));
        apart += worst > 3;
        farApart += worst > 40;
    }
    const size_t pixels = whole.rgba.size() / 4;
    EXPECT_LT(double(apart) / double(pixels), 1e-4) << apart << " pixels more than 3 levels apart";
    EXPECT_EQ(farApart, 0u);
    EXPECT_LT(changed(whole, rims, {0, 0, float(whole.width), float(whole.height)}), 0.2);
}

// A wrapped text never breaks a word across two lines: a word wider than its box shrinks
// the whole text until it fits (the store's aircraft cards shrink to half their size out of
// focus, and long names broke there), and text that fits keeps its size.
TEST_F(WindowFrame, WrappedTextShrinksToFitAWordInsteadOfBreakingIt) {
    UiRenderer ui;
    std::string error;
    ASSERT_TRUE(ui.init(kAssets, error)) << error;
    struct Case {
        const char* text;
        float width; ///< pixels
        bool shrinks;
    } cases[] = {
        {"SOLARQUILL", 75, true},
        {"EMBERVANE", 75, true},
        {"FENWHISK", 75, true},
        {"SOLARQUILL", 180, false},
        {"GOLDEN EAGLE", 75, false},
        {"A", 75, false},
        {"FLY THE GOLDEN EAGLE", 160, false},
        {"WWWWWWWWWWWWWWWWWWWW", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(static_cast<int>(c.width)));
        float size = 18;
        const std::vector<std::string> lines = ui.wrappedLines(c.text, c.width, size, true);
        ASSERT_FALSE(lines.empty());
        // Joined with a space, the lines give the text back: a word broken across two
        // lines would come back split.
        std::string joined;
        for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
        EXPECT_EQ(joined, c.text) << "nothing lost, no word broken";
        if (c.shrinks)
            EXPECT_LT(size, 18);
        else
            EXPECT_FLOAT_EQ(size, 18);
        EXPECT_GT(size, 0);
    }
}

// Narrower than the flight screen's narrowest layout (4:3), the window shows a card asking
// for a wider one instead of the game, which is held (a mission pauses on the focus loss it
// reports) and gets no input; wide again, the game is back.
TEST_F(WindowFrame, ANarrowWindowShowsACardOverAHeldGameUntilItIsWideAgain) {
    World w;
    buildScene(w);
    window->processEvents();
    window->focusLost();
    window->focusGained();
    const Pixels wide = shoot(w, "wide.png");
    const Rgb aircraft = mean(wide, 0.47f, 0.45f, 0.53f, 0.5f);

    window->setSize(640, 720);
    window->processEvents();
    ASSERT_EQ(window->width(), 640) << "the window did not resize";
    EXPECT_TRUE(window->narrow());
    EXPECT_TRUE(window->focusLost()) << "going narrow holds the game as a lost focus does";
    const float before = slider->value;
    const Rect throttle = imageBox(slider->gameObject().get<RectTransform>()->canvasRect());
    window->postPointer(-1, {throttle.x + throttle.w / 2, throttle.y + 4}, TouchPhase::Began);
    window->processEvents();
    window->postPointer(-1, {throttle.x + throttle.w / 2, throttle.y + 4}, TouchPhase::Ended);
    window->processEvents();
    w.frame(1.0f / 60);
    EXPECT_EQ(slider->value, before) << "a click on a narrow window reaches nothing";
    const Pixels card = shoot(w, "narrow.png");
    const Rgb top = mean(card, 0.1f, 0.05f, 0.9f, 0.25f), bottom = mean(card, 0.1f, 0.75f, 0.9f, 0.95f);
    EXPECT_LT(diff(top, Rgb{11, 26, 46}), 12) << "the card's blue above the text";
    EXPECT_LT(diff(bottom, Rgb{11, 26, 46}), 12) << "and below it: no scene, no controls";
    const Rgb middle = mean(card, 0.1f, 0.4f, 0.9f, 0.6f);
    EXPECT_GT(diff(middle, top), 8) << "the text is in the middle";

    window->setSize(1280, 720);
    window->processEvents();
    EXPECT_FALSE(window->narrow());
    EXPECT_TRUE(window->focusGained());
    const Pixels back = shoot(w, "wide_again.png");
    EXPECT_LT(diff(mean(back, 0.47f, 0.45f, 0.53f, 0.5f), aircraft), 10) << "the scene is drawn again";
}

TEST_F(WindowFrame, GuiPassDrawsInPixelsFromTheTopLeftOverTheScene) {
    World w;
    buildScene(w);
    const Pixels before = shoot(w, "before.png");
    // `shoot` is not used here because the immediate-mode calls must come between the world's step
    // and the drawing. `beginFrame` empties the list, the two calls fill it, and `draw` puts it
    // over the scene.
    w.frame(1.0f / 60);
    Gui::beginFrame();
    Gui::drawTexture({40, 40, 100, 100}, "", Color{1, 0, 1, 1});
    Gui::label({200, 40, 400, 60}, "Speed 120", 40, Color::white());
    window->draw(w);
    const std::string path = (dir / "gui.png").string();
    ASSERT_TRUE(window->saveScreenshot(path));
    Pixels gui;
    std::string error;
    ASSERT_TRUE(readImage(path, gui, error)) << error;
    // The square covers 40 to 140 in both directions. Measuring from 50 to 130 keeps ten pixels
    // away from its edges, so only its own colour counts.
    const Rgb square = mean(gui, 50.0f / 1280, 50.0f / 720, 130.0f / 1280, 130.0f / 720);
    EXPECT_GT(square.r, 240);
    EXPECT_LT(square.g, 15);
    EXPECT_GT(square.b, 240);
    EXPECT_GT(changed(gui, before, {200, 40, 250, 45}), 10) << "the label is drawn";
    EXPECT_LT(changed(gui, before, {40, 600, 100, 100}), 1) << "and nothing at the bottom";
    // The list of GUI calls is static and outlives this test. Emptying it keeps the square and the
    // label out of the next test's picture.
    Gui::beginFrame();
}

TEST_F(WindowFrame, KeysMouseAndFingersWorkTheControlsFocusAndClose) {
    World w;
    buildScene(w);
    int gear = 0;
    GameObject& gearObj = w.create("landingDownGear", canvasObj);
    gearObj.add<RectTransform>(Vec2{1, 0.5f}, Vec2{100, 100});
    // The callbacks capture local counters by reference. They must not fire after the test's scope
    // ends, which holds because the window is pumped only within it.
    gearObj.add<Button>().onClick = [&] { ++gear; };
    int brakeDown = 0, brakeUp = 0;
    GameObject& brakeObj = w.create("pressed", canvasObj);
    brakeObj.add<RectTransform>(Vec2{1, 0.3f}, Vec2{100, 100});
    EventTrigger& trig = brakeObj.add<EventTrigger>();
    trig.onPointerDown = [&](const EventTrigger::PointerEvent&) { ++brakeDown; };
    trig.onPointerUp = [&](const EventTrigger::PointerEvent&) { ++brakeUp; };

    // One round is one frame of input: clear the per-frame state, then take in the posted events.
    // The sleep matters because held keys move the throttle by real time. The assertion leaves
    // only the lambda, not the test.
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            InputFeed::beginFrame();
            ASSERT_TRUE(window->processEvents());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    pump(2);
    TouchInput::setAxis("Horizontal", 0);
    window->postKey(Key::Right, true);
    window->postKey(Key::Shift, true);
    pump(1);
    // Must be read straight after a single round, since the key-down edge lasts one frame and
    // would be gone after the thirty rounds that follow.
    EXPECT_TRUE(Input::getKeyDown(Key::Right));
    pump(30);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), 1) << "a held arrow is full deflection";
    // Some thirty rounds of at least 10 ms make a little over 0.3 s. At half a slider a second
    // that is about 0.15 on top of 0.5, so near 0.65. The wide upper limit leaves room for a slow
    // machine.
    EXPECT_GT(slider->value, 0.55f) << "Shift raises the throttle";
    EXPECT_LT(slider->value, 0.85f) << "by about 0.5 a second";
    window->postKey(Key::Right, false);
    window->postKey(Key::Shift, false);
    pump(1);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), 0) << "a released arrow is centred";
    // The on-screen stick owns the axis while the keyboard is idle.
    TouchInput::setAxis("Horizontal", 0.4f);
    // Three idle rounds must leave the 0.4 alone. If the keyboard wrote its zero in every frame
    // and not just on release, the on-screen stick would be overridden.
    pump(3);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), 0.4f);

    const float before = slider->value;
    window->postKey(Key::PageDown, true);
    pump(10);
    window->postKey(Key::PageDown, false);
    pump(1);
    EXPECT_LT(slider->value, before) << "Page Down lowers the throttle";

    // Press and release arrive in the same round. The tap must still count, because on a slow
    // frame a quick key press looks just like this.
    window->postKey(Key::G, true);
    window->postKey(Key::G, false);
    pump(1);
    EXPECT_EQ(gear, 1) << "G taps the gear button";
    gearObj.setActive(false);
    window->postKey(Key::G, true);
    window->postKey(Key::G, false);
    pump(1);
    EXPECT_EQ(gear, 1) << "a hidden button cannot be pressed";

    window->postKey(Key::B, true);
    // Held over three rounds, the key gives one pointer-down and not three: the trigger fires on
    // the change, not on the state.
    pump(3);
    EXPECT_EQ(brakeDown, 1);
    EXPECT_EQ(brakeUp, 0) << "B holds the brake";
    window->postKey(Key::B, false);
    pump(1);
    EXPECT_EQ(brakeUp, 1);

    window->postKey(Key::Escape, true);
    pump(1);
    EXPECT_TRUE(TouchInput::backKeyDown()) << "Escape is the back key";

    // Losing focus pauses the game once and lets go of everything held.
    window->postKey(Key::Up, true);
    // This is the second press of the brake, with one release counted so far. The release expected
    // below must therefore come from the lost focus, as no key-up is posted.
    window->postKey(Key::B, true);
    pump(2);
    EXPECT_TRUE(Input::getKey(Key::Up));
    window->postWindowEvent(true);
    pump(1);
    // Reading the flag also clears it, so whoever asks first gets the answer. A second reader in
    // the same frame would miss it.
    EXPECT_TRUE(window->focusLost());
    EXPECT_FALSE(window->focusLost()) << "reported once";
    EXPECT_FALSE(Input::getKey(Key::Up));
    EXPECT_EQ(brakeUp, 2) << "a held brake is released";
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Vertical"), 0);

    // The mouse and fingers: pixels from the top left become touches from the bottom left
    // and canvas points for the UI (a click on the gear button's middle clicks it).
    gearObj.setActive(true);
    const Rect gearPx = imageBox(gearObj.get<RectTransform>()->canvasRect());
    const Vec2 mid{gearPx.x + gearPx.w / 2, gearPx.y + gearPx.h / 2};
    // Pointer -1 is the mouse and numbers from 0 up are fingers. The press and the release go in
    // separate rounds here so that the state in between can be checked.
    window->postPointer(-1, mid, TouchPhase::Began);
    pump(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::getTouch(0).position.x, mid.x, 1.5f);
    // The y axis turns over on the way from window pixels to touches, hence 720 minus the posted
    // value. The 1.5 pixels of slack allow for rounding in the conversion.
    EXPECT_NEAR(Input::getTouch(0).position.y, 720 - mid.y, 1.5f);
    EXPECT_TRUE(Input::mouseButton());
    window->postPointer(-1, mid, TouchPhase::Ended);
    pump(1);
    EXPECT_EQ(gear, 2) << "a mouse click on the button";
    // Both ends of the tap are posted before one round, and the point is five pixels off the
    // middle but still on the button. A finger with an id other than 0 must work as well.
    window->postPointer(3, {mid.x + 5, mid.y - 5}, TouchPhase::Began);
    window->postPointer(3, {mid.x + 5, mid.y - 5}, TouchPhase::Ended);
    pump(1);
    EXPECT_EQ(gear, 3) << "a tap on the button";
    window->postPointer(0, {600, 300}, TouchPhase::Began);
    pump(1);
    window->postPointer(0, {640, 310}, TouchPhase::Moved);
    pump(1);
    // `Input` reports every touch, while `TouchInput` counts the ones that did not start on a
    // widget. The point (600, 300) lies clear of all the controls in this scene.
    ASSERT_EQ(TouchInput::touchCount(), 1) << "a finger off the widgets is the camera's";
    EXPECT_NEAR(TouchInput::getTouch(0).position.x, 640, 1.5f);
    EXPECT_NEAR(TouchInput::getTouch(0).position.y, 720 - 310, 1.5f);
    window->postPointer(0, {640, 310}, TouchPhase::Ended);
    pump(2);
    EXPECT_EQ(Input::touchCount(), 0);

    window->postWindowEvent(false);
    // Done by hand and not through `pump`, which asserts that the window stays open. The reset
    // after it clears the static axes and touches before the next test.
    InputFeed::beginFrame();
    EXPECT_FALSE(window->processEvents()) << "closing the window ends the loop";
    TouchInput::resetAll();
}

TEST_F(WindowFrame, ThreeFingersLetGoOfTheirControlsInEveryOrder) {
    // The stick, the throttle and a hold button each held by a finger of its own, put down
    // and lifted in every order: whatever the other fingers do, a lifted finger lets go of
    // the control it went down on, and only that one.
    World w;
    buildScene(w);
    GameObject& stickObj = *w.find("joyStick");
    Joystick& stick = stickObj.add<Joystick>();
    GameObject& throttleObj = *w.find("Throttle");
    GameObject& brakeObj = w.create("pressed", canvasObj);
    brakeObj.add<RectTransform>(Vec2{1, 0.5f}, Vec2{110, 110}).setLocalPosition({-300, 60});
    int brakeDown = 0, brakeUp = 0;
    EventTrigger& trig = brakeObj.add<EventTrigger>();
    trig.onPointerDown = [&](const EventTrigger::PointerEvent&) { ++brakeDown; };
    trig.onPointerUp = [&](const EventTrigger::PointerEvent&) { ++brakeUp; };
    auto pump = [&] {
        InputFeed::beginFrame();
        ASSERT_TRUE(window->processEvents());
    };
    auto centre = [&](GameObject& o) {
        const Rect b = imageBox(o.get<RectTransform>()->canvasRect());
        return Vec2{b.x + b.w / 2, b.y + b.h / 2};
    };
    // Window pixels from the top left: the stick pushed up and right, the throttle low.
    const Vec2 at[3] = {centre(stickObj) + Vec2{50, -40}, centre(throttleObj) + Vec2{0, 100},
                        centre(brakeObj)};
    const char* names[3] = {"stick", "throttle", "brake"};
    auto heldNow = [&](int control) {
        switch (control) {
        case 0:
            return stick.held();
        case 1:
            return UiInput::holds(throttleObj);
        default:
            return brakeDown - brakeUp == 1;
        }
    };
    pump();
    int orders = 0, finger = 1;
    std::array<int, 3> down{0, 1, 2};
    do {
        std::array<int, 3> up{0, 1, 2};
        do {
            std::string order = "down";
            for (int c : down) order += std::string(" ") + names[c];
            order += ", up";
            for (int c : up) order += std::string(" ") + names[c];
            SCOPED_TRACE(order);
            int id[3];
            for (int c : down) {
                id[c] = finger++; // a new finger id every time, as a touch screen gives
                window->postPointer(id[c], at[c], TouchPhase::Began);
                pump();
            }
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(heldNow(c)) << names[c] << " is held by its finger";
            EXPECT_GT(stick.value().x, 0.2f);
            EXPECT_GT(stick.value().y, 0.2f);
            EXPECT_LT(slider->value, 0.5f) << "the throttle follows its finger down";
            bool lifted[3] = {};
            for (int c : up) {
                window->postPointer(id[c], at[c], TouchPhase::Ended);
                pump();
                lifted[c] = true;
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(heldNow(k), !lifted[k]) << names[k]
                                                      << (lifted[k] ? " is still held after its finger lifted"
                                                                    : " let go when another finger lifted");
                if (lifted[0]) {
                    EXPECT_EQ(stick.value(), Vec2{}) << "the stick springs back";
                    EXPECT_EQ(TouchInput::getAxis("Horizontal"), 0);
                    EXPECT_EQ(TouchInput::getAxis("Vertical"), 0);
                    const RectTransform* knob = w.find("knob")->get<RectTransform>();
                    EXPECT_EQ(knob->localPosition(), Vec2{}) << "the knob is back in the middle";
                }
            }
            slider->value = 0.5f;
            ++orders;
        } while (std::next_permutation(up.begin(), up.end()));
    } while (std::next_permutation(down.begin(), down.end()));
    EXPECT_EQ(orders, 36);
    EXPECT_EQ(brakeDown, 36);
    EXPECT_EQ(brakeUp, 36);

    // The window losing its focus takes every finger away: all three let go, and the
    // button under a finger is not clicked by it.
    int clicks = 0;
    GameObject& boostObj = w.create("boostButton", canvasObj);
    boostObj.add<RectTransform>(Vec2{1, 0.5f}, Vec2{110, 110}).setLocalPosition({-450, 60});
    boostObj.add<Button>().onClick = [&] { ++clicks; };
    const Vec2 boostAt = centre(boostObj);
    window->postPointer(finger, boostAt, TouchPhase::Began);
    window->postPointer(finger++, boostAt, TouchPhase::Ended);
    pump();
    ASSERT_EQ(clicks, 1) << "a tap clicks it";
    window->postPointer(finger++, at[0], TouchPhase::Began);
    window->postPointer(finger++, at[1], TouchPhase::Began);
    window->postPointer(finger++, boostAt, TouchPhase::Began);
    pump();
    ASSERT_TRUE(stick.held() && UiInput::holds(throttleObj) && UiInput::holds(boostObj));
    window->postWindowEvent(true);
    pump();
    EXPECT_TRUE(window->focusLost());
    EXPECT_FALSE(stick.held());
    EXPECT_EQ(TouchInput::getAxis("Vertical"), 0);
    EXPECT_FALSE(UiInput::holds(throttleObj));
    EXPECT_FALSE(UiInput::holds(boostObj));
    EXPECT_EQ(clicks, 1) << "a finger taken away is no tap";
    TouchInput::resetAll();
}

TEST_F(WindowFrame, SceneryThatStandsStillIsBatchedAndWhatChangesLeavesTheBatch) {
    // A row of posts of one colour (one of them mirrored), a two-sided sign, and a post on
    // the cockpit's layer; the reference worlds are drawn first, each fresh.
    const auto build = [&](World& w, float movedX) {
        buildScene(w);
        canvasObj->setActive(false);
        for (int i = 0; i < 12; ++i) {
            // The posts stand at x = -11, -9 and so on up to 11. Number 5 belongs at -1, so
            // passing -1 gives an even row and 6.5 gives the row with one post out of place.
            // Number 3 has a negative scale, which turns its winding round and has to be made up
            // for when it is batched.
            GameObject& post = w.create("post");
            post.transform().localPosition = {-11.0f + 2.0f * static_cast<float>(i), 2, 30};
            if (i == 3) post.transform().localScale = {-1, 1, 1};
            if (i == 5) post.transform().localPosition = {movedX, 2, 30}; // only x differs
            post.add<MeshRenderer>(MeshKind::Box, Vec3{0.8f, 4, 0.8f}, Color::rgb(240, 200, 40));
        }
        GameObject& sign = w.create("sign");
        sign.transform().localPosition = {0, 7, 32};
        // The plane's faces look up. Turned by -90 degrees about x they look along -z, towards the
        // camera at the origin.
        sign.transform().setLocalEulerAngles({-90, 0, 0});
        sign.add<MeshRenderer>(MeshKind::Plane, Vec3{6, 1, 2}, Color::rgb(30, 60, 200));
        GameObject& inside = w.create("cockpitPost");
        inside.layer = 3;
        inside.transform().localPosition = {0, 1, 12};
        inside.add<MeshRenderer>(MeshKind::Box, Vec3{1, 1, 1}, Color::rgb(200, 30, 200));
    };
    const auto settle = [&](World& w) {
        // Seventy steps are about 1.2 seconds of standing still, after which the test expects the
        // shapes to have been gathered into batches.
        for (int i = 0; i < 70; ++i) {
            w.frame(1.0f / 60);
            window->draw(w);
            window->swap();
        }
    };
    const Rect whole{0, 0, 1280, 720};
    Pixels movedShot;
    {
        // The inner scope destroys this world before the real one is built. Only the picture is
        // kept, as the reference for a scene in which the post stood at 6.5 from the start.
        World moved;
        build(moved, 6.5f);
        movedShot = shoot(moved, "moved.png");
    }
    World w;
    build(w, -1);
    const Pixels first = shoot(w, "first.png");
    const int drawsAtFirst = window->lastDrawCalls();
    // The scene holds 17 meshes: twelve posts, the sign, the cockpit post, the ground, the
    // aircraft and the marker. After settling the same picture may take at most 8 draw calls.
    EXPECT_GE(drawsAtFirst, 15) << "one draw per shape before anything has stood still";
    settle(w);
    const Pixels settled = shoot(w, "settled.png");
    EXPECT_LE(window->lastDrawCalls(), 8) << "the posts, the sign and the rest in a few batches";
    EXPECT_LT(changed(settled, first, whole), 0.05) << "batched, the scenery looks the same";

    // A post that moves leaves its batch and is drawn where it now stands.
    GameObject* fifth = nullptr;
    int n = 0;
    // The counter moves on only for objects named "post", as the right side of the condition is
    // not evaluated for others. The match is therefore the post built with i = 5, whose place was
    // given by `movedX`.
    for (const auto& op : w.objects())
        if (op->name == "post" && n++ == 5) fifth = op.get();
    ASSERT_NE(fifth, nullptr);
    Vec3 moved = fifth->transform().localPosition;
    moved.x = 6.5f;
    fifth->transform().localPosition = moved;
    // Taken in the first frame after the move, while the others are still batched. A batch still
    // holding the old copy would show a second post at -1.
    EXPECT_LT(changed(shoot(w, "after_move.png"), movedShot, whole), 0.05);
    settle(w);
    EXPECT_LT(changed(shoot(w, "after_move_settled.png"), movedShot, whole), 0.05)
        << "and stays where it went, drawn on its own";

    // A batched shape switched off is gone; its layer still obeys the camera's mask.
    Camera& cam = *w.findAny("Main Camera")->get<Camera>();
    cam.cullingMask = ~(1u << 3);
    // The post is masked out while it sits in a batch. It is then switched off and the mask opened
    // again, so the two pictures leave it out by different means and must match.
    const Pixels masked = shoot(w, "masked.png");
    w.findAny("cockpitPost")->setActive(false);
    cam.cullingMask = 0xFFFFFFFFu;
    EXPECT_LT(changed(shoot(w, "switched_off.png"), masked, whole), 0.05)
        << "masked out while batched looks like switched off";
    // Without this check the one above could pass with a cockpit post that was never visible.
    // `movedShot` contains it and `masked` does not, so they have to differ.
    EXPECT_GT(changed(masked, movedShot, whole), 0.05) << "the cockpit post was there before";
}

TEST_F(WindowFrame, ParticlesShadowsAndEveryShapeDrawWithoutLeavingTheCanvas) {
    World w;
    buildScene(w);
    GameObject& fx = w.create("explosion");
    fx.transform().localPosition = {-6, 3, 20};
    ParticleSystem& ps = fx.add<ParticleSystem>();
    ps.kind = ParticleSystem::Kind::Explosion;
    ps.color = Color{1, 0.5f, 0.1f, 1};
    ps.loop = false;
    ps.play();
    GameObject& smoke = w.create("smoke");
    smoke.transform().localPosition = {6, 1, 15};
    ParticleSystem& sm = smoke.add<ParticleSystem>();
    sm.kind = ParticleSystem::Kind::Smoke;
    sm.play();
    float x = -14;
    // Every kind goes through the renderer once, turned about two axes. The sphere has an alpha of
    // 0.5, so the path for see-through meshes is used as well.
    for (MeshKind k : kAllMeshKinds) {
        GameObject& o = w.create("shape");
        o.transform().localPosition = {x, 8, 30};
        o.transform().setLocalEulerAngles({20, 30, 0});
        o.add<MeshRenderer>(k, Vec3{2, 2, 2}, Color{0.8f, 0.7f, 0.2f, k == MeshKind::Sphere ? 0.5f : 1.0f});
        x += 4;
    }
    const char* sprites[] = {"",           "rounded",   "circle",        "ring",
                             "arrow",      "needle",    "star",          "triangle",
                             "icon:pause", "icon:hand", "icon:settings", "icon:no_such_icon",
                             "missing.png"};
    float cx = 300;
    for (const char* s : sprites) {
        GameObject& o = w.create(s, canvasObj);
        o.add<RectTransform>(Vec2{0, 1}, Vec2{60, 60}, Vec2{0, 1}).setLocalPosition({cx, -20});
        Image& img = o.add<Image>(Color{1, 1, 1, 1}, s);
        // A fill of 0.6 and a turn of 15 degrees make each sprite go through partial filling and
        // rotation together. The names include an unknown icon and a file that does not exist, for
        // the log checks below.
        img.filled = true;
        img.fillAmount = 0.6f;
        o.transform().setLocalEulerAngles({0, 0, 15});
        cx += 70;
    }
    GameObject& title = w.create("title", canvasObj);
    title.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{500, 100});
    Text& t = title.add<Text>("MISSION COMPLETE\nWell done, pilot!", 40);
    t.bold = true;
    // Twenty steps are a third of a second of game time, during which the burst must still have
    // live particles and the smoke must have built up more than five.
    for (int i = 0; i < 20; ++i) {
        w.frame(1.0f / 60);
        window->draw(w);
        window->swap();
    }
    if (const char* keep = std::getenv("VANTOREL_KEEP_SHOTS")) {
        window->draw(w);
        window->saveScreenshot(std::string(keep) + "/shapes.png");
    }
    EXPECT_GT(ps.particles.size(), 0u) << "the explosion burst";
    EXPECT_GT(sm.particles.size(), 5u) << "the smoke streams";
    // The source stands at y = 1, so 0.9 leaves a little room for scatter at birth but none for
    // smoke that sinks.
    for (const auto& p : sm.particles) EXPECT_GT(p.position.y, 0.9f) << "smoke rises";
    EXPECT_GT(window->lastTriangles(), 100);
    EXPECT_TRUE(Log::contains("no_such_icon")) << "an unknown icon is reported";
    EXPECT_FALSE(Log::contains("\"hand\"")) << "the hint hand is a known icon";
    EXPECT_TRUE(Log::contains("missing.png")) << "a missing sprite file is reported";
    // The log length is taken after twenty frames have already drawn the bad sprites. One more
    // frame must add nothing, or a missing file would fill the log at the frame rate.
    const size_t lines = Log::lines().size();
    window->draw(w);
    EXPECT_EQ(Log::lines().size(), lines) << "and reported once, not every frame";
}

TEST_F(WindowFrame, TheSunsGlowShowsWhereverItReachesIntoTheView) {
    // The glow is drawn only when it can reach the view: looking at the sun, and with the sun
    // just past a corner of the view (its fringe still lights that corner), the glow must show
    // against the same view with the sun behind.
    World w;
    GameObject& camObj = w.create("Main Camera");
    camObj.tag = "MainCamera";
    Camera& cam = camObj.add<Camera>();
    cam.fieldOfView = 60;
    const Vec3 toSun = Vec3{0.3f, 0.5f, 0.8f}.normalized();
    // Half the view's height and width at distance 1: tan 30 = 0.58 upwards and 0.58 * 16 / 9 =
    // 1.03 sideways. The direction (1.03, 0.58, 1) to the corner is about 50 degrees off the
    // middle.
    const float tanV = std::tan(30 * kDeg2Rad), tanH = tanV * 1280.0f / 720.0f;
    const Vec3 corner = Vec3{tanH, tanV, 1}.normalized(); // top right, in the camera's frame
    const struct {
        const char* name;
        float past;   ///< degrees from the view's top right corner to the sun, outwards
        float x0, y0; ///< the box looked at, fractions from the top left
        double least; ///< how much brighter it must be there
    } cases[] = {
        {"ahead", -90, 0.45f, 0.45f, 60}, // in the middle of the view
        {"past the corner", 20, 0.95f, 0.0f, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A camera turned so that the sun lies on the line from the middle through the top
        // right corner, `past` degrees beyond that corner.
        const float a = std::max(0.0f, std::acos(corner.z) + c.past * kDeg2Rad);
        // Builds the wanted direction to the sun in the camera's own frame, a unit vector at angle
        // `a` from the middle. For -90 the sum is negative and clamped to 0, so the sun is dead
        // ahead. For 20 it is about 50 + 20 = 70 degrees out, beyond the corner.
        const Vec3 local = Vec3{corner.x, corner.y, 0}.normalized() * std::sin(a) + Vec3{0, 0, std::cos(a)};
        // Aim the camera so that its frame takes `local` onto the sun: turn about the axis
        // between them, keeping the camera upright enough for the test.
        const Quat look = Quat::lookRotation(toSun);
        // `back` turns the forward axis onto `local`, so its inverse takes `local` to the forward
        // axis, and `look` takes that on to the sun. The order of the product matters: the right
        // factor acts first.
        const Quat back = Quat::lookRotation(local);
        camObj.transform().localRotation = look * back.inverse();
        // `sunDirection` is the way the light travels, so the vector towards the sun goes in
        // negated. Setting it to `toSun` below puts the sun on the opposite side, behind the
        // camera.
        Environment::sunDirection = -toSun;
        const Pixels lit = shoot(w, "sun.png");
        Environment::sunDirection = toSun; // behind the camera
        const Pixels unlit = shoot(w, "nosun.png");
        const Rgb on = mean(lit, c.x0, c.y0, c.x0 + 0.05f, c.y0 + 0.08f);
        const Rgb off = mean(unlit, c.x0, c.y0, c.x0 + 0.05f, c.y0 + 0.08f);
        // Both means come from the same box and the same camera, so the plain sky largely cancels
        // and the difference is the glow. The limit is on the sum of the three channels.
        EXPECT_GT(on.r + on.g + on.b, off.r + off.g + off.b + c.least);
    }
    // The environment is static and shared, so later tests would otherwise be lit from wherever
    // this one left the sun.
    Environment::reset();
}

TEST_F(WindowFrame, ALargeMeshLooksLikeItsPiecesFromEveryView) {
    // A scene's large mesh is drawn in stretches, and those out of view are skipped: turned,
    // scaled and seen along, across or from inside, it must look as its pieces drawn one by one.
    constexpr int kPieces = 64;
    // Appends to the mesh, so the same function fills both the whole and a single piece. The y
    // values are scaled by 6 and raised by 3, which stands the box on y = 0 with its top at 6.
    auto box = [](MeshData& d, float x, float z, uint8_t shade) {
        // An upright box two units wide at (x, 0, z), listed as its own triangles.
        for (const MeshVertex& v : buildMesh(MeshKind::Box))
            d.vertices.push_back({v.px * 2 + x, v.py * 6 + 3, v.pz * 2 + z, v.nx, v.ny, v.nz, shade, 255,
                                  static_cast<uint8_t>(255 - shade), 0});
    };
    auto whole = std::make_shared<MeshData>();
    std::vector<std::shared_ptr<MeshData>> pieces;
    for (int i = 0; i < kPieces; ++i) {
        // Along a line, then back on a parallel one: stretches far apart in the list sit side by side.
        const float x = static_cast<float>(i < kPieces / 2 ? i : kPieces - 1 - i) * 9 - 140;
        // Pieces i and 63 - i share the same x: numbers 0 and 63 are both at -140, one on each
        // line. Neighbours in space can thus be at opposite ends of the vertex list, which a
        // stretch-by-stretch test has to get right.
        const float z = i < kPieces / 2 ? 0.0f : 14.0f;
        // Runs from 40 to 40 + 63 * 3 = 229, so it fits in a byte and no two boxes look alike. A
        // box drawn in another's place would change the picture.
        const auto shade = static_cast<uint8_t>(40 + i * 3);
        box(*whole, x, z, shade);
        pieces.push_back(std::make_shared<MeshData>());
        box(*pieces.back(), x, z, shade);
        pieces.back()->computeBounds();
    }
    // Bounds are computed once all the vertices are in. Skipping what is out of view depends on
    // them, and later additions would lie outside.
    whole->computeBounds();

    const struct {
        const char* name;
        Vec3 at, angles;
    } views[] = {
        {"along", {-300, 20, 120}, {8, 60, 0}},
        {"across", {0, 15, -120}, {5, 10, 0}},
        {"from inside", {0, 3, -60}, {0, 0, 0}},
        {"turned away", {40, 4, 50}, {0, 200, 0}},
    };
    std::vector<Pixels> reference;
    // The first round draws the single large mesh and stores its pictures, the second compares the
    // pieces with them. The order cannot be swapped, since `reference[k]` exists only after round
    // 0.
    for (int asPieces = 0; asPieces < 2; ++asPieces) {
        World w;
        GameObject& root = w.create("land");
        // The land is moved, turned and stretched, so the bounds have to be carried through the
        // full transform before they are tested against the view. The pieces hang below the same
        // root and inherit exactly that placement.
        root.transform().localPosition = {10, 0, 40};
        root.transform().setLocalEulerAngles({0, 90, 0});
        root.transform().localScale = {1.5f, 1, 1.5f};
        if (asPieces)
            for (const auto& p : pieces) {
                GameObject& o = w.create("piece", &root);
                o.add<MeshRenderer>().custom = p;
            }
        else
            root.add<MeshRenderer>().custom = whole;
        GameObject& cam = w.create("Main Camera");
        cam.tag = "MainCamera";
        cam.add<Camera>().fieldOfView = 60;
        for (const auto& v : views) {
            SCOPED_TRACE(v.name);
            cam.transform().localPosition = v.at;
            cam.transform().setLocalEulerAngles(v.angles);
            // The index comes from the element's address, which works only because the loop
            // variable is a reference into the array and not a copy.
            const size_t k = static_cast<size_t>(&v - views);
            const Pixels px =
                shoot(w, ((asPieces ? "pieces" : "whole") + std::to_string(k) + ".png").c_str());
            if (!asPieces)
                reference.push_back(px);
            else
                EXPECT_LT(changed(reference[k], px, {0, 0, 1280, 720}), 0.01)
                    << "every piece in view is drawn";
        }
    }
}

namespace {

/// Share of pixels (percent) whose largest channel differs by more than `by`.
double percentDiffering(const Pixels& a, const Pixels& b, int by) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        n += worst > by;
    }
    return 100.0 * static_cast<double>(n) / static_cast<double>(a.rgba.size() / 4);
}

} // namespace

TEST_F(WindowFrame, FarShapesDrawCoarserAndLookAsInFull) {
    // Balls, tubes, cones, lit panes on walls and flat clouds from 25 to 1500 units away:
    // drawn coarser where that moves no outline by half a pixel, they must look as they do
    // in full, before and after they stand still long enough to be batched; up close every
    // shape keeps all its faces.
    World w;
    GameObject& ground = w.create("ground");
    ground.add<MeshRenderer>(MeshKind::Plane, Vec3{8000, 1, 8000}, Color::rgb(90, 150, 70));
    const float distances[] = {25, 60, 150, 400, 900, 1500};
    for (float d : distances) {
        for (int i = 0; i < 5; ++i) {
            const float x = (static_cast<float>(i) - 2) * d * 0.18f;
            GameObject& o = w.create("thing");
            o.transform().localPosition = {x, 2, d};
            const MeshKind kinds[] = {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Capsule,
                                      MeshKind::Ring};
            o.add<MeshRenderer>(kinds[i], Vec3{3, 3, 3}, Color::rgb(200, 60 + 30 * i, 40));
        }
        GameObject& wall = w.create("wall");
        wall.transform().localPosition = {d * 0.3f, 5, d};
        wall.transform().setLocalEulerAngles({0, 60, 0});
        wall.add<MeshRenderer>(MeshKind::Box, Vec3{10, 10, 16}, Color::rgb(180, 170, 150));
        for (int k = 0; k < 4; ++k) {
            GameObject& pane = w.create("pane", &wall);
            pane.transform().localPosition = {-0.55f, (static_cast<float>(k % 2) - 0.5f) * 0.4f,
                                              (static_cast<float>(k / 2) - 0.5f) * 0.5f};
            pane.add<MeshRenderer>(MeshKind::Box, Vec3{0.01f, 0.16f, 0.15f}, Color::rgb(255, 214, 120))
                .unlit = true;
        }
        GameObject& cloud = w.create("cloud");
        cloud.transform().localPosition = {-d * 0.4f, 40 + d * 0.05f, d + 100};
        cloud.add<MeshRenderer>(MeshKind::Sphere, Vec3{120, 19, 72}, Color{0.55f, 0.58f, 0.66f, 0.8f});
    }
    GameObject& cam = w.create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 6, -10};
    cam.transform().setLocalEulerAngles({-4, 0, 0});
    cam.add<Camera>().fieldOfView = 55;

    for (int frames : {1, 80}) { // as shapes of their own, then baked into batches
        SCOPED_TRACE(frames == 1 ? "unbatched" : "batched");
        for (int i = 0; i + 1 < frames; ++i) {
            w.frame(1.0f / 60);
            window->draw(w);
            window->swap();
        }
        window->setDetailLevels(false);
        const Pixels full = shoot(w, "full.png");
        const int fullTriangles = window->lastTriangles();
        window->setDetailLevels(true);
        const Pixels coarse = shoot(w, "coarse.png");
        const int coarseTriangles = window->lastTriangles();
        EXPECT_LT(coarseTriangles, fullTriangles * 4 / 5) << "far shapes lose faces";
        EXPECT_LT(percentDiffering(full, coarse, 32), 0.02) << "and look the same";
        EXPECT_LT(percentDiffering(full, coarse, 0), 0.5);
    }

    // Up close (every shape within 30 units) nothing is coarser.
    cam.transform().localPosition = {0, 4, 5};
    window->setDetailLevels(false);
    shoot(w, "near_full.png");
    const int nearFull = window->lastTriangles();
    window->setDetailLevels(true);
    shoot(w, "near.png");
    int drawnNear = window->lastTriangles();
    EXPECT_GT(nearFull, 0);
    EXPECT_LE(nearFull - drawnNear, nearFull / 3) << "only the far ones, not the ones in front";
}

TEST_F(WindowFrame, GroundCoverPastTheFogsEndIsLeftOutUnseen) {
    // Low bushes as a scene's own mesh marked as ground cover, near and past the fog's end,
    // and a tall mast past it that is not: the bushes past the end show only the fog's colour
    // over fogged ground, so leaving them out changes no pixel; the mast stands against the
    // sky and stays.
    Environment::fogStart = 100;
    Environment::fogEnd = 400;
    World w;
    GameObject& ground = w.create("ground");
    ground.add<MeshRenderer>(MeshKind::Plane, Vec3{8000, 1, 8000}, Color::rgb(90, 150, 70));
    auto bushes = [](float z0, float z1, bool cover) {
        auto d = std::make_shared<MeshData>();
        for (float z = z0; z < z1; z += 20)
            for (float x = -200; x <= 200; x += 25)
                for (const MeshVertex& v : buildMesh(MeshKind::Box))
                    d->vertices.push_back(
                        {v.px * 4 + x, v.py * 2 + 1, v.pz * 4 + z, v.nx, v.ny, v.nz, 60, 120, 50, 0});
        d->computeBounds();
        d->groundCover = cover;
        return d;
    };
    auto mesh = [&](const std::shared_ptr<MeshData>& d) { w.create("land").add<MeshRenderer>().custom = d; };
    const auto nearBushes = bushes(60, 300, true), farBushes = bushes(550, 900, true);
    mesh(nearBushes);
    mesh(farBushes);
    auto mast = std::make_shared<MeshData>();
    for (const MeshVertex& v : buildMesh(MeshKind::Box))
        mast->vertices.push_back(
            {v.px * 6, v.py * 80 + 40, v.pz * 6 + 700, v.nx, v.ny, v.nz, 200, 200, 200, 0});
    mast->computeBounds();
    mesh(mast);
    const int farTriangles = static_cast<int>(farBushes->vertices.size() / 3);
    GameObject& cam = w.create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 4, 0};
    cam.add<Camera>().fieldOfView = 55;

    window->setDetailLevels(false);
    const Pixels all = shoot(w, "all.png");
    const int allTriangles = window->lastTriangles();
    window->setDetailLevels(true);
    const Pixels left = shoot(w, "left_out.png");
    EXPECT_GE(allTriangles - window->lastTriangles(), farTriangles * 9 / 10) << "the far bushes are left out";
    EXPECT_LT(allTriangles - window->lastTriangles(), farTriangles + 24) << "the near ones and the mast stay";
    EXPECT_LT(percentDiffering(all, left, 2), 0.001) << "and no pixel shows it";
    Environment::reset();
}

TEST_F(WindowFrame, AMeshsFinePartsGiveWayToTheirStandInsFarOff) {
    // A scene's own mesh with near-only panes and far-only stand-ins beside a part drawn
    // everywhere: up close the near ones, far off the stand-ins, and with the levels off
    // always the near ones.
    auto d = std::make_shared<MeshData>();
    const auto add = [&](MeshKind k, Vec3 at, Vec3 size, MeshData::Detail which) {
        for (const MeshVertex& v : buildMesh(k)) {
            d->vertices.push_back({v.px * size.x + at.x, v.py * size.y + at.y, v.pz * size.z + at.z, v.nx,
                                   v.ny, v.nz, 220, 200, 120, 0});
            if (d->vertices.size() % 3 == 0) d->detail.push_back(which);
        }
    };
    for (int i = 0; i < 40; ++i) {
        const Vec3 at{static_cast<float>(i % 8) * 12 - 42, 3, static_cast<float>(i / 8) * 12};
        add(MeshKind::Box, at, {8, 6, 8}, MeshData::kEverywhere);                  // 12 triangles
        add(MeshKind::Box, at + Vec3{4.05f, 0, 0}, {0.1f, 1, 1}, MeshData::kNear); // 12
        add(MeshKind::Plane, at + Vec3{0, 3.01f, 0}, {1, 1, 1}, MeshData::kFar);   // 2
    }
    d->farBelow = 5;
    d->computeBounds();
    World w;
    w.create("town").add<MeshRenderer>().custom = d;
    GameObject& cam = w.create("Main Camera");
    cam.tag = "MainCamera";
    cam.add<Camera>().fieldOfView = 55;

    cam.transform().localPosition = {0, 20, -40};
    cam.transform().setLocalEulerAngles({20, 0, 0});
    shoot(w, "near.png");
    EXPECT_EQ(window->lastTriangles(), 40 * 24) << "up close: the near panes";
    cam.transform().localPosition = {0, 150, -900};
    cam.transform().setLocalEulerAngles({9, 0, 0});
    shoot(w, "far.png");
    EXPECT_EQ(window->lastTriangles(), 40 * 14) << "far off: the stand-ins";
    window->setDetailLevels(false);
    shoot(w, "far_full.png");
    EXPECT_EQ(window->lastTriangles(), 40 * 24) << "levels off: always the near ones";
}

TEST_F(WindowFrame, MultisampledFramesLookLikePlainOnes) {
    // The resolve from the multisampled target must not move, flip or darken anything.
    World w;
    buildScene(w);
    const Pixels plain = shoot(w, "plain.png");
    // The old window is closed before the next is opened. The world is not tied to either and is
    // drawn again by the new one.
    window.reset();
    // The sample count is taken from the environment when the window is created. It is removed
    // right after, so the setting does not reach the windows of later tests.
    setenv("VANTOREL_MSAA", "4", 1);
    window = Window::create(
        {.width = 1280, .height = 720, .fullscreen = false, .vsync = false, .assetDir = kAssets});
    unsetenv("VANTOREL_MSAA");
    ASSERT_TRUE(window);
    const Pixels smooth = shoot(w, "msaa.png");
    // A mean of 3 is one step per channel over the whole picture. Smoothed edges stay within that,
    // while a shift or a flip would change large areas.
    EXPECT_LT(changed(plain, smooth, {0, 0, 1280, 720}), 3);
    EXPECT_LT(diff(mean(plain, 0.49f, 0.53f, 0.51f, 0.56f), mean(smooth, 0.49f, 0.53f, 0.51f, 0.56f)), 10);
}

// The first mission as a player sees it: the scene list's own "Level1", played by the
// scenario runner for three seconds with every frame drawn, then photographed.
TEST_F(WindowFrame, ScriptedLevel1ShowsSkyGroundAircraftThrottleAndStick) {
    app::Options opts;
    opts.prefs = ":memory:";
    app::Game game(opts, makeOpenAlDevice(kAssets, true));
    app::ScenarioRunner runner(game, std::cout);
    runner.afterFrame = [&] {
        window->draw(game.world());
        window->swap();
    };
    std::istringstream script("scene Level1\nwait 3\n");
    ASSERT_TRUE(runner.load(script, "level1-shot"));
    ASSERT_EQ(runner.run(), 0);
    World& w = game.world();
    GameObject* throttle = w.find("Throttle");
    GameObject* stick = w.find("joyStick");
    if (!throttle || !stick || !Camera::main())
        GTEST_SKIP() << "Level1 has no flight screen or main camera yet (Throttle, joyStick, MainCamera)";
    EXPECT_FALSE(Log::contains("could not be loaded by the sound device")) << "every clip loads into OpenAL";

    auto shot = [&](const char* name) { return picture(w, name); };
    const Pixels with = shot("level1.png");
    ASSERT_EQ(with.width, window->width());

    const Rgb sky = mean(with, 0.3f, 0.02f, 0.7f, 0.08f);
    const Rgb ground = mean(with, 0.3f, 0.92f, 0.7f, 0.98f);
    EXPECT_GT(diff(sky, ground), 60) << "sky above, ground below";
    GameObject* player = w.findWithTag("Player");
    ASSERT_TRUE(player);
    const Vec3 at = Camera::main()->worldToScreenPoint(player->transform().position());
    ASSERT_GT(at.z, 0) << "the aircraft is in front of the camera";
    const float ax = at.x / static_cast<float>(with.width), ay = 1 - at.y / static_cast<float>(with.height);
    const Rgb aircraft = mean(with, ax - 0.01f, ay - 0.01f, ax + 0.01f, ay + 0.01f);
    EXPECT_GT(diff(aircraft, sky), 40) << "the aircraft stands out from the sky";
    EXPECT_GT(diff(aircraft, ground), 40) << "and from the ground";

    // Hide the canvases holding the throttle and the stick: those boxes change.
    auto canvasOf = [](GameObject* o) {
        GameObject* root = o;
        for (Transform* t = &o->transform(); t; t = t->parent())
            if (t->gameObject().get<Canvas>()) root = &t->gameObject();
        return root;
    };
    const Rect throttleBox = imageBox(throttle->get<RectTransform>()->canvasRect());
    const Rect stickBox = imageBox(stick->get<RectTransform>()->canvasRect());
    EXPECT_GT(throttleBox.x, window->width() * 0.5f) << "the throttle is on the right";
    EXPECT_LT(stickBox.x + stickBox.w, window->width() * 0.5f) << "the stick is on the left";
    EXPECT_GT(stickBox.y, window->height() * 0.4f) << "the stick is low";
    GameObject* c1 = canvasOf(throttle);
    GameObject* c2 = canvasOf(stick);
    c1->setActive(false);
    c2->setActive(false);
    const Pixels without = shot("level1_no_ui.png");
    c1->setActive(true);
    c2->setActive(true);
    EXPECT_GT(changed(with, without, throttleBox), 10) << "the throttle is drawn where it sits";
    EXPECT_GT(changed(with, without, stickBox), 10) << "the stick is drawn where it sits";
}

// Mission 5's fade to the race covers the whole screen, the instruments drawn in the GUI
// pass too (the speed dial in the top left), and its countdown shows over the black.
TEST_F(WindowFrame, MissionFivesFadeCoversTheSpeedDialAndShowsTheCountdown) {
    app::Options opts;
    opts.prefs = ":memory:";
    app::Game game(opts, makeOpenAlDevice(kAssets, true));
    app::ScenarioRunner runner(game, std::cout);
    std::istringstream script("scene Level5\nwait 1\n");
    ASSERT_TRUE(runner.load(script, "level5-fade"));
    ASSERT_EQ(runner.run(), 0);
    World& w = game.world();
    GameObject* fade = w.findAny("fadingImg");
    GameObject* three = w.findAny("countDown3");
    ASSERT_TRUE(fade && three && fade->get<Image>());
    fade->get<Image>()->color.a = 1;
    fade->setActive(true);
    auto shot = [&](const char* name) { return shoot(w, name); };
    const Pixels black = shot("level5_black.png");
    ASSERT_FALSE(engine::Gui::commands().empty()) << "the speed dial is drawn in the GUI pass";
    // The dial's face: a quarter of the height square, its corner at (0.111, 0.125) heights.
    const float H = static_cast<float>(black.height), W = static_cast<float>(black.width);
    const Rgb dial = mean(black, 0.15f * H / W, 0.17f, 0.32f * H / W, 0.33f);
    EXPECT_LT(dial.r + dial.g + dial.b, 30) << "the speed dial is under the black";
    const Rgb centre = mean(black, 0.45f, 0.3f, 0.55f, 0.5f);
    EXPECT_LT(centre.r + centre.g + centre.b, 30) << "nothing shows through";
    three->setActive(true);
    const Pixels counting = shot("level5_countdown.png");
    EXPECT_GT(changed(counting, black, imageBox(three->get<RectTransform>()->canvasRect())), 10)
        << "the countdown shows over the black";
}

// Each read of driver state stalls the CPU until the GPU catches up, and in a browser it is a
// round trip to the GPU process: the engine knows what it set, so steady frames read nothing,
// in the menu, in flight with the controls held and paused over a dialogue.
TEST_F(WindowFrame, SteadyFramesReadNothingBackFromTheDriver) {
    app::Options opts;
    opts.prefs = ":memory:";
    app::Game game(opts, makeOpenAlDevice(kAssets, true));
    app::ScenarioRunner runner(game, std::cout);
    runner.afterFrame = [&] {
        window->draw(game.world());
        window->swap();
    };
    const struct {
        const char* what;
        const char* settle;
    } cases[] = {
        {"the menu", "scene Menu\nwait 4\n"},
        {"the level selection", "tap play\nwait 2\n"},
        {"flight", "scene Level1\nwait 3\nslider Throttle 0.8\naxis Vertical 0.4\nwait 1\n"},
        {"the pause dialogue", "tap onPauseClick\nwait 1\n"},
    };
    for (const auto& c : cases) {
        std::istringstream settle(c.settle);
        ASSERT_TRUE(runner.load(settle, c.what));
        ASSERT_EQ(runner.run(), 0) << c.what;
        countDriverReads(true);
        std::istringstream steady("wait 0.5\n");
        ASSERT_TRUE(runner.load(steady, c.what));
        ASSERT_EQ(runner.run(), 0) << c.what;
        const long reads = driverReads();
        countDriverReads(false);
        EXPECT_EQ(reads, 0) << "driver state reads in 30 frames of " << c.what;
    }
}

TEST_F(WindowFrame, GamepadThroughSdlFliesTheAircraftAndComesAndGoes) {
    app::Options opts;
    opts.prefs = ":memory:";
    app::Game game(opts);
    app::ScenarioRunner runner(game, std::cout);
    // Runs a piece of script against the game as it stands, so later pieces continue the same
    // flight. Its fatal check returns from the lambda only.
    auto script = [&](const std::string& text) {
        std::istringstream in(text);
        ASSERT_TRUE(runner.load(in, "gamepad"));
        EXPECT_EQ(runner.run(), 0);
    };
    // Frames as the window runs them: the pad's events reach the game before each frame.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The order is the window loop's: clear the per-frame input, collect the pad's events,
            // then step the game. Stepping before collecting would delay each input by a frame.
            InputFeed::beginFrame();
            window->processEvents();
            game.frame(1.0f / 60);
        }
    };
    script("scene Level1\nwait 1\n");
    World& w = game.world();
    GameObject* player = w.findWithTag("Player");
    ASSERT_TRUE(player);

    ASSERT_TRUE(window->attachVirtualGamepad()) << (Log::lines().empty() ? "" : Log::lines().back());
    // A virtual joystick's axes start at 0, which is a trigger half pulled: let go of both.
    window->setVirtualGamepadAxis(GamepadAxis::TriggerLeft, -32768);
    // Triggers run from -32768, let go, to 32767, fully pulled. Left at 0 the right one would
    // already be opening the throttle before the test measures it.
    window->setVirtualGamepadAxis(GamepadAxis::TriggerRight, -32768);
    frames(2);
    ASSERT_EQ(window->gamepads(), 1) << "plugged in while the game runs";

    // A (south) lowers the gear, as its button does.
    script("expect HeliController.isLandingGear false\n");
    // Two frames each for the press and the release give the game a frame in which it sees the
    // button down and one in which it sees it up.
    window->setVirtualGamepadButton(GamepadButton::A, true);
    frames(2);
    window->setVirtualGamepadButton(GamepadButton::A, false);
    frames(2);
    script("expect HeliController.isLandingGear true\n");

    // The right trigger opens the throttle at the keys' rate, half a slider a second of
    // real time.
    GameObject* throttle = w.find("Throttle");
    ASSERT_TRUE(throttle && throttle->get<Slider>());
    const float before = throttle->get<Slider>()->value;
    window->setVirtualGamepadAxis(GamepadAxis::TriggerRight, 32767);
    frames(1); // the trigger's event arrives
    // The clock starts after the frame that delivered the event, so the measured time covers the
    // pull and not the wait for it.
    const auto pulled = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        frames(1);
    }
    window->setVirtualGamepadAxis(GamepadAxis::TriggerRight, -32768);
    frames(1);
    const float held = std::chrono::duration<float>(std::chrono::steady_clock::now() - pulled).count();
    // The expected gain uses the time actually measured, so a slow machine does not fail the test.
    // Thirty rounds of 16 ms are at least 0.48 s, which makes about 0.24 of the slider.
    EXPECT_NEAR(throttle->get<Slider>()->value - before, std::min(1.0f, 0.5f * held), 0.05f)
        << "for " << held << " s of full trigger";

    // Full right on the left stick banks the aircraft; centred, the axis lets go.
    const Quat level = player->transform().rotation();
    window->setVirtualGamepadAxis(GamepadAxis::LeftX, 32767);
    frames(45);
    EXPECT_NEAR(TouchInput::getAxis("Horizontal"), 1.0f, 1e-4f);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its sign means nothing since q and -q are the same rotation. For 5 degrees the half angle is
    // 2.5, with a cosine of 0.99905; a smaller value means a larger turn.
    const Quat banked = player->transform().rotation();
    const float dot =
        std::fabs(level.x * banked.x + level.y * banked.y + level.z * banked.z + level.w * banked.w);
    EXPECT_LT(dot, std::cos(5.0f * 3.14159265f / 360.0f)) << "turned by more than 5 degrees";
    // About 6 percent of full deflection. Exact zero is expected, not a small remainder, so that a
    // stick that does not quite centre leaves the controls alone.
    window->setVirtualGamepadAxis(GamepadAxis::LeftX, 2000); // inside the dead zone
    frames(2);
    EXPECT_EQ(TouchInput::getAxis("Horizontal"), 0.0f);

    // Unplugged while the stick is held forward: nothing stays pushed.
    window->setVirtualGamepadAxis(GamepadAxis::LeftY, -32768);
    frames(2);
    EXPECT_NEAR(TouchInput::getAxis("Vertical"), 1.0f, 0.01f) << "forward is the Up key: nose down";
    // The stick never sends a return to the middle here. The axis has to be let go because the pad
    // is gone, or the aircraft would keep diving.
    window->detachVirtualGamepad();
    frames(2);
    EXPECT_EQ(window->gamepads(), 0);
    EXPECT_EQ(TouchInput::getAxis("Vertical"), 0.0f);
}

TEST(WindowOpen, WithoutADisplayCreateSaysSoAndReturnsNothing) {
    // Run in a child so the display variable of this process stays as it is.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Both display variables go, and the driver is forced to X11 so that SDL cannot fall back
        // on one that needs no display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        Log::setEcho(false);
        Log::clear();
        auto win = Window::create({});
        // The result travels as an exit code: 0 only if there is no window and exactly one log
        // line, with the right text. `_exit` is needed because a normal exit in the child would
        // run the static destructors, and the one of `VirtualDisplay` would end the server the
        // parent still uses.
        _exit(!win && Log::lines().size() == 1 && Log::contains("no display") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Both parts are needed. A child killed by a signal has not exited, and its status must not be
    // read as a success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- live play, its last flight and the replay from the menu -------------------------------

/// The shown object of that name (several dialogues carry a MENU button).
GameObject* shownNamed(World& w, const char* name) {
    // Returns the first match in the world's order that is active together with its parents, or
    // null. The empty slots the list may hold are passed over. The pointer belongs to the world
    // and should not be kept across frames.
    for (const auto& o : w.objects())
        if (o && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

/// A click of the mouse at a point of the canvas in pixels (from the bottom left), as the
/// window is given it.
void clickAt(Window& win, Vec2 at) {
    const Vec2 topLeft{at.x, static_cast<float>(win.height()) - at.y};
    win.postPointer(-1, topLeft, TouchPhase::Began);
    win.postPointer(-1, topLeft, TouchPhase::Ended);
}

/// The options of a live game in the window, on a store in `dir`, with no ads in the way.
app::Options playOptions(const std::filesystem::path& dir, int width, int height) {
    app::Options o;
    o.prefs = (dir / "progress.db").string();
    o.ads = "fill=0";
    o.width = width;
    o.height = height;
    o.sizeSet = true;
    return o;
}

// What a player in the window does, one action after another, each when its moment comes.
using Ready = std::function<bool(app::LiveSession&)>;
using Act = std::function<void(Window&, app::LiveSession&)>;

/// Once `then` steps have been spent in the scene.
Ready inScene(const char* scene, int then) {
    auto count = std::make_shared<int>(0);
    return [scene, then, count](app::LiveSession&) {
        if (SceneManager::activeSceneName() == scene) ++*count;
        return *count >= then;
    };
}
/// A click on the shown button of that name.
Act click(const char* name) {
    return [name](Window& win, app::LiveSession& live) {
        GameObject* b = shownNamed(live.game().world(), name);
        ASSERT_TRUE(b) << name << " is not shown";
        clickAt(win, Screen::toPixels(b->get<RectTransform>()->canvasRect().center()));
    };
}
Act key(Key k, bool down) {
    return [k, down](Window& win, app::LiveSession&) { win.postKey(k, down); };
}
void nothing(Window&, app::LiveSession&) {}

struct PlayerScript {
    struct Action {
        Ready ready; ///< its moment has come
        Act act;
    };
    std::vector<Action> actions;
    size_t next = 0; ///< the action whose moment is awaited
    int waited = 0;  ///< steps since the last action

    /// After `steps` steps since the last action.
    Ready after(int steps) {
        return [this, steps](app::LiveSession&) { return ++waited >= steps; };
    }
    /// For the driver, after each step of live play: the next action, when its moment has come.
    void step(Window& win, app::LiveSession& live) {
        if (next >= actions.size() || !actions[next].ready(live)) return;
        waited = 0;
        actions[next++].act(win, live);
    }
};

TEST(WindowPlay, AFlightFromTheMenuIsKeptAndTheMenuReplaysItInTheViewerAndComesBack) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel_window_play_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    app::Options o = playOptions(dir, 640, 360);
    Log::clear();

    PlayerScript player;
    auto after = [&](int steps) { return player.after(steps); };
    int replays = 0;
    bool flew = false, backInMenu = false;
    player.actions = {
        {inScene("Menu", 90),
         [&](Window& win, app::LiveSession& live) {
             if (shownNamed(live.game().world(), "AdConsentYes")) click("AdConsentYes")(win, live);
         }},
        {after(20), click("play")},
        {after(40), click("select_to_level")},
        {after(40), click("start")},
        {[](app::LiveSession& live) { return live.flying(); }, nothing},
        {after(30), key(Key::Shift, true)},
        {after(40), key(Key::Shift, false)},
        {after(10), key(Key::G, true)},
        {after(2), key(Key::G, false)},
        {after(60), key(Key::Escape, true)},
        {after(2), key(Key::Escape, false)},
        {after(20), click("onMenuClick")},
        {[&](app::LiveSession& live) { return (flew = !live.flying() && live.flightKept()); }, nothing},
        {inScene("Menu", 60), click("levelToMenu")},
        {after(80), click("storeToMenu")},
        {after(120), click("ReplayLastFlight")},
        // The flight played to its end, and the player's game came back at the menu.
        {[&](app::LiveSession&) { return replays == 1 && SceneManager::activeSceneName() == "Menu"; },
         [&](Window&, app::LiveSession& live) {
             backInMenu = true;
             EXPECT_TRUE(live.flightKept());
         }},
        // The viewer comes back to the main menu, where its button is.
        {inScene("Menu", 60), click("ReplayLastFlight")},
        // Left with Escape after a second; back at the menu again, the window is closed.
        {[&](app::LiveSession&) { return replays == 2 && SceneManager::activeSceneName() == "Menu"; },
         [](Window& win, app::LiveSession& live) {
             EXPECT_TRUE(shownNamed(live.game().world(), "ReplayLastFlight")) << "back at the main menu";
             EXPECT_FALSE(shownNamed(live.game().world(), "levelsDialogue"));
             win.postWindowEvent(false);
         }},
    };
    long long replayFrames[3] = {};
    std::string replayScene;
    app::WindowDriver driver;
    long long liveSteps = 0;
    bool inReplay = false;
    driver.afterStep = [&](Window& win, app::LiveSession& live) {
        // A player who gets stuck gives up after a minute and a half of play.
        if (++liveSteps == 5400) win.postWindowEvent(false);
        inReplay = false;
        player.step(win, live);
    };
    driver.afterReplayFrame = [&](Window& win, app::Game&) {
        if (!inReplay) replays = std::min(replays + 1, 2);
        inReplay = true;
        ++replayFrames[replays];
        replayScene =
            SceneManager::activeSceneName() == "Menu" ? replayScene : SceneManager::activeSceneName();
        if (replays == 2 && replayFrames[2] == 60) win.postKey(Key::Escape, true);
    };
    const int rc = app::runWindowLoop(o, &driver);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(player.next, player.actions.size()) << "the player got as far as action " << player.next;
    EXPECT_TRUE(flew);
    EXPECT_TRUE(backInMenu);
    EXPECT_EQ(replays, 2);
    EXPECT_EQ(replayScene, "Level1");
    EXPECT_GT(replayFrames[1], 150) << "the whole flight";
    EXPECT_LT(replayFrames[2], replayFrames[1]) << "left on back";
    EXPECT_TRUE(Log::contains("The last flight replayed to the state it ended in"));
    EXPECT_TRUE(std::filesystem::exists(dir / "last-flight.vrec"));
    std::filesystem::remove_all(dir);
}

// Mission 1 twice in the window: the second flight has the first one's ghost beside it, drawn
// see-through, with the read-out of the lead on the flight screen. VANTOREL_GHOST_SHOT names a
// file for a picture of that moment.
TEST(WindowPlay, TheSecondFlightOfAMissionFliesBesideTheFirstOnesGhost) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel_window_ghost_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    app::Options o = playOptions(dir, 1280, 720);
    const char* shot = std::getenv("VANTOREL_GHOST_SHOT");

    PlayerScript player;
    auto after = [&](int steps) { return player.after(steps); };
    auto flying = [](app::LiveSession& live) { return live.flying(); };
    auto landed = [](app::LiveSession& live) { return !live.flying() && live.flightKept(); };
    bool sawGhost = false;
    player.actions = {
        {inScene("Menu", 90),
         [&](Window& win, app::LiveSession& live) {
             if (shownNamed(live.game().world(), "AdConsentYes")) click("AdConsentYes")(win, live);
         }},
        {after(20), click("play")},
        {after(40), click("select_to_level")},
        {after(40), click("start")},
        {flying, nothing},
        {after(1), key(Key::Shift, true)},
        {after(60), key(Key::Shift, false)},
        {after(20), key(Key::Right, true)},
        {after(25), key(Key::Right, false)},
        {after(300),
         [](Window&, app::LiveSession& live) {
             // The first flight counts as done: its time is the best, and it is kept so.
             std::ostringstream out;
             app::ScenarioRunner r(live.game(), out);
             std::istringstream in("set Game_Manager.isComplete true\n");
             ASSERT_TRUE(r.load(in, "complete"));
             EXPECT_EQ(r.run(), 0) << out.str();
         }},
        {after(90), click("onMenuClick")},
        {landed, nothing},
        {inScene("Menu", 60), click("level1_Button")},
        {after(20), click("start")},
        {flying, nothing},
        {after(1), key(Key::Shift, true)},
        {after(90), key(Key::Shift, false)},
        {after(20), key(Key::Left, true)},
        {after(30), key(Key::Left, false)},
        {after(100),
         [&](Window&, app::LiveSession& live) {
             GameObject* g = live.game().world().findAny("Ghost");
             ASSERT_TRUE(g) << "the second flight has the first one's ghost";
             sawGhost = true;
             EXPECT_TRUE(shownNamed(live.game().world(), "ghostGap")) << "beside the path, the read-out";
             // The picture of the next frame drawn; the session then ends.
             if (shot) {
                 o.screenshot = shot;
                 o.screenshotAt = 0;
             }
         }},
        {after(2), [](Window& win, app::LiveSession&) { win.postWindowEvent(false); }},
    };
    if (shot) player.actions.pop_back(); // the picture ends it
    app::WindowDriver driver;
    long long liveSteps = 0;
    driver.afterStep = [&](Window& win, app::LiveSession& live) {
        if (++liveSteps == 5400) win.postWindowEvent(false);
        player.step(win, live);
    };
    EXPECT_EQ(app::runWindowLoop(o, &driver), 0);
    EXPECT_EQ(player.next, player.actions.size()) << "the player got as far as action " << player.next;
    EXPECT_TRUE(sawGhost);
    EXPECT_TRUE(std::filesystem::exists(dir / "best-time-1.vrec"));
    std::filesystem::remove_all(dir);
}

TEST(WindowPlay, ShareOnTheCompleteDialogueAndInTheViewerWritesAFileBesideTheSaveAndCopiesItsPath) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel_window_share_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    app::Options o = playOptions(dir, 640, 360);
    Log::clear();

    std::vector<std::string> copied;
    int steps = 0, phase = 0, replayFrames = 0, menuSteps = 0;
    std::string noticeInGame = "unread";
    auto click = [&](Window& win, app::LiveSession& live, const char* name) {
        GameObject* b = shownNamed(live.game().world(), name);
        if (!b) return false;
        clickAt(win, Screen::toPixels(b->get<RectTransform>()->canvasRect().center()));
        return true;
    };
    app::WindowDriver driver;
    driver.afterStep = [&](Window& win, app::LiveSession& live) {
        ++steps;
        if (steps == 6000) win.postWindowEvent(false); // stuck: give up
        if (steps % 30 != 0) return;
        switch (phase) {
        case 0:
            if (SceneManager::activeSceneName() != "Menu") return;
            click(win, live, "AdConsentYes");
            if (click(win, live, "play")) ++phase;
            return;
        case 1:
            if (click(win, live, "select_to_level")) ++phase;
            return;
        case 2:
            if (click(win, live, "start")) ++phase;
            return;
        case 3:
            if (!live.flying()) return;
            win.postKey(Key::Shift, true);
            ++phase;
            return;
        case 4: {
            // The completion is raised from outside the flight; the click on SHARE is the
            // player's.
            win.postKey(Key::Shift, false);
            std::ostringstream out;
            app::ScenarioRunner r(live.game(), out);
            std::istringstream in("set Game_Manager.isComplete true\n");
            if (r.load(in, "complete")) r.run();
            ++phase;
            return;
        }
        case 5:
            if (click(win, live, "onShareClick")) ++phase;
            return;
        case 6:
            if (copied.empty()) {
                copied.push_back(win.clipboardText());
                noticeInGame = Platform::notice();
            }
            if (click(win, live, "onMenuClick")) ++phase;
            return;
        case 7:
            // Back at the menu (it opens on the level selection): to the main panel, then
            // REPLAY LAST FLIGHT.
            if (live.flying() || SceneManager::activeSceneName() != "Menu" || ++menuSteps < 3) return;
            if (click(win, live, "ReplayLastFlight"))
                phase = 10;
            else if (!click(win, live, "levelToMenu"))
                click(win, live, "storeToMenu");
            return;
        case 11:
            win.postWindowEvent(false);
            return;
        default:
            return;
        }
    };
    driver.afterReplayFrame = [&](Window& win, app::Game&) {
        ++replayFrames;
        if (replayFrames == 20) {
            // SHARE, the sixth of the viewer's seven buttons.
            const auto row = app::ReplayViewer::buttonRow(win.width(), win.height(), 7);
            win.postPointer(-1, {row[5].x + row[5].w / 2, row[5].y + row[5].h / 2}, TouchPhase::Began);
            win.postPointer(-1, {row[5].x + row[5].w / 2, row[5].y + row[5].h / 2}, TouchPhase::Ended);
        }
        if (replayFrames == 30) copied.push_back(win.clipboardText());
        if (replayFrames == 40) {
            win.postKey(Key::Escape, true);
            phase = 11;
        }
    };
    EXPECT_EQ(app::runWindowLoop(o, &driver), 0);
    ASSERT_EQ(phase, 11) << "the player got as far as step " << phase;

    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".vflight") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u) << "one from the complete dialogue, one from the viewer";
    ASSERT_EQ(copied.size(), 2u);
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        EXPECT_EQ(f.filename().string().rfind("flight-", 0), 0u);
        EXPECT_NE(
            std::find(copied.begin(), copied.end(), std::filesystem::absolute(f).lexically_normal().string()),
            copied.end())
            << "its path is on the clipboard";
        EXPECT_TRUE(app::readFlightFile(f.string()).ok());
    }
    // The viewer shares the flight it plays: the kept one, whole.
    std::ifstream kept(dir / "last-flight.vrec");
    std::stringstream keptText;
    keptText << kept.rdbuf();
    const app::OpenedFlight fromViewer = app::readFlightFile(copied[1]);
    EXPECT_EQ(fromViewer.text, keptText.str());
    // The one from the dialogue ends where SHARE was used, before the MENU click.
    const app::OpenedFlight fromDialogue = app::readFlightFile(copied[0]);
    EXPECT_LT(fromDialogue.text.size(), keptText.str().size());
    EXPECT_TRUE(Log::contains("Shared the flight as "));
    EXPECT_EQ(noticeInGame, "") << "no notice in the game: it would be part of the flight";
    std::filesystem::remove_all(dir);
}

// A mission's best flight from the level selection: WATCH BEST shows for the selected mission
// whose best-time flight is kept, plays it in the viewer, and the back key comes back to the
// level selection with that mission selected. VANTOREL_WATCH_BEST_SHOTS names a folder for
// pictures of the level selection, the viewer and the way back.
TEST(WindowPlay, WatchBestPlaysAMissionsBestFlightAndComesBackToTheLevelSelection) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel_window_best_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    app::Options o = playOptions(dir, 1280, 720);
    const char* shots = std::getenv("VANTOREL_WATCH_BEST_SHOTS");
    auto picture = [&](Window& win, World& world, const char* name) {
        if (!shots) return;
        win.draw(world);
        EXPECT_TRUE(win.saveScreenshot((std::filesystem::path(shots) / name).string()));
        win.swap();
    };

    PlayerScript player;
    auto after = [&](int steps) { return player.after(steps); };
    int replays = 0;
    long long replayFrames = 0;
    bool offered = false, back = false;
    player.actions = {
        {inScene("Menu", 90),
         [&](Window& win, app::LiveSession& live) {
             if (shownNamed(live.game().world(), "AdConsentYes")) click("AdConsentYes")(win, live);
         }},
        {after(20), click("play")},
        {after(40), click("select_to_level")},
        {after(40),
         [&](Window& win, app::LiveSession& live) {
             EXPECT_FALSE(shownNamed(live.game().world(), "WatchBest")) << "no best flown yet";
             click("start")(win, live);
         }},
        {[](app::LiveSession& live) { return live.flying(); },
         [](Window& win, app::LiveSession&) { win.postKey(Key::Shift, true); }},
        {after(60), [](Window& win, app::LiveSession&) { win.postKey(Key::Shift, false); }},
        {after(120),
         [](Window&, app::LiveSession& live) {
             // The flight counts as done: its time is the best, and it is kept as that best's.
             std::ostringstream out;
             app::ScenarioRunner r(live.game(), out);
             std::istringstream in("set Game_Manager.isComplete true\n");
             ASSERT_TRUE(r.load(in, "complete"));
             EXPECT_EQ(r.run(), 0) << out.str();
         }},
        {after(90), click("onMenuClick")},
        {[](app::LiveSession& live) { return !live.flying() && live.flightKept(); }, nothing},
        {inScene("Menu", 60),
         [&](Window& win, app::LiveSession& live) {
             EXPECT_FALSE(shownNamed(live.game().world(), "WatchBest"))
                 << "mission 2 is selected: none of its own";
             click("level1_Button")(win, live);
         }},
        {after(30),
         [&](Window& win, app::LiveSession& live) {
             offered = shownNamed(live.game().world(), "WatchBest") != nullptr;
             picture(win, live.game().world(), "window-levels-watch-best.png");
             click("WatchBest")(win, live);
         }},
        {[&](app::LiveSession&) { return replays == 1 && SceneManager::activeSceneName() == "Menu"; },
         [&](Window&, app::LiveSession& live) {
             World& w = live.game().world();
             back = shownNamed(w, "levelsDialogue") && shownNamed(w, "WatchBest") && !shownNamed(w, "menu");
             std::ostringstream out;
             app::ScenarioRunner r(live.game(), out);
             std::istringstream in("expect Menu_Manager.level_number 1\n");
             ASSERT_TRUE(r.load(in, "selected"));
             EXPECT_EQ(r.run(), 0) << out.str();
         }},
        {after(60),
         [&](Window& win, app::LiveSession& live) {
             picture(win, live.game().world(), "window-levels-after-best.png");
             win.postWindowEvent(false);
         }},
    };
    app::WindowDriver driver;
    long long liveSteps = 0;
    bool inReplay = false;
    driver.afterStep = [&](Window& win, app::LiveSession& live) {
        if (++liveSteps == 5400) win.postWindowEvent(false);
        inReplay = false;
        player.step(win, live);
    };
    driver.afterReplayFrame = [&](Window& win, app::Game& game) {
        if (!inReplay) ++replays;
        inReplay = true;
        if (++replayFrames == 120) {
            picture(win, game.world(), "window-viewer-best.png");
            win.postKey(Key::Escape, true);
        }
    };
    EXPECT_EQ(app::runWindowLoop(o, &driver), 0);
    EXPECT_EQ(player.next, player.actions.size()) << "the player got as far as action " << player.next;
    EXPECT_TRUE(offered) << "WATCH BEST for mission 1";
    EXPECT_EQ(replays, 1);
    EXPECT_GE(replayFrames, 120);
    EXPECT_TRUE(back) << "back at the level selection";
    std::filesystem::remove_all(dir);
}

TEST(WindowPlay, ASessionRecordedWholeInTheWindowReplaysHeadlessToItsDigest) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path rec = std::filesystem::temp_directory_path() /
                                      ("vantorel_window_whole_" + std::to_string(getpid()) + ".rec");
    app::Options o;
    o.prefs = ":memory:";
    o.record = rec.string();
    o.seed = 5;
    o.seedSet = true;
    o.width = 640;
    o.height = 360;
    // The splash, the app-open ad and the menu, with the store opened by a click, then closed.
    int steps = 0;
    app::WindowDriver driver;
    driver.afterStep = [&](Window& win, app::LiveSession& live) {
        ++steps;
        if (steps == 300)
            if (GameObject* play = shownNamed(live.game().world(), "play")) {
                const Vec2 at = Screen::toPixels(play->get<RectTransform>()->canvasRect().center());
                win.postPointer(-1, {at.x, static_cast<float>(win.height()) - at.y}, TouchPhase::Began);
                win.postPointer(-1, {at.x, static_cast<float>(win.height()) - at.y}, TouchPhase::Ended);
            }
        if (steps == 400) win.postWindowEvent(false);
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::runWindowLoop(o, &driver), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.rfind("digest ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string digest = out.substr(at + 7, 16);

    std::ifstream f(rec);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_NE(text.str().find("\nstart\n"), std::string::npos);
    EXPECT_EQ(text.str().find("\nflight "), std::string::npos) << "a session recorded whole keeps no flights";
    const std::string cmd = std::string(VANTOREL_BINARY) + " --headless --script " + rec.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string played;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) played += buf;
    EXPECT_EQ(pclose(p), 0) << played;
    EXPECT_NE(played.find("digest " + digest), std::string::npos) << played;
    std::filesystem::remove(rec);
}

TEST(WindowPlay, AScreenshotAtAMomentOfLivePlayIsWrittenAndThenTheGameExits) {
    if (!VirtualDisplay::get().available()) GTEST_SKIP() << VirtualDisplay::get().why();
    keepGlDriverLoaded();
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() / ("vantorel_live_shot_" + std::to_string(getpid()) + ".png");
    std::filesystem::remove(shot);
    app::Options o;
    o.prefs = ":memory:";
    o.width = 640;
    o.height = 360;
    o.screenshot = shot.string();
    o.screenshotAt = 1.0f;
    // A window that stays open is closed after 10 s of play, so the test ends either way.
    int steps = 0;
    app::WindowDriver driver;
    driver.afterStep = [&](Window& win, app::LiveSession&) {
        if (++steps == 600) win.postWindowEvent(false);
    };
    EXPECT_EQ(app::runWindowLoop(o, &driver), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_GE(steps, 60);
    EXPECT_LT(steps, 70) << "the game played on after its picture was taken";
    std::filesystem::remove(shot);

    // Without a moment to take it at, it says so instead of playing on for ever.
    o.screenshotAt = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::runWindowLoop(o, &driver), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("needs --at"), std::string::npos);
}

} // namespace

#endif // VANTOREL_HAS_WINDOW
