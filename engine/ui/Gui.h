// The immediate-mode GUI pass: behaviours call these from onGUI(). Coordinates are screen
// pixels with the origin at the top left (as GUI code expects). Commands are recorded
// for the frame; the window build draws them over the retained UI, headless they can be
// inspected.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <string>
#include <vector>

namespace engine {

class Gui {
public:
    struct Command {
        enum class Kind { Texture, Label } kind;
        Rect rect;          ///< pixels, top-left origin
        std::string texture; ///< built-in shape or asset name (see Image::sprite), or label text
        Color color;
        float rotation;     ///< degrees, clockwise on screen, about `pivot`
        Vec2 pivot;         ///< pixels, top-left origin
        int fontSize;
    };

    static void drawTexture(Rect pixels, std::string_view texture, Color tint = Color::white());
    static void label(Rect pixels, std::string_view text, int fontSize = 24, Color color = Color::white());
    /// Following draws turn by `degrees` about `pivot`, like the GUI matrix.
    static void rotateAroundPivot(float degrees, Vec2 pivot);
    static void resetMatrix();

    static const std::vector<Command>& commands();
    /// Forget the last frame's commands (called by the world before the pass).
    static void beginFrame();

private:
    static inline float rotation_ = 0;
    static inline Vec2 pivot_{};
};

} // namespace engine
