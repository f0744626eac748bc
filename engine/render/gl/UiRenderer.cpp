/*
 * Turns the game's canvases, immediate-mode GUI commands and overlay buttons into triangles in
 * ImGui's background draw list, which ImGui's OpenGL 3 back end then renders. The fonts are baked
 * first, on a worker thread where the platform has them, and init() takes over the atlas before it
 * creates the ImGui context. A frame runs from beginFrame(), which sets dl_, scale_ and the pixel
 * size that the drawing methods share, to endFrame(), which submits the list and clears dl_.
 * Between them drawTree() walks each root canvas, parents before children, and hands images,
 * sliders and texts to the widget methods, which end in panel(), drawShape(), drawIcon() or
 * drawText(). Shapes are drawn under an empty texture id, so code that needs a sprite or the font
 * atlas pushes its own texture and pops it again. Turning and sinking are done afterwards, by
 * moving the vertices a subtree has added.
 */
#include "engine/render/gl/UiRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/ImageFile.h"
#include "engine/render/gl/third_party/imgui_impl_opengl3.h"
#include "engine/ui/Gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine::gl {

namespace {

// The default look of widgets without art of their own: the face of a plain button and the filled
// part of a slider.
constexpr Color kAccent = Color::rgb(255, 160, 28);
constexpr Color kHandle = Color::rgb(248, 249, 252);
// Pixel heights at which each face is baked. They must stay in ascending order, because font()
// takes the first one that is large enough. Every size adds all the glyphs below to the atlas once
// for regular and once for bold.
constexpr float kFontSizes[] = {18, 34, 60};

// Basic Latin and Latin-1, dashes, bullets and ellipsis, the euro and rupee signs,
// arrows, the minus sign, stars and the check mark: what the game's texts can hold.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x20B9, 0x20B9, 0x2190,
                                    0x2193, 0x2212, 0x2212, 0x2605, 0x2606, 0x2713, 0x2714, 0};

