#include "engine/ui/Gui.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

std::vector<Gui::Command>& list() {
    static std::vector<Gui::Command> v = [] {
        std::vector<Gui::Command> r;
        r.reserve(256);
        return r;
    }();
    return v;
}

// Text buffers of last frame's commands, handed back to the next frame's commands so
// that a steady GUI pass does not allocate.
std::vector<std::string>& spareTexts() {
    static std::vector<std::string> v = [] {
        std::vector<std::string> r;
        r.reserve(256);
        return r;
    }();
    return v;
}

} // namespace

void Gui::push(Command::Kind kind, Rect pixels, std::string_view text, Color color, int fontSize) {
    auto& spare = spareTexts();
    std::string s;
    if (!spare.empty()) {
        s = std::move(spare.back());
        spare.pop_back();
    }
    s.assign(text.data(), text.size());

    Command c{kind, pixels, std::move(s), color, 0, pixels.center(), fontSize};
    // The matrix x' = M x + t is a turn about its fixed point, or a plain shift when the
    // turns add up to nothing.
    const float cs = m_[0], sn = m_[2];
    const float a = 1 - cs, det = a * a + sn * sn;
    if (det < 1e-10f) {
        c.rect.x += t_.x;
        c.rect.y += t_.y;
        c.pivot = c.rect.center();
    } else {
        c.rotation = degrees_;
        c.pivot = {(a * t_.x - sn * t_.y) / det, (sn * t_.x + a * t_.y) / det};
    }
    list().push_back(std::move(c));
}

void Gui::drawTexture(Rect pixels, std::string_view texture, Color tint) {
    push(Command::Kind::Texture, pixels, texture, tint, 0);
}

void Gui::label(Rect pixels, std::string_view text, int fontSize, Color color) {
    push(Command::Kind::Label, pixels, text, color, fontSize);
}

void Gui::rotateAroundPivot(float degrees, Vec2 pivot) {
    // M' = R M, t' = R (t - p) + p: the new turn applies on top of the old matrix.
    const float r = degrees * kDeg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    const float m0 = c * m_[0] - s * m_[2], m1 = c * m_[1] - s * m_[3];
    const float m2 = s * m_[0] + c * m_[2], m3 = s * m_[1] + c * m_[3];
    m_[0] = m0;
    m_[1] = m1;
    m_[2] = m2;
    m_[3] = m3;
    const Vec2 d = t_ - pivot;
    t_ = {c * d.x - s * d.y + pivot.x, s * d.x + c * d.y + pivot.y};
    degrees_ += degrees;
}

void Gui::resetMatrix() {
    m_[0] = 1;
    m_[1] = 0;
    m_[2] = 0;
    m_[3] = 1;
    t_ = {};
    degrees_ = 0;
}

const std::vector<Gui::Command>& Gui::commands() {
    return list();
}

void Gui::beginFrame() {
    auto& cmds = list();
    auto& spare = spareTexts();
    for (auto& c : cmds) spare.push_back(std::move(c.texture));
    cmds.clear();
    resetMatrix();
}

} // namespace engine
