/*
 * Turns swipes and button operations into camera swings by playing clips and scheduling the later
 * steps with timers. All view requests meet in one method, which reads the four flags to learn
 * where the camera is: from home it plays the wanted clip at once, from another side view it plays
 * that view's clip backwards and starts the wanted one 2.5 s later. The flags are lowered when a
 * swing starts, and a last timer raises all but the new view's, which opens the way for the next
 * request.
 */
#include "cameras/rotate_cam.h"

#include "engine/input/Input.h"

namespace {

constexpr const char* kLeft = "camera_rot_left";
constexpr const char* kUp = "camera_rot_up";
constexpr const char* kRight = "camera_rot_right";
constexpr const char* kDown = "camera_rot_down";

} // namespace

void rotate_cam::start() {
    anim = camera_obj ? camera_obj->get<engine::Animation>() : nullptr;
}

void rotate_cam::update() {
    // All touches share one start and one latest position.
    for (int i = 0; i < engine::TouchInput::touchCount(); ++i) {
        const engine::Touch& t = engine::TouchInput::getTouch(i);
        switch (t.phase) {
        case engine::TouchPhase::Began:
            // Setting both points makes a tap measure 0 instead of reusing the end of the last
            // swipe.
            posF = posL = t.position;
            break;
        case engine::TouchPhase::Moved:
            posL = t.position;
            break;
        case engine::TouchPhase::Ended: {
            // Start minus end, so a move to the left is positive: from x 300 to 200 gives dx 100,
            // which is over 80 and asks for the left view.
            const float dx = posF.x - posL.x, dy = posF.y - posL.y;
            if (dx > 80)
                call_left();
            else if (dx > -80)
                call_up(); // a short move, a plain tap included
            else if (dy > -80)
                call_right();
            break;
        }
        default:
            break;
        }
    }
}

bool& rotate_cam::flag(View v) {
    switch (v) {
    case View::Left:
        return left;
    case View::Up:
        return up;
    case View::Right:
        return right;
    case View::Down:
        break;
    }
    return down;
}

void rotate_cam::allFlags(bool on) {
    left = right = up = down = on;
}

void rotate_cam::reverse(View v) {
    switch (v) {
    case View::Left:
        reverse_left();
        break;
    case View::Up:
        reverse_up();
        break;
    case View::Right:
        reverse_right();
        break;
    case View::Down:
        reverse_down();
        break;
    }
}

void rotate_cam::request(View own) {
    if (!flag(own)) return; // already there, or swinging
    // The other views in the order each request looks at them.
    static constexpr View kOrder[4][3] = {
        {View::Up, View::Right, View::Down},   // left
        {View::Left, View::Right, View::Down}, // up
        {View::Left, View::Up, View::Down},    // right
        {View::Left, View::Up, View::Right},   // down
    };
    // The row is the enumerator's value, so kOrder must keep the order of View: Left, Up, Right,
    // Down.
    const auto row = static_cast<size_t>(own);
    for (View other : kOrder[row]) {
        if (flag(other)) continue;
        // At that side view: back home first, then out to ours.
        reverse(other);
        // Lowered before the timers run, so a request made during the next 5.1 s returns at its
        // first test.
        allFlags(false);
        // Only the wanted clip goes back to speed 1; the one now playing home must keep its -1.
        resetAll_anim(own == View::Left, own == View::Right, own == View::Up, own == View::Down);
        switch (own) {
        case View::Left:
            invoke(&rotate_cam::left_anim, kBackHome);
            invoke(&rotate_cam::set_true_other_l, kViaHome);
            break;
        case View::Up:
            invoke(&rotate_cam::up_anim, kBackHome);
            invoke(&rotate_cam::set_true_other_u, kViaHome);
            break;
        case View::Right:
            invoke(&rotate_cam::right_anim, kBackHome);
            invoke(&rotate_cam::set_true_other_r, kViaHome);
            break;
        case View::Down:
            invoke(&rotate_cam::down_anim, kBackHome);
            invoke(&rotate_cam::set_true_other_d, kViaHome);
            break;
        }
        return;
    }
    // At home.
    resetAll_anim(true, true, true, true);
    allFlags(false);
    switch (own) {
    case View::Left:
        playForwards(kLeft);
        invoke(&rotate_cam::set_true_other_l, kFromHome);
        break;
    case View::Up:
        playForwards(kUp);
        invoke(&rotate_cam::set_true_other_u, kFromHome);
        break;
    case View::Right:
        playForwards(kRight);
        invoke(&rotate_cam::set_true_other_r, kFromHome);
        break;
    case View::Down:
        playForwards(kDown);
        invoke(&rotate_cam::set_true_other_d, kFromHome);
        break;
    }
}