float clampf(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Packs a colour into ImGui's 8-bit channels. Values outside 0..1 are clamped first, and the added
// 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
ImU32 toU32(Color c) {
    return IM_COL32(static_cast<int>(clampf(c.r) * 255 + 0.5f), static_cast<int>(clampf(c.g) * 255 + 0.5f),
                    static_cast<int>(clampf(c.b) * 255 + 0.5f), static_cast<int>(clampf(c.a) * 255 + 0.5f));
}
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Lightens (k above 1) or darkens (k below 1) a colour and leaves its opacity alone. Channels
// saturate at 1, so a bright colour shifts in hue slightly when it is lightened.
Color shade(Color c, float k) {
    return {clampf(c.r * k), clampf(c.g * k), clampf(c.b * k), c.a};
}
Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
// Perceived brightness. The weights add up to 1, so white gives 1 and black 0; drawText() uses it
// to decide which texts get a dark shadow.
float luminance(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Reads a whole file into `out`. An empty file counts as a failure, so the caller can treat true
// as "there are bytes to look at".
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !out.empty();
}

// ImGui stops the program on a font it cannot parse, so look at the header first.
bool looksLikeTrueType(const std::vector<unsigned char>& d) {
    // The tag and table counts at the head of such a file take 12 bytes, so anything shorter
    // cannot be a font; the check also keeps the four reads below in range.
    if (d.size() < 12) return false;
    // The tag is stored big-endian, so it is put together byte by byte and compares the same on
    // any processor.
    const uint32_t tag =
        (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | uint32_t(d[3]);
    return tag == 0x00010000u || tag == 0x74727565u /* true */ || tag == 0x4F54544Fu /* OTTO */;
}

/// Rotate the vertices added since `start` about `pivot` by `degrees`, clockwise on screen.
void rotateVerts(ImDrawList* dl, int start, ImVec2 pivot, float degrees) {
    // The y axis points down, so the usual rotation formula turns clockwise on screen: at 90
    // degrees a point one unit right of the pivot, (1, 0), lands at (0, 1), one unit below it.
    const float a = degrees * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    for (int i = start; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& p = dl->VtxBuffer[i].pos;
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        p = ImVec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
    }
}

// Scales the vertices added since `start` about `center`. Like rotateVerts() it works on finished
// geometry, so it moves shapes and glyphs alike, whoever drew them.
void scaleVerts(ImDrawList* dl, int start, ImVec2 center, float k) {
    for (int i = start; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& p = dl->VtxBuffer[i].pos;
        p = ImVec2(center.x + (p.x - center.x) * k, center.y + (p.y - center.y) * k);
    }
}

/// A point of the rectangle's edge (or of its inscribed ellipse) in direction `a`
/// (radians, screen orientation: 0 right, pi/2 down).
ImVec2 edgePoint(const Rect& r, float a, bool ellipse) {
    const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, hw = r.w * 0.5f, hh = r.h * 0.5f;
    const float dx = std::cos(a), dy = std::sin(a);
    // Scaling the unit circle by the half sizes gives the inscribed ellipse. `a` is then the
    // ellipse's parameter and not the true angle, unless the rectangle is square.
    if (ellipse) return ImVec2(cx + dx * hw, cy + dy * hh);
    // Distances along the ray to the vertical and to the horizontal sides; the nearer one is where
    // it leaves the rectangle. A ray parallel to a pair of sides never meets them, hence FLT_MAX
    // instead of a division by zero. For a 100 x 50 rectangle at 45 degrees tx is 70.7 and ty
    // 35.4, so the point is 25 right of and 25 below the centre.
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : FLT_MAX;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : FLT_MAX;
    const float t = std::min(tx, ty);
    return ImVec2(cx + dx * t, cy + dy * t);
}

/// The band between the convex polygon `in` (its `n` points in either turn) and the same
/// polygon pushed out by `grow` along each side and then moved by `shift`: what shows of a
/// drop shadow round a shape drawn over it. Nothing of it lies inside the polygon, and its
/// inner edges are the polygon's own, so the two meet without a gap or an overlap.
void fillRim(ImDrawList* dl, const ImVec2* in, int n, float grow, ImVec2 shift, ImU32 col) {
    // Bounds the copy on the stack; points past it are left out. The largest outline drawShape()
    // passes has 64 points.
    constexpr int kMax = 160;
    ImVec2 v[kMax];
    int m = 0;
    for (int i = 0; i < n && m < kMax; ++i) {
        const ImVec2 p = in[i];
        // Points that coincide would make a side of length zero, and outward() divides by the
        // length. The loop after this one does the same for the last point against the first.
        if (m > 0 && std::fabs(p.x - v[m - 1].x) + std::fabs(p.y - v[m - 1].y) < 1e-3f) continue;
        v[m++] = p;
    }
    while (m > 1 && std::fabs(v[0].x - v[m - 1].x) + std::fabs(v[0].y - v[m - 1].y) < 1e-3f) --m;
    // Fewer than three distinct points enclose no area, so there is no inside or outside and
    // nothing is drawn.
    if (m < 3) return;
    float twiceArea = 0;
    for (int i = 0; i < m; ++i) {
        const ImVec2 a = v[i], b = v[(i + 1) % m];
        // Twice the signed area by the shoelace sum. With y pointing down a positive sum means the
        // points run clockwise on screen, and its sign tells outward() which of a side's two
        // normals points away from the shape.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    const float turn = twiceArea > 0 ? 1.0f : -1.0f;
    auto outward = [&](int i) { // of the side from v[i] to the next point
        const ImVec2 a = v[i], b = v[(i + 1) % m];
        const float dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
        // The side's unit normal. For a clockwise outline, a top side running right has dx > 0 and
        // dy = 0, which gives (0, -1): up, out of the shape.
        return ImVec2(turn * dy / l, -turn * dx / l);
    };
    // Two vertices and two triangles for each corner. The writes below must match these counts
    // exactly, since the room is reserved up front.
    dl->PrimReserve(m * 6, m * 2);
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    // Read after PrimReserve(), because reserving can start a new vertex range and reset the
    // current index.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    // Each corner needs the normals of the sides before and after it. The walk starts with the
    // closing side and then passes `after` on as the next `before`, so each side is worked out
    // once in the loop.
    ImVec2 before = outward(m - 1);
    for (int i = 0; i < m; ++i) {
        const ImVec2 after = outward(i);
        // The corner of the two sides pushed out by `grow`.
        const float d = 1 + before.x * after.x + before.y * after.y;
        // Dividing the sum of the two normals by 1 + their dot product gives the vector that moves
        // both sides out by exactly one unit. At a square's top right corner the normals (0, -1)
        // and (1, 0) give d = 1 and (1, -1). Sides that fold straight back make d almost 0, and
        // there one side's normal stands in.
        const ImVec2 miter = d > 1e-3f ? ImVec2((before.x + after.x) / d, (before.y + after.y) / d) : after;
        // The outer end of the band at this corner. With grow 2 and a shift of 3 down, a point on
        // the bottom side moves 5 down, while one on the top side moves 2 up and 3 down: it would
        // end 1 inside the shape, so the test below puts it back on the outline and the band has
        // no width there.
        ImVec2 w(v[i].x + miter.x * grow + shift.x, v[i].y + miter.y * grow + shift.y);
        // Where the shift carries the shadow's edge inside the shape, nothing shows.
        if ((w.x - v[i].x) * miter.x + (w.y - v[i].y) * miter.y < 0) w = v[i];
        dl->PrimWriteVtx(v[i], uv, col);
        dl->PrimWriteVtx(w, uv, col);
        before = after;
    }
    for (int i = 0; i < m; ++i) {
        // Vertices were written in pairs, so corner i owns index 2i on the outline and 2i + 1 on
        // the outer edge. The modulo joins the last corner to the first and closes the band.
        const auto vi = static_cast<ImDrawIdx>(base + 2 * i), wi = static_cast<ImDrawIdx>(vi + 1);
        const auto vj = static_cast<ImDrawIdx>(base + 2 * ((i + 1) % m)), wj = static_cast<ImDrawIdx>(vj + 1);
        dl->PrimWriteIdx(vi);
        dl->PrimWriteIdx(vj);
        dl->PrimWriteIdx(wj);
        dl->PrimWriteIdx(vi);
        dl->PrimWriteIdx(wj);
        dl->PrimWriteIdx(wi);
    }
}

/// A shape of opacity `alpha` (0-255) over `layers` layers of shadow of opacity `shadow`
/// each blends to alpha * colour + (1 - alpha) * (1 - shadow)^layers * background; the shape
/// alone, more opaque and with its colour scaled down, blends to the same. Gives that opacity,
/// and the factor for the colour.
int opacityOverShadow(int alpha, int shadow, int layers, float& colourScale) {
    // Worked through: alpha 128 over 4 layers of 18 lets (1 - 0.502) * 0.929^4 = 0.372 of the
    // background through, so the opacity becomes 160 and the colour factor 128 / 160 = 0.8.
    const float a = static_cast<float>(alpha) / 255.0f;
    const float through =
        (1 - a) * std::pow(1 - static_cast<float>(shadow) / 255.0f, static_cast<float>(layers));
    // The lower bound keeps rounding from ever making the shape less opaque than it was, so the
    // colour factor stays at or below 1 and recolourVerts() cannot brighten anything.
    const int out = std::clamp(static_cast<int>(std::lround(255.0f * (1 - through))), alpha, 255);
    colourScale = out > 0 ? static_cast<float>(alpha) / static_cast<float>(out) : 1.0f;
    return out;
}

/// Scales the colour (not the opacity) of the vertices from `start` on by `k`, and gives them
/// the opacity `alpha`.
void recolourVerts(ImDrawList* dl, int start, float k, int alpha) {
    for (int i = start; i < dl->VtxBuffer.Size; ++i) {
        ImU32& c = dl->VtxBuffer[i].col;
        // Works on one packed channel in place: shift it down, scale and round it, and shift it
        // back. Each vertex keeps its own colour as the base, so a gradient already laid over the
        // vertices survives. The opacity is the same for all of them, which suits fills without a
        // smoothed, fading edge.
        auto ch = [&](int shift) {
            const float v = static_cast<float>((c >> shift) & 0xFF) * k;
            return static_cast<ImU32>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)) << shift;
        };
        c = ch(IM_COL32_R_SHIFT) | ch(IM_COL32_G_SHIFT) | ch(IM_COL32_B_SHIFT) |
            (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
    }
}

} // namespace

// ---- fonts -----------------------------------------------------------------------------

struct FontBake::Fonts {
    // Owned here until UiRenderer::init() takes the pointer and sets it to null; the destructor
    // frees the atlas of a bake that nobody took or that failed to build.
    ImFontAtlas* atlas = nullptr;
    // Pairs of baked size and font, in the ascending order of kFontSizes. Both lists have at least
    // one entry after bake().
    std::vector<std::pair<float, ImFont*>> regular, bold;
    std::vector<std::string> warnings; ///< logged by the thread that takes them
    bool built = false;

    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() {
        if (atlas) IM_DELETE(atlas);
    }
};

// Loads the faces and rasterises the atlas. It makes no OpenGL call and writes no log line, so it
// can run on a worker thread: warnings are collected in the result, and the back end deals with
// the texture later.
std::unique_ptr<FontBake::Fonts> FontBake::bake(const std::string& assetDir) {
    auto out = std::make_unique<Fonts>();
    out->atlas = IM_NEW(ImFontAtlas)();
    ImFontAtlas& atlas = *out->atlas;
    // As tall as the glyphs need, not the next power of two (which held 0.6 MB
    // of nothing in a texture the GL driver keeps).
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    // Must outlive atlas.Build(), since the atlas's font entries point into these buffers. Growing
    // the outer vector moves the inner ones without moving their bytes, so pointers taken for the
    // regular face stay good when the bold one is added.
    std::vector<std::vector<unsigned char>> files;
    auto load = [&](const char* file, std::vector<std::pair<float, ImFont*>>& into) {
        // The game's own fonts come first and the usual Linux folder for DejaVu second. The first
        // file that can be read and has a font's header is used for all sizes.
        const std::string candidates[] = {assetDir + "/fonts/" + file,
                                          std::string("/usr/share/fonts/truetype/dejavu/") + file};
        for (const std::string& path : candidates) {
            std::vector<unsigned char> data;
            if (!readFile(path, data) || !looksLikeTrueType(data)) continue;
            files.push_back(std::move(data));
            std::vector<unsigned char>& kept = files.back();
            for (float size : kFontSizes) {
                ImFontConfig cfg;
                cfg.FontDataOwnedByAtlas = false;
                // Glyphs are rasterised at twice the width but at plain height: text may start
                // between pixels horizontally, and more samples would only enlarge the atlas.
                cfg.OversampleH = 2;
                cfg.OversampleV = 1;
                cfg.PixelSnapH = false;
                ImFont* f = atlas.AddFontFromMemoryTTF(kept.data(), static_cast<int>(kept.size()), size, &cfg,
                                                       kGlyphRanges);
                // The atlas copies data it does not own, once per size: point every size
                // at our one copy instead, until the atlas is built.
                if (f && !atlas.ConfigData.empty()) {
                    ImFontConfig& added = atlas.ConfigData.back();
                    if (added.FontDataOwnedByAtlas && added.FontData != kept.data()) {
                        IM_FREE(added.FontData);
                        added.FontData = kept.data();
                        // Without this the atlas would free memory that belongs to the vector in
                        // `files`.
                        added.FontDataOwnedByAtlas = false;
                    }
                }
                if (f) into.emplace_back(size, f);
            }
            if (path != candidates[0])
                out->warnings.push_back("UI: font " + candidates[0] + " not found; using " + path);
            return !into.empty();
        }
        return false;
    };
    if (!load("DejaVuSans.ttf", out->regular)) {
        out->warnings.emplace_back("UI: no DejaVuSans font found; texts use ImGui's built-in font");
        ImFontConfig cfg;
        cfg.SizePixels = 13;
        out->regular.emplace_back(13.0f, atlas.AddFontDefault(&cfg));
    }
    // With no bold face, bold text uses the regular one. The pointers are shared, not copied
    // fonts, so the atlas does not grow; and neither set is left empty, which font() relies on.
    if (!load("DejaVuSans-Bold.ttf", out->bold)) out->bold = out->regular;
    // A failed build is only recorded here; init() turns it into an error on its own thread.
    out->built = atlas.Build();
    // Built: the glyphs are baked, the font files are no longer needed. (The pixels go once
    // the back end has uploaded them.)
    atlas.ClearInputData();
    return out;
}

FontBake::FontBake(const std::string& assetDir) {
#ifdef __EMSCRIPTEN__
    fonts_ = bake(assetDir); // no threads in the page
#else
    // The folder name is captured by copy, as the caller's string may be gone before the thread
    // reads it. The thread writes fonts_ through `this`, so nothing may read fonts_ before a join;
    // take() and the destructor both join first.
    thread_ = std::thread([this, assetDir] { fonts_ = bake(assetDir); });
#endif
}

FontBake::~FontBake() {
    // Destroying a std::thread that is still joinable ends the program, so a bake that was never
    // taken is waited for here.
    if (thread_.joinable()) thread_.join();
}

// Waits for the bake to end and hands its result over. A second call returns null, which init()
// reports as an error.
std::unique_ptr<FontBake::Fonts> FontBake::take() {
    if (thread_.joinable()) thread_.join();
    return std::move(fonts_);
}

// ---- set-up ----------------------------------------------------------------------------

UiRenderer::~UiRenderer() {
    // ImGui and its back end work on whichever context is current, so ours is made current before
    // anything is torn down. The OpenGL context must still be current too, for the textures.
    if (context_) ImGui::SetCurrentContext(context_);
    for (auto& t : textures_)
        if (t.second) glf.DeleteTextures(1, &t.second);
    // The back end keeps its state in the ImGui context and knows the atlas, so it goes first,
    // then the context, then the atlas.
    if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
    if (context_) ImGui::DestroyContext(context_);
    if (atlas_) IM_DELETE(atlas_); // shared: the context leaves it to us
}

// Takes over a finished bake or, without one, bakes on the spot. It needs a current OpenGL
// context. On each failure `error` is set and backendReady_ stays false, so beginFrame() refuses
// and nothing is drawn.
bool UiRenderer::init(const std::string& assetDir, std::string& error, FontBake* bake) {
    assetDir_ = assetDir;
    IMGUI_CHECKVERSION();
    std::unique_ptr<FontBake::Fonts> fonts = bake ? bake->take() : FontBake::bake(assetDir);
    if (!fonts) {
        error = "the fonts were not baked";
        return false;
    }
    for (const std::string& w : fonts->warnings) Log::warning(w);
    if (!fonts->built) {
        error = "the font atlas could not be built";
        return false;
    }
    atlas_ = fonts->atlas;
    // Ownership moves to atlas_; with the pointer left in place the atlas would be freed when
    // `fonts` goes out of scope.
    fonts->atlas = nullptr;
    regular_ = std::move(fonts->regular);
    bold_ = std::move(fonts->bold);
    context_ = ImGui::CreateContext(atlas_);
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files next to the game.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
#ifdef __EMSCRIPTEN__
    const char* glsl = "#version 300 es"; // WebGL 2
#else
    const char* glsl = "#version 330 core";
#endif
    if (!ImGui_ImplOpenGL3_Init(glsl)) {
        error = "ImGui's OpenGL 3 back end did not start";
        return false;
    }
    backendReady_ = true;
    // Shapes are drawn with no texture, so the back end shades them without sampling the
    // font atlas (a software rasteriser pays for every sample); outlines then take ImGui's
    // geometric smoothing instead of the atlas's baked lines.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    // Room for the usual number of entries, so that the per-frame rebuild of canvases_ seldom has
    // to allocate.
    canvases_.reserve(32);
    textures_.reserve(16);
    return true;
}

void UiRenderer::setAntiAliasedLines(bool on) {
    // The style lives in the ImGui context, so before init() has made one there is nothing to set
    // and the call has no effect.
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    ImGui::GetStyle().AntiAliasedLines = on;
}

void UiRenderer::setAntiAliasedFill(bool on) {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    ImGui::GetStyle().AntiAliasedFill = on;
}

void UiRenderer::setShadowLayers(int layers) {
    // 0 turns the shadows of panels off. Fewer layers are each drawn darker in panel(), so the
    // shadow's darkest part stays the same; discs have a single layer of their own in drawShape().
    shadowLayers_ = std::clamp(layers, 0, 4);
}

bool UiRenderer::shadowRims() const {
    // A smoothed fill fades a shape's edge over the shadow beneath it.
    return shadowRims_ && dl_ && !(dl_->Flags & ImDrawListFlags_AntiAliasedFill);
}

// Adds up the area of all triangles of the last frame, in pixels. Overlapping shapes count once
// for each layer and clipping is not taken into account, so the figure measures fill work
// submitted rather than screen covered: a plain 100 x 50 rectangle adds two triangles of 2500.
double UiRenderer::lastFill() const {
    if (!context_) return 0;
    ImGui::SetCurrentContext(context_);
    const ImDrawData* data = ImGui::GetDrawData();
    // Before the first frame has been rendered there is no valid draw data.
    if (!data || !data->Valid) return 0;
    double area = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* dl = data->CmdLists[l];
        for (const ImDrawCmd& cmd : dl->CmdBuffer)
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                // An index is relative to its command's vertex offset, and the command's own
                // indices start at IdxOffset; both have to be added to find the vertex.
                const ImVec2* p[3];
                for (unsigned k = 0; k < 3; ++k)
                    p[k] = &dl
                                ->VtxBuffer[static_cast<int>(
                                    cmd.VtxOffset + dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])]
                                .pos;
                area += std::fabs(double(p[1]->x - p[0]->x) * double(p[2]->y - p[0]->y) -
                                  double(p[2]->x - p[0]->x) * double(p[1]->y - p[0]->y)) *
                        0.5;
            }
    }
    return area;
}

