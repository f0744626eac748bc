// Draws the retained UI of every live Canvas and then the frame's immediate-mode GUI
// commands, through Dear ImGui's draw lists (no ImGui windows or widgets: only its
// geometry, fonts and OpenGL back end). Needs a current OpenGL 3.3 context.
#pragma once

#include "engine/core/World.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/Ui.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImVec2;
struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace engine::gl {

/// The fonts' glyphs baked into an atlas, on a thread of its own: rasterising them takes
/// several milliseconds that the window and its GL context can use to come up meanwhile.
/// UiRenderer::init() waits for it (or bakes at once without one).
class FontBake {
public:
    /// Starts baking the fonts of `assetDir`/fonts.
    explicit FontBake(const std::string& assetDir);
    ~FontBake();
    FontBake(const FontBake&) = delete;
    FontBake& operator=(const FontBake&) = delete;

    struct Fonts; ///< the atlas and its fonts by size, once baked
    /// Waits for the baking to end and hands over what it made.
    std::unique_ptr<Fonts> take();
    /// Bakes on the calling thread.
    static std::unique_ptr<Fonts> bake(const std::string& assetDir);

private:
    std::unique_ptr<Fonts> fonts_;
    std::thread thread_;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Create the ImGui context, load the fonts from `assetDir`/fonts (falling back to the
    /// system's DejaVu, then ImGui's own font, with a log line) and the GL back end.
    /// `fonts` is a bake started earlier from the same folder, if any.
    bool init(const std::string& assetDir, std::string& error, FontBake* fonts = nullptr);
    /// Anti-aliased outlines (on by default).
    void setAntiAliasedLines(bool on);
    /// Anti-aliased edges of filled shapes (on by default).
    void setAntiAliasedFill(bool on);
    /// How many layers soften a panel's drop shadow (4 by default, 0 to 4).
    void setShadowLayers(int layers);
    /// Where the fill is not smoothed (a software rasteriser's), a drop shadow under a panel
    /// or a disc is filled only where it shows round it, and the shape takes the shadow's
    /// darkening of what is behind it into its own opacity: the same pixels for less fill.
    /// On by default; off fills the shadow whole under the shape.
    void setShadowRims(bool on) { shadowRims_ = on; }
    /// Draw over whatever is in the framebuffer of `width` x `height` pixels.
    void draw(World& world, int width, int height, float realDt);
    /// A whole-screen card with one line of text, in place of the game.
    void drawCard(int width, int height, std::string_view text, float realDt);

    /// Pointer state for the pressed look of buttons; canvas units.
    void pointer(int id, bool down, Vec2 canvasPoint);
    void releaseAllPointers();

    /// Controls drawn over everything else (the replay viewer's); kept until replaced.
    void setOverlay(const std::vector<OverlayButton>& buttons) {
        if (buttons != overlay_) overlay_ = buttons;
    }

    /// Vertices submitted by the last draw, for measurements.
    int lastVertices() const { return lastVertices_; }
    /// Pixels the last draw's triangles covered, counted once per triangle (overlaps add up).
    double lastFill() const;

    /// How a text wraps in a box `widthPx` wide (pixels) at `sizePx`: its lines, never a
    /// word broken across two. A word wider than the box shrinks the whole text to fit it;
    /// `sizePx` comes back as the size it is drawn at. Needs init().
    std::vector<std::string> wrappedLines(std::string_view text, float widthPx, float& sizePx,
                                          bool bold) const;

private:
    struct Pointer {
        int id = -1;
        Vec2 down, now;
    };
    std::vector<OverlayButton> overlay_;
    struct Node; // per-object components found while walking

    bool beginFrame(int width, int height, float realDt);
    void endFrame();
    void drawTree(GameObject& obj);
    void drawImage(const Image& img, const Rect& px, Color tint);
    void drawShape(std::string_view sprite, const Rect& px, Color color, bool soft);
    void drawIcon(std::string_view name, const Rect& px, Color color);
    void drawFilled(const Image& img, const Rect& px, Color color);
    void drawSlider(const Slider& s, const Rect& px, bool hasImage, float alpha);
    void drawDefaultButton(const Rect& px, Color tint);
    void drawText(std::string_view text, const Rect& px, float sizePx, Color color, TextAnchor align,
                  bool bold, bool wrap);
    struct TextLine {
        const char *b, *e;
        float w;
    };
    float fitWords(std::string_view text, float widthPx, float sizePx, bool bold) const;
    int layoutText(std::string_view text, float wrapWidth, float& sizePx, bool bold, TextLine* lines,
                   int maxLines) const;
    void panel(const Rect& px, Color color, float rounding, bool shadow);
    void fillStarShaped(ImVec2 center, const ImVec2* pts, int n, unsigned col, bool open);
    unsigned texture(std::string_view name);
    ImFont* font(float sizePx, bool bold) const;
    bool pressed(const Rect& canvasRect) const;
    Rect toPixels(const Rect& canvas) const;

    ImGuiContext* context_ = nullptr;
    bool backendReady_ = false;
    ImDrawList* dl_ = nullptr;
    std::string assetDir_;
    ImFontAtlas* atlas_ = nullptr; ///< ours, shared with the context
    std::vector<std::pair<float, ImFont*>> regular_, bold_;
    std::vector<std::pair<std::string, unsigned>> textures_;
    std::vector<std::string> warned_;
    std::vector<Canvas*> canvases_;
    Pointer pointers_[12];
    int width_ = 0, height_ = 0;
    float scale_ = 1; ///< pixels per canvas unit
    int lastVertices_ = 0;
    int shadowLayers_ = 4;
    bool shadowRims_ = true;
    /// The drop shadow goes round the shape only (see setShadowRims()).
    bool shadowRims() const;
    std::string gapScratch_; ///< a text drawn with its gaps as line breaks
};

} // namespace engine::gl