void rotate_cam::call_left() {
    request(View::Left);
}
void rotate_cam::call_up() {
    request(View::Up);
}
void rotate_cam::call_right() {
    request(View::Right);
}
void rotate_cam::call_down() {
    request(View::Down);
}

// Speed is left as it stands, so the caller must have put it back to 1 through resetAll_anim; a
// clip still at -1 would run from its end to its start.
void rotate_cam::playForwards(const char* clip) {
    if (engine::Animation* a = anim.get()) a->play(clip);
}

void rotate_cam::left_anim() {
    allFlags(false);
    playForwards(kLeft);
}
void rotate_cam::up_anim() {
    allFlags(false);
    playForwards(kUp);
}
void rotate_cam::right_anim() {
    allFlags(false);
    playForwards(kRight);
}
void rotate_cam::down_anim() {
    allFlags(false);
    playForwards(kDown);
}

// Ends a swing: one flag stays false, which both blocks a repeat of this view and tells request()
// where the camera is.
void rotate_cam::set_true_other_l() {
    allFlags(true);
    left = false;
}
void rotate_cam::set_true_other_u() {
    allFlags(true);
    up = false;
}
void rotate_cam::set_true_other_r() {
    allFlags(true);
    right = false;
}
void rotate_cam::set_true_other_d() {
    allFlags(true);
    down = false;
}

namespace {
// Speed and time are set before play(), which keeps a time at the clip's end when the speed is
// negative. A 2.5 s clip thus runs from 2.5 down to 0. A missing clip is passed over without a
// warning.
void playBack(engine::Animation* a, const char* clip) {
    if (!a) return;
    engine::AnimationState* s = a->state(clip);
    if (!s) return;
    s->speed = -1;
    s->time = s->length();
    a->play(clip);
}
void speedOne(engine::Animation* a, const char* clip) {
    if (!a) return;
    if (engine::AnimationState* s = a->state(clip)) s->speed = 1;
}
} // namespace

void rotate_cam::reverse_left() {
    playBack(anim.get(), kLeft);
}
void rotate_cam::reverse_up() {
    playBack(anim.get(), kUp);
}
void rotate_cam::reverse_right() {
    playBack(anim.get(), kRight);
}
void rotate_cam::reverse_down() {
    playBack(anim.get(), kDown);
}

void rotate_cam::resetAll_anim(bool l, bool r, bool u, bool d) {
    engine::Animation* a = anim.get();
    if (l) speedOne(a, kLeft);
    if (r) speedOne(a, kRight);
    if (u) speedOne(a, kUp);
    if (d) speedOne(a, kDown);
}

// With all flags false request() turns down each view, until one of the set_true_other methods
// runs.
void rotate_cam::set_false() {
    allFlags(false);
}

void rotate_cam::fields(engine::Fields& f) {
    f("camera_obj", camera_obj);
    f("anim", anim);
    f("posF", posF);
    f("posL", posL);
    f("left", left);
    f("right", right);
    f("up", up);
    f("down", down);
}

void rotate_cam::operations(engine::Operations& o) {
    o("call_left", [this] { call_left(); });
    o("call_up", [this] { call_up(); });
    o("call_right", [this] { call_right(); });
    o("call_down", [this] { call_down(); });
    o("reverse_left", [this] { reverse_left(); });
    o("reverse_up", [this] { reverse_up(); });
    o("reverse_right", [this] { reverse_right(); });
    o("reverse_down", [this] { reverse_down(); });
    o("set_false", [this] { set_false(); });
}