// Picks the smallest baked size of at least 92% of the wanted one, so that glyphs are mostly
// scaled down and enlarged by little. 19 px asks for 17.5 and gets the 18 px font; 20 px asks for
// 18.4 and gets the 34 px one. Beyond the largest size, the largest is stretched.
ImFont* UiRenderer::font(float sizePx, bool bold) const {
    const auto& set = bold ? bold_ : regular_;
    for (const auto& f : set)
        if (f.first >= sizePx * 0.92f) return f.second;
    return set.back().second;
}

// Canvas units to pixels. Canvas y runs up from the bottom and pixel y down from the top, so the
// rectangle's upper edge, c.y + c.h, becomes its pixel y; one that stands on canvas y 0 ends
// exactly at height_.
Rect UiRenderer::toPixels(const Rect& c) const {
    return {c.x * scale_, static_cast<float>(height_) - (c.y + c.h) * scale_, c.w * scale_, c.h * scale_};
}

// Tracks fingers or the mouse by id. The first report of an id stores where it went down, later
// ones move only its present place, and a release frees the slot. Ids must not be negative, since
// -1 marks a free slot. When all slots are taken, a further pointer is ignored.
void UiRenderer::pointer(int id, bool down, Vec2 p) {
    Pointer* slot = nullptr;
    for (Pointer& q : pointers_)
        if (q.id == id) slot = &q;
    if (!down) {
        if (slot) slot->id = -1;
        return;
    }
    if (slot) {
        slot->now = p;
        return;
    }
    for (Pointer& q : pointers_)
        if (q.id < 0) {
            q = {id, p, p};
            return;
        }
}

void UiRenderer::releaseAllPointers() {
    for (Pointer& q : pointers_) q.id = -1;
}

// A pointer counts while it went down inside the rectangle and is inside it now: sliding off lets
// go of a button, and sliding on from elsewhere does not press it. The rectangle must be in the
// same units as the points given to pointer(); drawTree() passes canvas units.
bool UiRenderer::pressed(const Rect& r) const {
    for (const Pointer& q : pointers_)
        if (q.id >= 0 && r.contains(q.down) && r.contains(q.now)) return true;
    return false;
}

// Finds or loads a sprite's texture by its path below the asset folder. It needs the OpenGL
// context, and the first use of a name reads the file in the middle of a frame.
unsigned UiRenderer::texture(std::string_view name) {
    for (const auto& t : textures_)
        if (t.first == name) return t.second;
    Pixels px;
    std::string error;
    unsigned id = 0;
    if (readImage(assetDir_ + "/" + std::string(name), px, error)) {
        glf.GenTextures(1, &id);
        glf.BindTexture(GL_TEXTURE_2D, id);
        glf.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glf.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glf.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glf.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows of four-byte pixels are a multiple of 4 bytes long at any width, so they need no
        // padding: 3 pixels take 12 bytes.
        glf.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glf.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       px.rgba.data());
        glf.BindTexture(GL_TEXTURE_2D, 0);
    } else {
        Log::warning("UI: sprite \"" + std::string(name) + "\" cannot be read (" + error +
                     "); drawn as a plain rectangle");
    }
    // A failure is stored too, as id 0, so a broken sprite costs one file read and one warning
    // instead of one in every frame.
    textures_.emplace_back(std::string(name), id);
    return id;
}

// ---- the frame -------------------------------------------------------------------------

bool UiRenderer::beginFrame(int width, int height, float realDt) {
    // When this returns false, no frame was started and dl_ was not set, so the caller must
    // neither draw nor call endFrame().
    if (!backendReady_ || width <= 0 || height <= 0) return false;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui requires a time step above zero; a first or repeated frame with none is counted as a
    // sixtieth of a second.
    io.DeltaTime = realDt > 1e-5f ? realDt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    dl_ = ImGui::GetBackgroundDrawList();
    // Makes "no texture" the default for all shapes of the frame; endFrame() pops it.
    dl_->PushTextureID(ImTextureID{});
    width_ = width;
    height_ = height;
    // Pixels per canvas unit come from the height alone: a wider window shows more canvas at the
    // sides and does not enlarge it.
    scale_ = static_cast<float>(height) / Screen::kCanvasHeight;
    return true;
}

void UiRenderer::endFrame() {
    // The push in beginFrame() has to be undone before Render() closes the list.
    dl_->PopTextureID();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    lastVertices_ = data ? data->TotalVtxCount : 0;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    // The list belongs to ImGui and is reused for the next frame; null marks that no frame is
    // open, which shadowRims() checks.
    dl_ = nullptr;
}

// A complete frame of its own, to be called instead of draw() and not inside it. The text box is
// centred, with 8% of the width left free on each side; at 640 x 360 the text starts at 27 px and
// shrinks if a word does not fit.
void UiRenderer::drawCard(int width, int height, std::string_view text, float realDt) {
    if (!beginFrame(width, height, realDt)) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The page's "turn your phone" card: its night blue, white text in the middle.
    panel({0, 0, w, h}, Color{0.043f, 0.102f, 0.18f, 1}, 0, false);
    drawText(text, {w * 0.08f, h * 0.35f, w * 0.84f, h * 0.3f}, std::min(w, h) * 0.075f, Color{1, 1, 1, 1},
             TextAnchor::MiddleCenter, true, true);
    endFrame();
}

