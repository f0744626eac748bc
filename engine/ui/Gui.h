// The immediate-mode GUI pass: behaviours call these from onGUI(). Coordinates are screen
// pixels with the origin at the top left (as GUI code expects). Commands are recorded
// for the frame; the window build draws them over the retained UI, headless they can be
// inspected.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A picture the GUI pass draws: a built-in shape or asset name (see Image::sprite), and
/// its size in pixels. Scenes share one between the behaviours that draw it.
struct GuiTexture {
    std::string name;
    int width = 64;
    int height = 64;
};
using GuiTexturePtr = std::shared_ptr<const GuiTexture>;

class Gui {
public:
    struct Command {
        enum class Kind { Texture, Label } kind;
        Rect rect;           ///< pixels, top-left origin
        std::string texture; ///< built-in shape or asset name (see Image::sprite), or label text
        Color color;
        float rotation; ///< degrees, clockwise on screen, about `pivot`
        Vec2 pivot;     ///< pixels, top-left origin
        int fontSize;
    };

    static void drawTexture(Rect pixels, std::string_view texture, Color tint = Color::white());
    static void label(Rect pixels, std::string_view text, int fontSize = 24, Color color = Color::white());
    /// Following draws turn by `degrees` (clockwise on screen) about `pivot`, on top of
    /// the turns before, like the GUI matrix; it holds until resetMatrix() or the next frame.
    static void rotateAroundPivot(float degrees, Vec2 pivot);
    static void resetMatrix();

    /// This frame's commands. Each carries the whole matrix as one turn about one pivot
    /// (turns that cancel out become a shift of `rect`).
    static const std::vector<Command>& commands();
    /// Forget the last frame's commands and reset the matrix (called by the world before
    /// the pass).
    static void beginFrame();

private:
    static void push(Command::Kind kind, Rect pixels, std::string_view text, Color color, int fontSize);
    /// The GUI matrix as x' = M x + t, in top-left pixel coordinates.
    static inline float m_[4] = {1, 0, 0, 1};
    static inline Vec2 t_{};
    static inline float degrees_ = 0;
};

} // namespace engine