// Builds and submits one frame. The order of drawing is the order on screen: root canvases by
// sortOrder below kOverlayOrder, then the GUI commands, then the canvases from kOverlayOrder up,
// and the overlay buttons on top.
void UiRenderer::draw(World& world, int width, int height, float realDt) {
    if (!beginFrame(width, height, realDt)) return;

    canvases_.clear();
    for (const auto& op : world.objects()) {
        GameObject& o = *op;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        Canvas* c = o.get<Canvas>();
        if (!c || !c->isActiveAndEnabled()) continue;
        bool nested = false;
        // A canvas below another one is reached by drawTree() from its ancestor, so listing it
        // here would draw it twice. It therefore takes its place from the hierarchy and not from
        // its own sortOrder.
        for (Transform* p = o.transform().parent(); p && !nested; p = p->parent())
            nested = p->gameObject().get<Canvas>() != nullptr;
        if (!nested) canvases_.push_back(c);
    }
    // Stable by creation order; an insertion sort, since std::stable_sort takes a
    // scratch buffer from the heap every frame.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (Canvas* c : canvases_)
        if (c->sortOrder < Canvas::kOverlayOrder) drawTree(c->gameObject());

    for (const Gui::Command& c : Gui::commands()) {
        // Remembers where this command's vertices start, so that its rotation below turns them and
        // nothing drawn earlier.
        const int start = dl_->VtxBuffer.Size;
        // GUI rectangles are used as pixels, without toPixels(). A command that is not a texture
        // carries its text in the same `texture` field, and a font size of 0 or less means 24 px.
        if (c.kind == Gui::Command::Kind::Texture)
            drawShape(c.texture, c.rect, c.color, false);
        else
            drawText(c.texture, c.rect, c.fontSize > 0 ? static_cast<float>(c.fontSize) : 24.0f, c.color,
                     TextAnchor::UpperLeft, false, true);
        if (std::fabs(c.rotation) > 1e-3f) rotateVerts(dl_, start, ImVec2(c.pivot.x, c.pivot.y), c.rotation);
    }
    // Engine overlays go over the immediate-mode instruments too.
    for (Canvas* c : canvases_)
        if (c->sortOrder >= Canvas::kOverlayOrder) drawTree(c->gameObject());

    // These rectangles are in pixels as well, so the buttons keep their size whatever the canvas
    // scale is.
    for (const OverlayButton& b : overlay_) {
        const Rect px{b.x, b.y, b.w, b.h};
        panel(px, b.lit ? Color{0.95f, 0.6f, 0.1f, 0.9f} : Color{0.1f, 0.1f, 0.12f, 0.75f}, 6, false);
        // Wrapped in its box: a label too wide for a small button shrinks to fit.
        drawText(b.label, px, b.h * 0.55f, Color{1, 1, 1, 1}, TextAnchor::MiddleCenter, true, true);
    }

    endFrame();
}

// Draws an object and then its children, so children lie over their parents. An inactive or
// destroyed object hides its whole subtree. An object without a RectTransform draws nothing
// itself, but its children are still visited.
void UiRenderer::drawTree(GameObject& obj) {
    if (!obj.activeSelf() || obj.destroyed()) return;
    RectTransform* rt = nullptr;
    Image* img = nullptr;
    Text* txt = nullptr;
    Slider* sl = nullptr;
    Button* btn = nullptr;
    ScrollRect* sr = nullptr;
    // Sorts out in one pass what there is to draw; of several components of one type the first
    // counts.
    for (const auto& cp : obj.components()) {
        Component* c = cp.get();
        if (!rt) rt = dynamic_cast<RectTransform*>(c);
        if (!img) img = dynamic_cast<Image*>(c);
        if (!txt) txt = dynamic_cast<Text*>(c);
        if (!sl) sl = dynamic_cast<Slider*>(c);
        if (!btn) btn = dynamic_cast<Button*>(c);
        if (!sr) sr = dynamic_cast<ScrollRect*>(c);
    }
    // A disabled component is treated like a missing one: a button whose image is disabled falls
    // back to the default face.
    auto live = [](const Component* c) { return c && c->isActiveAndEnabled(); };
    const int start = dl_->VtxBuffer.Size;
    Rect canvas{}, px{};
    bool held = false;
    if (rt) {
        canvas = rt->canvasRect();
        px = toPixels(canvas);
        Color tint = Color::white();
        // The tint reaches the image or the default face only; texts and children keep their
        // colours. A button that cannot be pressed turns grey and half transparent, and `held` is
        // also used below to make the subtree sink.
        if (live(btn)) {
            if (!btn->interactable)
                tint = {0.78f, 0.78f, 0.78f, 0.5f};
            else if (pressed(canvas)) {
                held = true;
                tint = {0.82f, 0.82f, 0.82f, 1};
            }
        }
        if (live(img))
            drawImage(*img, px, tint);
        else if (live(btn) && !live(sl))
            drawDefaultButton(px, tint);
        // An enabled image serves as the slider's track. Fading to half shows a slider that cannot
        // be dragged; one without a handle is a plain bar, where that says nothing, so it stays at
        // full strength.
        if (live(sl)) drawSlider(*sl, px, live(img), sl->interactable || !sl->showHandle ? 1.0f : 0.5f);
        // Font sizes are given in canvas units, hence scale_. The scratch string is a member so
        // that its memory can be used again from text to text.
        if (live(txt))
            drawText(txt->breakAtGaps ? gapsAsBreaks(txt->text, gapScratch_) : std::string_view(txt->text),
                     px, static_cast<float>(txt->fontSize) * scale_, txt->color, txt->alignment, txt->bold,
                     true);
    }

    // Opened after the object's own image and text, so only the scrolled children are cut off. The
    // rectangle is intersected with the one in force, so nested scroll areas cannot show outside
    // the outer one.
    const bool clip = rt && live(sr);
    if (clip) dl_->PushClipRect(ImVec2(px.x, px.y), ImVec2(px.x + px.w, px.y + px.h), true);
    const auto& children = obj.transform().children();
    for (size_t i = 0; i < children.size(); ++i) drawTree(children[i]->gameObject());
    if (clip) dl_->PopClipRect();

    if (!rt) return;
    // A held button sinks a little, with everything on it.
    if (held) scaleVerts(dl_, start, ImVec2(px.x + px.w * 0.5f, px.y + px.h * 0.5f), 0.95f);
    // Turning applies to the whole subtree about this rectangle's pivot; children were
    // already turned about their own pivots, so nested turns compose.
    const float angle = DeltaAngle(0, obj.transform().localEulerAngles().z);
    if (std::fabs(angle) > 1e-3f) {
        // The pivot is given as fractions from the lower left corner, so its y is flipped: (0, 0)
        // is the bottom left in pixels, (px.x, px.y + px.h), and (0.5, 0.5) the centre.
        const ImVec2 pivot(px.x + rt->pivot.x * px.w, px.y + (1 - rt->pivot.y) * px.h);
        rotateVerts(dl_, start, pivot, -angle); // canvas angles turn counter-clockwise
    }
}

// ---- widgets ---------------------------------------------------------------------------

void UiRenderer::drawImage(const Image& img, const Rect& px, Color tint) {
    const Color c = times(img.color, tint);
    // About half a step of an 8-bit channel: too faint to see, so no triangles are spent on it.
    if (c.a <= 0.002f) return;
    // An almost full fill is drawn as a whole image, which may have a soft shadow; drawFilled()
    // draws none. An empty fill draws nothing.
    if (img.filled && img.fillAmount < 0.9999f) {
        if (img.fillAmount <= 0) return;
        drawFilled(img, px, c);
        return;
    }
    drawShape(img.sprite, px, c, true);
}

// Draws the filled share f of an image. Straight fills shrink a plain or rounded shape and clip
// any other; radial fills sweep a ring as a thick arc, a plain shape, disc or picture as a fan,
// and show the rest whole but fainter.
void UiRenderer::drawFilled(const Image& img, const Rect& px, Color c) {
    const float f = clampf(img.fillAmount);
    const std::string_view sprite = img.sprite;
    if (img.fillMethod == FillMethod::Horizontal || img.fillMethod == FillMethod::Vertical) {
        const bool horizontal = img.fillMethod == FillMethod::Horizontal;
        Rect part = px;
        if (horizontal)
            part.w *= f;
        else {
            part.h *= f;
            // Pixel y grows downwards, so the top edge moves: a bar 200 tall at f = 0.25 gives a
            // part 50 tall that starts 150 below px.y.
            part.y = px.y + px.h - part.h; // fills from the bottom
        }
        if (sprite.empty() || sprite == "rounded") {
            // Bars shrink rather than being cut, so their rounded ends stay round.
            if (sprite.empty())
                dl_->AddRectFilled(ImVec2(part.x, part.y), ImVec2(part.x + part.w, part.y + part.h),
                                   toU32(c));
            else
                panel(part, c, std::min(std::min(px.w, px.h) * 0.5f, 22 * scale_), false);
            return;
        }
        // The whole sprite is drawn and cut at the part's edge, so a picture or an icon is
        // uncovered and not squeezed.
        dl_->PushClipRect(ImVec2(part.x, part.y), ImVec2(part.x + part.w, part.y + part.h), true);
        drawShape(sprite, px, c, false);
        dl_->PopClipRect();
        return;
    }
    // Radial: from twelve o'clock, clockwise.
    const float a0 = -kPi / 2, a1 = a0 + f * 2 * kPi;
    const ImVec2 center(px.x + px.w * 0.5f, px.y + px.h * 0.5f);
    if (sprite == "ring") {
        const float thick = std::min(px.w, px.h) * 0.12f;
        // The radius runs along the middle of the stroke, so half the thickness comes off to keep
        // the outer edge on the rectangle: at 100 px the arc is 12 thick with radius 44 and covers
        // 38 to 50. drawShape() uses the same figures, so a ring does not jump when it becomes
        // full.
        dl_->PathArcTo(center, std::min(px.w, px.h) * 0.5f - thick * 0.5f, a0, a1, 48);
        dl_->PathStroke(toU32(c), 0, thick);
        return;
    }
    // Icons and the outline shapes have no area to sweep: they show whole, at the fill's
    // opacity, so a half-filled icon still reads as half there.
    const bool pie = sprite.empty() || sprite == "rounded" || sprite == "circle";
    unsigned tex = 0;
    if (!pie) {
        // A dot in the name marks an image file, as the built-in shapes have none. The prefix test
        // keeps an icon's name from being looked up as a file.
        const bool file = sprite.find('.') != std::string_view::npos && sprite.substr(0, 5) != "icon:";
        if (file) tex = texture(sprite);
        // Reached by icons and outline shapes, and also by a picture that could not be loaded,
        // which drawShape() then draws as a plain rectangle.
        if (!tex) {
            drawShape(sprite, px, withAlpha(c, c.a * f), false);
            return;
        }
    }
    const bool ellipse = sprite == "circle";
    // Directions from the centre to the top right, bottom right, bottom left and top left corners.
    // The last gets a full turn added so that all four lie within the sweep from -90 to 270
    // degrees; in a square they are -45, 45, 135 and 225.
    const float corners[4] = {std::atan2(-px.h, px.w), std::atan2(px.h, px.w), std::atan2(px.h, -px.w),
                              std::atan2(-px.h, -px.w) + 2 * kPi};
    // Large enough for the fullest sweep: the centre, 49 points along the edge and 4 corners make
    // 54. The tests against 90 guard the array in any case.
    ImVec2 pts[96];
    int n = 0;
    pts[n++] = center;
    // 48 steps to a full turn, so half a turn takes 24 steps of 7.5 degrees; at least 4 keep a
    // small slice from losing its curve.
    const int steps = std::max(4, static_cast<int>(48 * f));
    for (int i = 0; i <= steps && n < 90; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        pts[n++] = edgePoint(px, a, ellipse);
        if (!ellipse && i < steps) {
            const float next = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps);
            // The steps seldom hit a corner exactly, and a straight line from one step to the next
            // would cut it off. A corner whose direction lies between this step and the next is
            // therefore added in between, which keeps the points in order. The shifts by a full
            // turn let the angles be compared wherever the sweep starts.
            for (float k : corners)
                for (float kk : {k, k - 2 * kPi, k + 2 * kPi})
                    if (kk > a && kk < next && n < 90) pts[n++] = edgePoint(px, kk, false);
        }
    }
    const ImU32 col = toU32(c);
    if (!tex) {
        // The centre goes in separately, so the outline starts at pts + 1. A sweep that is not
        // complete is open: its two straight edges lead back to the centre.
        fillStarShaped(center, pts + 1, n - 1, col, f < 0.9999f);
        return;
    }
    // A textured sweep: the same fan, with texture coordinates from the rectangle.
    dl_->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
    // A fan of n points, the centre included, has n - 2 triangles.
    dl_->PrimReserve((n - 2) * 3, n);
    const auto base = static_cast<ImDrawIdx>(dl_->_VtxCurrentIdx);
    // A point's place within the full rectangle is its texture coordinate, so the picture stays
    // still while the sweep uncovers it.
    for (int i = 0; i < n; ++i)
        dl_->PrimWriteVtx(pts[i], ImVec2((pts[i].x - px.x) / px.w, (pts[i].y - px.y) / px.h), col);
    for (int i = 1; i + 1 < n; ++i) {
        dl_->PrimWriteIdx(base);
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    dl_->PopTextureID();
}

void UiRenderer::fillStarShaped(ImVec2 center, const ImVec2* pts, int n, unsigned col, bool open) {
    // A fan from a point that sees the whole outline, drawn without ImGui's per-triangle
    // edge smoothing (which leaves seams inside), then one smoothed outline around it.
    const ImDrawListFlags saved = dl_->Flags;
    // Switched off for the fan only; the saved flags are put back before the outline, which has a
    // smoothing setting of its own.
    dl_->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    // A closed outline has a triangle for the side from its last point back to the first, through
    // the modulo below. An open one leaves it out, since that is the part the sweep has not
    // reached.
    const int tris = open ? n - 1 : n;
    for (int i = 0; i < tris; ++i) dl_->AddTriangleFilled(center, pts[i], pts[(i + 1) % n], col);
    dl_->Flags = saved;
    // The outline of an open sweep runs through the centre, so that its two straight edges are
    // drawn as well as the curve.
    if (open) {
        dl_->PathClear();
        dl_->PathLineTo(center);
        for (int i = 0; i < n; ++i) dl_->PathLineTo(pts[i]);
        dl_->PathStroke(col, ImDrawFlags_Closed, 1.0f);
    } else {
        dl_->AddPolyline(pts, n, col, ImDrawFlags_Closed, 1.0f);
    }
}

// The common box of the interface: an optional soft drop shadow, a filled rectangle with rounded
// corners and a vertical gradient over it. `px` and `rounding` are in pixels, and the shadow grows
// with scale_.
void UiRenderer::panel(const Rect& px, Color color, float rounding, bool shadow) {
    const ImVec2 a(px.x, px.y), b(px.x + px.w, px.y + px.h);
    const ImU32 col = toU32(color);
    int layers = 0, shadowAlpha = 0;
    float reach = 0, drop = 0;
    if (shadow && shadowLayers_ > 0) {
        // Four layers spread 6.4 units soften the edge best; fewer layers of the same reach
        // and the same darkness where they all overlap save fill work on a software rasteriser.
        layers = shadowLayers_;
        reach = 6.4f * scale_;
        drop = 3.0f * scale_;
        // The opacity one layer needs so that all of them together are as dark as four layers of
        // 18 / 255: 4 layers take 18 each, 2 take 35 and a single one 65. The panel's own opacity
        // then fades its shadow with it.
        const float one = 1.0f - std::pow(1.0f - 18.0f / 255.0f, 4.0f / static_cast<float>(layers));
        shadowAlpha = static_cast<int>(std::lround(255.0f * one * color.a));
    }
    // A software rasteriser (no smoothed fill) pays for every shadow pixel the panel then
    // covers: there only the band round the panel is filled, and the panel takes the shadow's
    // share of the background into its own opacity, which blends to the same pixels.
    const bool rim = layers > 0 && shadowRims() && rounding >= 1;
    if (layers > 0 && !rim)
        for (int i = layers; i >= 1; --i) {
            // From the outermost layer inwards; with four they reach 6.4, 4.8, 3.2 and 1.6 units.
            // Where they overlap near the panel they add up, which makes the soft edge.
            const float e = reach * static_cast<float>(i) / static_cast<float>(layers);
            dl_->AddRectFilled(ImVec2(a.x - e, a.y - e + drop), ImVec2(b.x + e, b.y + e + drop),
                               IM_COL32(0, 0, 0, shadowAlpha), rounding + e);
        }
    if (rim) {
        // The same outline that AddRectFilled() builds below for these corners, so the band and
        // the panel share their edge.
        dl_->PathRect(a, b, rounding);
        for (int i = layers; i >= 1; --i)
            fillRim(dl_, dl_->_Path.Data, dl_->_Path.Size,
                    reach * static_cast<float>(i) / static_cast<float>(layers), ImVec2(0, drop),
                    IM_COL32(0, 0, 0, shadowAlpha));
        // fillRim() only reads the path, so it has to be cleared here, or its points would become
        // part of the next shape.
        dl_->PathClear();
    }
    // Marks the panel's own vertices, so that neither the gradient nor the change of opacity
    // touches the shadow.
    const int v0 = dl_->VtxBuffer.Size;
    dl_->AddRectFilled(a, b, col, rounding);
    // A soft top-lit gradient reads as a raised, finished surface rather than a flat box.
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(dl_, v0, dl_->VtxBuffer.Size, a, ImVec2(a.x, b.y),
                                                  toU32(withAlpha(shade(color, 1.12f), 1)),
                                                  toU32(withAlpha(shade(color, 0.88f), 1)));
    // Has to come after the gradient, which writes the vertices' colours and would undo the
    // scaling. The gradient keeps the opacity, so the value can be taken from `col`. An opaque
    // panel comes out unchanged, with alpha 255 and factor 1.
    if (rim) {
        float k = 1;
        const int alpha =
            opacityOverShadow(static_cast<int>((col >> IM_COL32_A_SHIFT) & 0xFF), shadowAlpha, layers, k);
        recolourVerts(dl_, v0, k, alpha);
    }
}

void UiRenderer::drawDefaultButton(const Rect& px, Color tint) {
    // Corners of about a third of the height, capped so that a tall button still looks like a box.
    const float r = std::min(px.h * 0.32f, 24 * scale_);
    panel(px, times(kAccent, tint), r, true);
}

// Draws a slider or, without a handle, a progress bar. Lengths are worked out along and across its
// direction, so both directions share the same proportions. `hasImage` means that the track has
// been drawn already.
void UiRenderer::drawSlider(const Slider& s, const Rect& px, bool hasImage, float alpha) {
    const float v = clampf(s.normalizedValue());
    const float across = s.vertical ? px.w : px.h;
    const float along = s.vertical ? px.h : px.w;
    // The handle's travel is shortened by its own length, so it never sticks out of the rectangle.
    // Without a handle that length is 0 and the fill can use the full length.
    const float handleLen = s.showHandle ? std::max(across * 0.42f, 12.0f) : 0.0f;
    const float trackThick = std::max(across * (s.showHandle ? 0.34f : 0.7f), 6.0f);
    const float usable = std::max(0.0f, along - handleLen);
    Rect track, fill, handle;
    if (s.vertical) {
        const float cx = px.x + px.w * 0.5f;
        track = {cx - trackThick * 0.5f, px.y + handleLen * 0.5f, trackThick, usable};
        // Vertical sliders fill upwards while pixel y runs down: v = 0 puts the handle's centre at
        // the lower end of the track and v = 1 at its upper end, track.y.
        const float hy = px.y + px.h - handleLen * 0.5f - v * usable; // centre of the handle
        fill = {track.x, hy, trackThick, track.y + track.h - hy};
        handle = {px.x + px.w * 0.05f, hy - handleLen * 0.5f, px.w * 0.9f, handleLen};
    } else {
        const float cy = px.y + px.h * 0.5f;
        track = {px.x + handleLen * 0.5f, cy - trackThick * 0.5f, usable, trackThick};
        // For a slider 300 x 40 at x 0 and v = 0.5, the handle is 16.8 long and 283.2 is left to
        // travel, so its centre is at 8.4 + 141.6 = 150 and the fill is 141.6 wide.
        const float hx = px.x + handleLen * 0.5f + v * usable;
        fill = {track.x, track.y, hx - track.x, trackThick};
        handle = {hx - handleLen * 0.5f, px.y + px.h * 0.05f, handleLen, px.h * 0.9f};
    }
    const float tr = trackThick * 0.5f;
    // A dark, translucent groove, 2 px larger than the track on every side, so that a rim of it
    // shows round the fill.
    if (!hasImage) {
        dl_->AddRectFilled(ImVec2(track.x - 2, track.y - 2),
                           ImVec2(track.x + track.w + 2, track.y + track.h + 2),
                           toU32({0.05f, 0.07f, 0.1f, 0.55f * alpha}), tr + 2);
    }
    // A fill thinner than half a pixel is left out, so an empty slider shows no coloured sliver.
    if (fill.w > 0.5f && fill.h > 0.5f) panel(fill, withAlpha(kAccent, alpha), tr, false);
    if (!s.showHandle) return;
    panel(handle, withAlpha(kHandle, alpha), std::min(handle.w, handle.h) * 0.3f, true);
    // Grip lines across the handle.
    const ImU32 grip = toU32({0.55f, 0.58f, 0.64f, alpha});
    for (int i = -1; i <= 1; ++i) {
        if (s.vertical) {
            const float y = handle.y + handle.h * 0.5f + static_cast<float>(i) * handle.h * 0.2f;
            dl_->AddLine(ImVec2(handle.x + handle.w * 0.25f, y), ImVec2(handle.x + handle.w * 0.75f, y), grip,
                         std::max(1.0f, 1.5f * scale_));
        } else {
            const float x = handle.x + handle.w * 0.5f + static_cast<float>(i) * handle.w * 0.2f;
            dl_->AddLine(ImVec2(x, handle.y + handle.h * 0.25f), ImVec2(x, handle.y + handle.h * 0.75f), grip,
                         std::max(1.0f, 1.5f * scale_));
        }
    }
}

// Returns the font size, at most `sizePx`, at which the widest single word fits the width. FLT_MAX
// stands for "no wrapping" and leaves the size as it is, as does a width of 1 or less.
float UiRenderer::fitWords(std::string_view text, float widthPx, float sizePx, bool bold) const {
    if (widthPx >= FLT_MAX || widthPx <= 1) return sizePx;
    // A word is never broken: the text shrinks until its widest word fits on a line.
    ImFont* f = font(sizePx, bold);
    float widest = 0;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        const char* e = s;
        while (e < end && *e != ' ' && *e != '\n' && *e != '\r') ++e;
        // Two separators in a row give an empty word, which is not measured.
        if (e > s) widest = std::max(widest, f->CalcTextSizeA(sizePx, FLT_MAX, 0, s, e).x);
        s = e < end ? e + 1 : end;
    }
    // A little room to spare: the wrap below measures the same glyphs its own way.
    const float room = widthPx * 0.97f;
    // Widths grow in proportion to the size: in a box 100 wide the room is 97, so a word of 194 at
    // 40 px brings the size down to 20 px.
    return widest > room ? sizePx * room / widest : sizePx;
}

// Splits a text into at most `maxLines` lines and returns how many there are. The lines point into
// `text` and copy nothing, so they are good only as long as it is. `sizePx` is both input and
// result: the caller must draw with the size left in it.
int UiRenderer::layoutText(std::string_view text, float wrapWidth, float& sizePx, bool bold, TextLine* lines,
                           int maxLines) const {
    sizePx = fitWords(text, wrapWidth, sizePx, bold);
    // Chosen after the size may have shrunk, since a smaller size can have a better baked font.
    // The wrap function takes a scale instead of a size, hence the division.
    ImFont* f = font(sizePx, bold);
    const float scale = sizePx / f->FontSize;
    int n = 0;
    const char* s = text.data();
    const char* end = text.data() + text.size();
    while (s < end && n < maxLines) {
        const char* e = wrapWidth < FLT_MAX ? f->CalcWordWrapPositionA(scale, s, end, wrapWidth) : end;
        // The wrap looks at width only, so a line feed within the stretch ends the line earlier.
        if (const void* nl = std::memchr(s, '\n', static_cast<size_t>(e - s)))
            e = static_cast<const char*>(nl);
        if (e == s && *s != '\n') ++e; // nothing fits at all: still make progress
        // Blanks at the end would count towards the width and push centred or right-aligned lines
        // aside; a carriage return before the line feed goes as well.
        const char* trimmed = e;
        while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) --trimmed;
        lines[n++] = {s, trimmed, f->CalcTextSizeA(sizePx, FLT_MAX, 0, s, trimmed).x};
        s = e;
        // One line feed is used up by the line it ends, so "a", two line feeds and "b" give three
        // lines, the middle one empty. After a wrap the blanks are skipped instead, and the next
        // line starts with a word.
        if (s < end && *s == '\n')
            ++s;
        else
            while (s < end && *s == ' ') ++s;
    }
    return n;
}

// Gives other code the lines that drawText() would draw in this width, as copies. Both use the
// same layout and the same limit of 64 lines, and `sizePx` comes back as the size that fits.
std::vector<std::string> UiRenderer::wrappedLines(std::string_view text, float widthPx, float& sizePx,
                                                  bool bold) const {
    TextLine lines[64];
    const int n = layoutText(text, widthPx > 1 ? widthPx : FLT_MAX, sizePx, bold, lines, 64);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(lines[i].b, lines[i].e);
    return out;
}

void UiRenderer::drawText(std::string_view text, const Rect& px, float sizePx, Color color, TextAnchor align,
                          bool bold, bool wrap) {
    if (text.empty() || sizePx < 1 || color.a <= 0.002f) return;
    const float wrapWidth = wrap && px.w > 1 ? px.w : FLT_MAX;
    TextLine lines[64];
    const int n = layoutText(text, wrapWidth, sizePx, bold, lines, 64);
    ImFont* f = font(sizePx, bold);
    // Lines are 1.12 sizes apart, and the last one has no gap below it: two lines at 50 px take 2
    // * 56 - 6 = 106. The block is centred or set to the bottom by that height.
    const float lineH = sizePx * 1.12f;
    const float total = lineH * static_cast<float>(n) - (lineH - sizePx);
    // Relies on TextAnchor listing its values row by row from the upper left, three to a row: 4
    // gives column 1 and row 1, the middle of the box.
    const int ai = static_cast<int>(align);
    const int col = ai % 3, row = ai / 3; // 0 upper/left, 1 middle/center, 2 lower/right
    float y = row == 0 ? px.y : (row == 1 ? px.y + (px.h - total) * 0.5f : px.y + px.h - total);
    // Light text gets a dark copy behind it so that it stays readable on a bright background. Dark
    // text needs none, and under faint text the copy would show more than the text.
    const bool shadow = luminance(color) > 0.55f && color.a > 0.3f;
    const ImU32 fg = toU32(color);
    const ImU32 bg = toU32({0, 0, 0, 0.45f * color.a});
    const float off = std::max(1.0f, sizePx * 0.06f);
    // Glyphs come from the font atlas, while the frame's default is no texture; AddText() expects
    // the atlas to be the current one.
    dl_->PushTextureID(f->ContainerAtlas->TexID);
    for (int i = 0; i < n; ++i) {
        const TextLine& l = lines[i];
        float x = col == 0 ? px.x : (col == 1 ? px.x + (px.w - l.w) * 0.5f : px.x + px.w - l.w);
        // Starting at whole pixels keeps the glyphs sharp and stops centred text from shimmering
        // as its box moves.
        const ImVec2 at(std::round(x), std::round(y));
        if (shadow) dl_->AddText(f, sizePx, ImVec2(at.x + off * 0.5f, at.y + off), bg, l.b, l.e);
        dl_->AddText(f, sizePx, at, fg, l.b, l.e);
        y += lineH;
    }
    dl_->PopTextureID();
}

// ---- shapes ----------------------------------------------------------------------------

void UiRenderer::drawShape(std::string_view sprite, const Rect& px, Color color, bool soft) {
    // Nothing visible to draw. This also keeps empty rectangles away from the geometry below and
    // from loading a sprite.
    if (color.a <= 0.002f || px.w <= 0 || px.h <= 0) return;
    const ImU32 col = toU32(color);
    const ImVec2 a(px.x, px.y), b(px.x + px.w, px.y + px.h);
    auto P = [&](float u, float v) { return ImVec2(px.x + u * px.w, px.y + v * px.h); };
    if (sprite.empty()) {
        dl_->AddRectFilled(a, b, col);
    } else if (sprite == "rounded") {
        // A quarter of the shorter side, capped at 22 units. The shadow is left to callers that
        // ask for it with `soft`, and to boxes that are more opaque than not and large enough to
        // look raised.
        const float r = std::min(std::min(px.w, px.h) * 0.25f, 22 * scale_);
        panel(px, color, r, soft && color.a > 0.5f && std::min(px.w, px.h) > 24 * scale_);
    } else if (sprite == "circle" || sprite == "ring") {
        // More sides for larger shapes, within 16 to 64: a disc 100 px across gets 30.
        const int segs = std::clamp(static_cast<int>(std::max(px.w, px.h) * 0.3f), 16, 64);
        const ImVec2 c(px.x + px.w * 0.5f, px.y + px.h * 0.5f);
        if (sprite == "circle") {
            const bool shadow = soft && color.a > 0.5f && std::min(px.w, px.h) > 40 * scale_;
            const int shadowAlpha = static_cast<int>(40 * color.a);
            const float grow = 2 * scale_, drop = 3 * scale_;
            // As a panel's: without smoothed fill, only the shadow's band round a round disc.
            const bool rim =
                shadow && !(dl_->Flags & ImDrawListFlags_AntiAliasedFill) && std::fabs(px.w - px.h) < 1;
            if (shadow && !rim)
                dl_->AddCircleFilled(ImVec2(c.x, c.y + drop), std::min(px.w, px.h) * 0.5f + grow,
                                     IM_COL32(0, 0, 0, shadowAlpha), segs);
            // Built by hand because width and height may differ. Both branches use the path:
            // fillRim() reads it and leaves it in place, and PathFillConvex() fills and clears it.
            dl_->PathClear();
            for (int i = 0; i < segs; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segs);
                dl_->PathLineTo(ImVec2(c.x + std::cos(t) * px.w * 0.5f, c.y + std::sin(t) * px.h * 0.5f));
            }
            if (rim) {
                fillRim(dl_, dl_->_Path.Data, dl_->_Path.Size, grow, ImVec2(0, drop),
                        IM_COL32(0, 0, 0, shadowAlpha));
                const int v0 = dl_->VtxBuffer.Size;
                dl_->PathFillConvex(col);
                float k = 1;
                // With an opacity of 0.8 the disc has 204 and its one shadow layer 32, so the disc
                // is drawn at 210 with its colours scaled by 204 / 210.
                const int alpha =
                    opacityOverShadow(static_cast<int>((col >> IM_COL32_A_SHIFT) & 0xFF), shadowAlpha, 1, k);
                recolourVerts(dl_, v0, k, alpha);
            } else {
                dl_->PathFillConvex(col);
            }
        } else {
            const float thick = std::min(px.w, px.h) * 0.12f;
            dl_->AddCircle(c, std::min(px.w, px.h) * 0.5f - thick * 0.5f, col, segs, thick);
        }
    } else if (sprite == "arrow") {
        // The head ends at 0.48 and the shaft starts at 0.46, so no gap shows between them.
        dl_->AddTriangleFilled(P(0.5f, 0), P(1, 0.48f), P(0, 0.48f), col);
        dl_->AddRectFilled(P(0.3f, 0.46f), P(0.7f, 1), col);
    } else if (sprite == "needle") {
        const ImVec2 q[4] = {P(0.5f, 0), P(1, 0.88f), P(0.5f, 1), P(0, 0.88f)};
        dl_->AddConvexPolyFilled(q, 4, col);
    } else if (sprite == "triangle") {
        dl_->AddTriangleFilled(P(0.5f, 0), P(1, 1), P(0, 1), col);
    } else if (sprite == "star") {
        const ImVec2 c = P(0.5f, 0.53f);
        ImVec2 pts[10];
        // Ten points 36 degrees apart, starting straight up, with tips at radius 0.5 and notches
        // at 0.2 in turn. The centre lies a little below the middle because a star reaches less
        // far down than up: its top tip ends at 0.53 - 0.525, just inside the rectangle.
        for (int i = 0; i < 10; ++i) {
            const float t = -kPi / 2 + kPi * static_cast<float>(i) / 5;
            const float r = (i % 2 == 0) ? 0.5f : 0.2f;
            pts[i] = ImVec2(c.x + std::cos(t) * r * px.w, c.y + std::sin(t) * r * px.h * 1.05f);
        }
        // A star is not convex, so ImGui's convex fill would not do; its centre sees every point,
        // which is what the fan needs.
        fillStarShaped(c, pts, 10, col, false);
    } else if (sprite.substr(0, 5) == "icon:") {
        drawIcon(sprite.substr(5), px, color);
    } else {
        // Any other name is taken as an image file below the asset folder. One that cannot be
        // loaded has id 0 and appears as a plain rectangle in the same colour, so the layout can
        // still be judged.
        const unsigned tex = texture(sprite);
        if (tex)
            dl_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, ImVec2(0, 0),
                          ImVec2(1, 1), col);
        else
            dl_->AddRectFilled(a, b, col);
    }
}

// Draws a named icon from simple shapes in one colour, so it needs no image and stays sharp at any
// size. The first group of names that matches wins. Pieces lie over each other, so a translucent
// colour looks denser where they overlap.
void UiRenderer::drawIcon(std::string_view name, const Rect& px, Color color) {
    const ImU32 col = toU32(color);
    // Icons are drawn in a square centred in the rectangle, on a grid of -0.5..0.5.
    const float S = std::min(px.w, px.h);
    const ImVec2 c(px.x + px.w * 0.5f, px.y + px.h * 0.5f);
    auto P = [&](float u, float v) { return ImVec2(c.x + u * S, c.y + v * S); };
    // The helpers take places, radii and thicknesses as fractions of the square's side S, with y
    // pointing down, so an icon keeps its look at every size. For rings and arcs the radius runs
    // along the middle of the stroke.
    auto box = [&](float u0, float v0, float u1, float v1, float r = 0) {
        dl_->AddRectFilled(P(u0, v0), P(u1, v1), col, r * S);
    };
    auto tri = [&](float u0, float v0, float u1, float v1, float u2, float v2) {
        dl_->AddTriangleFilled(P(u0, v0), P(u1, v1), P(u2, v2), col);
    };
    auto line = [&](float u0, float v0, float u1, float v1, float t) {
        dl_->AddLine(P(u0, v0), P(u1, v1), col, t * S);
    };
    auto disc = [&](float u, float v, float r) { dl_->AddCircleFilled(P(u, v), r * S, col, 24); };
    auto ring = [&](float u, float v, float r, float t) { dl_->AddCircle(P(u, v), r * S, col, 32, t * S); };
    auto arc = [&](float u, float v, float r, float a0, float a1, float t) {
        dl_->PathArcTo(P(u, v), r * S, a0, a1, 24);
        dl_->PathStroke(col, 0, t * S);
    };
    // Several names may stand for one drawing. The comparison is exact, including upper and lower
    // case.
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (name == n) return true;
        return false;
    };
    // Translucent black for details on top of an icon, such as a door or a lens; it darkens the
    // colour beneath, so it suits every tint.
    const ImU32 dark = IM_COL32(0, 0, 0, 90);

    if (is({"pause"})) {
        box(-0.27f, -0.32f, -0.07f, 0.32f, 0.05f);
        box(0.07f, -0.32f, 0.27f, 0.32f, 0.05f);
    } else if (is({"play", "resume", "start"})) {
        tri(-0.2f, -0.32f, 0.34f, 0, -0.2f, 0.32f);
    } else if (is({"next", "skip"})) {
        tri(-0.3f, -0.3f, 0.16f, 0, -0.3f, 0.3f);
        box(0.18f, -0.3f, 0.3f, 0.3f, 0.03f);
    } else if (is({"back", "prev", "left"})) {
        tri(-0.34f, 0, -0.02f, -0.3f, -0.02f, 0.3f);
        box(-0.06f, -0.1f, 0.32f, 0.1f, 0.03f);
    } else if (is({"right", "forward"})) {
        tri(0.34f, 0, 0.02f, -0.3f, 0.02f, 0.3f);
        box(-0.32f, -0.1f, 0.06f, 0.1f, 0.03f);
    } else if (is({"up"})) {
        tri(0, -0.34f, -0.3f, -0.02f, 0.3f, -0.02f);
        box(-0.1f, -0.06f, 0.1f, 0.32f, 0.03f);
    } else if (is({"down"})) {
        tri(0, 0.34f, -0.3f, 0.02f, 0.3f, 0.02f);
        box(-0.1f, -0.32f, 0.1f, 0.06f, 0.03f);
    } else if (is({"restart", "retry", "replay", "reload"})) {
        // The arc runs clockwise on screen from -63 to 225 degrees, which leaves a gap of 72
        // degrees near the top where the arrow head sits.
        arc(0, 0.02f, 0.26f, -kPi * 0.35f, kPi * 1.25f, 0.1f);
        tri(0.1f, -0.42f, 0.36f, -0.2f, 0.06f, -0.08f);
    } else if (is({"home"})) {
        tri(-0.4f, -0.02f, 0, -0.38f, 0.4f, -0.02f);
        box(-0.27f, -0.06f, 0.27f, 0.34f, 0.02f);
        dl_->AddRectFilled(P(-0.08f, 0.1f), P(0.08f, 0.34f), dark);
    } else if (is({"menu", "list", "levels"})) {
        for (float v : {-0.22f, 0.0f, 0.22f}) box(-0.32f, v - 0.055f, 0.32f, v + 0.055f, 0.05f);
    } else if (is({"close", "quit", "exit", "no"})) {
        line(-0.25f, -0.25f, 0.25f, 0.25f, 0.12f);
        line(0.25f, -0.25f, -0.25f, 0.25f, 0.12f);
    } else if (is({"settings", "options"})) {
        ring(0, 0, 0.2f, 0.12f);
        // Eight teeth, 45 degrees apart. Each is a quad from radius 0.22, inside the ring's
        // stroke, out to 0.37; (-st, ct) is the direction across the tooth and w half its width.
        for (int i = 0; i < 8; ++i) {
            const float t = kPi * static_cast<float>(i) / 4, ct = std::cos(t), st = std::sin(t);
            const float w = 0.07f;
            const ImVec2 q[4] = {
                P(ct * 0.22f - st * w, st * 0.22f + ct * w), P(ct * 0.37f - st * w, st * 0.37f + ct * w),
                P(ct * 0.37f + st * w, st * 0.37f - ct * w), P(ct * 0.22f + st * w, st * 0.22f - ct * w)};
            dl_->AddConvexPolyFilled(q, 4, col);
        }
    } else if (is({"sound", "soundOn", "soundOff", "mute", "sfx", "sfxOff"})) {
        box(-0.32f, -0.1f, -0.16f, 0.1f);
        const ImVec2 q[4] = {P(-0.17f, -0.1f), P(0.02f, -0.28f), P(0.02f, 0.28f), P(-0.17f, 0.1f)};
        dl_->AddConvexPolyFilled(q, 4, col);
        // The loudspeaker is shared; these names add a cross beside it, and the others two sound
        // waves of 54 degrees to either side.
        if (is({"soundOff", "mute", "sfxOff"})) {
            line(0.12f, -0.12f, 0.34f, 0.12f, 0.07f);
            line(0.34f, -0.12f, 0.12f, 0.12f, 0.07f);
        } else {
            arc(0.02f, 0, 0.14f, -kPi * 0.3f, kPi * 0.3f, 0.06f);
            arc(0.02f, 0, 0.27f, -kPi * 0.3f, kPi * 0.3f, 0.06f);
        }
    } else if (is({"music", "musicOn", "musicOff"})) {
        disc(-0.14f, 0.2f, 0.12f);
        box(-0.04f, -0.32f, 0.03f, 0.2f);
        const ImVec2 q[4] = {P(-0.04f, -0.34f), P(0.26f, -0.2f), P(0.26f, -0.06f), P(-0.04f, -0.2f)};
        dl_->AddConvexPolyFilled(q, 4, col);
        if (name == "musicOff") line(-0.34f, -0.34f, 0.34f, 0.34f, 0.07f);
    } else if (is({"share"})) {
        disc(0.2f, -0.24f, 0.1f);
        disc(-0.22f, 0, 0.1f);
        disc(0.2f, 0.24f, 0.1f);
        line(-0.22f, 0, 0.2f, -0.24f, 0.05f);
        line(-0.22f, 0, 0.2f, 0.24f, 0.05f);
    } else if (is({"lock", "locked"})) {
        // With y pointing down, the angles from pi to 2 pi are the upper half circle: the shackle,
        // which the two lines carry on down into the body.
        arc(0, -0.06f, 0.17f, kPi, 2 * kPi, 0.08f);
        line(-0.17f, -0.07f, -0.17f, 0.02f, 0.08f);
        line(0.17f, -0.07f, 0.17f, 0.02f, 0.08f);
        box(-0.27f, -0.02f, 0.27f, 0.36f, 0.05f);
        disc(0, 0.14f, 0.05f);
        dl_->AddCircleFilled(P(0, 0.14f), 0.05f * S, dark, 16);
    } else if (is({"star", "rate"})) {
        // Reuses the star shape in a square of 84% of the side, so that it matches the other icons
        // in weight.
        drawShape("star", {c.x - S * 0.42f, c.y - S * 0.42f, S * 0.84f, S * 0.84f}, color, false);
    } else if (is({"coin", "cash", "coins"})) {
        disc(0, 0, 0.36f);
        dl_->AddCircle(P(0, 0), 0.25f * S, dark, 32, 0.05f * S);
        dl_->AddRectFilled(P(-0.04f, -0.15f), P(0.04f, 0.15f), dark, 0.02f * S);
    } else if (is({"camera", "view", "switchCamera"})) {
        box(-0.38f, -0.2f, 0.38f, 0.28f, 0.06f);
        box(-0.14f, -0.3f, 0.12f, -0.18f, 0.03f);
        dl_->AddCircle(P(0, 0.04f), 0.14f * S, dark, 24, 0.07f * S);
    } else if (is({"gear", "landingGear", "wheel"})) {
        box(-0.04f, -0.38f, 0.04f, 0.0f);
        line(0.0f, -0.24f, 0.2f, -0.36f, 0.06f);
        ring(0, 0.14f, 0.17f, 0.12f);
        disc(0, 0.14f, 0.05f);
    } else if (is({"brake", "brakeHold"})) {
        ring(0, 0, 0.24f, 0.07f);
        arc(0, 0, 0.36f, kPi * 0.75f, kPi * 1.25f, 0.06f);
        arc(0, 0, 0.36f, -kPi * 0.25f, kPi * 0.25f, 0.06f);
        box(-0.035f, -0.14f, 0.035f, 0.04f, 0.02f);
        disc(0, 0.11f, 0.04f);
    } else if (is({"boost", "energy", "fuel", "bolt", "boostButton"})) {
        tri(0.12f, -0.42f, -0.22f, 0.07f, 0.07f, 0.02f);
        tri(-0.07f, -0.02f, 0.22f, -0.07f, -0.12f, 0.42f);
    } else if (is({"plus", "add"})) {
        box(-0.3f, -0.06f, 0.3f, 0.06f, 0.03f);
        box(-0.06f, -0.3f, 0.06f, 0.3f, 0.03f);
    } else if (is({"minus", "remove"})) {
        box(-0.3f, -0.06f, 0.3f, 0.06f, 0.03f);
    } else if (is({"check", "ok", "yes", "done"})) {
        dl_->PathLineTo(P(-0.28f, 0.0f));
        dl_->PathLineTo(P(-0.08f, 0.2f));
        dl_->PathLineTo(P(0.3f, -0.22f));
        dl_->PathStroke(col, 0, 0.11f * S);
    } else if (is({"store", "cart", "shop"})) {
        const ImVec2 q[4] = {P(-0.3f, -0.16f), P(0.34f, -0.16f), P(0.24f, 0.12f), P(-0.22f, 0.12f)};
        dl_->AddConvexPolyFilled(q, 4, col);
        line(-0.42f, -0.3f, -0.3f, -0.16f, 0.06f);
        disc(-0.16f, 0.26f, 0.07f);
        disc(0.18f, 0.26f, 0.07f);
    } else if (is({"info", "help"})) {
        ring(0, 0, 0.34f, 0.07f);
        box(-0.045f, -0.06f, 0.045f, 0.2f, 0.02f);
        disc(0, -0.16f, 0.05f);
    } else if (is({"plane", "aircraft"})) {
        box(-0.06f, -0.42f, 0.06f, 0.4f, 0.06f);
        const ImVec2 w[4] = {P(-0.44f, 0.04f), P(-0.06f, -0.14f), P(0.06f, -0.14f), P(0.44f, 0.04f)};
        dl_->AddConvexPolyFilled(w, 4, col);
        const ImVec2 t[4] = {P(-0.17f, 0.38f), P(-0.04f, 0.26f), P(0.04f, 0.26f), P(0.17f, 0.38f)};
        dl_->AddConvexPolyFilled(t, 4, col);
    } else if (is({"video", "ad", "revive"})) {
        dl_->AddRect(P(-0.38f, -0.26f), P(0.38f, 0.26f), col, 0.08f * S, 0, 0.06f * S);
        tri(-0.1f, -0.14f, 0.16f, 0, -0.1f, 0.14f);
    } else if (is({"privacy", "shield"})) {
        const ImVec2 q[6] = {P(0, -0.38f), P(0.3f, -0.26f), P(0.26f, 0.1f),
                             P(0, 0.38f),  P(-0.26f, 0.1f), P(-0.3f, -0.26f)};
        dl_->AddConvexPolyFilled(q, 6, col);
    } else if (is({"hand", "finger", "tap"})) {
        // A pointing hand, index finger up (the stick and throttle hints).
        box(-0.09f, -0.44f, 0.07f, 0.08f, 0.08f);
        box(0.05f, -0.16f, 0.18f, 0.08f, 0.065f);
        box(0.16f, -0.1f, 0.29f, 0.12f, 0.065f);
        box(-0.2f, 0.0f, 0.29f, 0.4f, 0.12f);
        line(-0.2f, 0.14f, -0.34f, -0.02f, 0.12f);
    } else if (is({"time", "clock", "timer"})) {
        ring(0, 0, 0.34f, 0.07f);
        line(0, 0, 0, -0.22f, 0.06f);
        line(0, 0, 0.16f, 0.08f, 0.06f);
    } else {
        // The names already reported are kept, so a missing icon is logged once and not in every
        // frame. It still appears as an empty outlined box.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::warning("UI: no icon named \"" + std::string(name) + "\"");
        }
        dl_->AddRect(P(-0.3f, -0.3f), P(0.3f, 0.3f), col, 0.08f * S, 0, 0.05f * S);
    }
}

} // namespace engine::gl
