// Swings a camera between its home view and four side views (left, up, right, down) by
// playing prepared clips on the camera object: forwards to go out to a side view,
// backwards to come home. Swipes choose the view; the four view operations can also be
// bound to buttons. While a swing is under way every further request is ignored.
//
// Which view is up is told by the four flags: all true at home, all false during a swing,
// exactly one false at that side view.
#pragma once

#include "engine/anim/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class rotate_cam : public engine::Behaviour {
    ENGINE_COMPONENT(rotate_cam)
public:
    /// The camera object with the clips "camera_rot_left", "camera_rot_up",
    /// "camera_rot_right" and "camera_rot_down"; each, forwards, goes from home to its view
    /// and must last no more than about 2.5 s.
    engine::ObjectRef camera_obj;
    /// The animation player of camera_obj, found when first enabled.
    engine::Handle<engine::Animation> anim;
    /// Where the current swipe began, and where it is now (pixels).
    engine::Vec2 posF{};
    engine::Vec2 posL{};
    bool left = true;
    bool right = true;
    bool up = true;
    bool down = true;

    void start() override;
    void update() override;

    void call_left();
    void call_up();
    void call_right();
    void call_down();

    void left_anim();
    void up_anim();
    void right_anim();
    void down_anim();
    void set_true_other_l();
    void set_true_other_u();
    void set_true_other_r();
    void set_true_other_d();

    void reverse_left();
    void reverse_up();
    void reverse_right();
    void reverse_down();
    void resetAll_anim(bool l, bool r, bool u, bool d);
    void set_false();

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;

    static constexpr float kBackHome = 2.5f;  ///< when the next view's clip starts after a way back
    static constexpr float kViaHome = 5.1f;   ///< side view to side view, in all
    static constexpr float kFromHome = 2.51f; ///< home to a side view

private:
    enum class View { Left, Up, Right, Down };
    void request(View own);
    bool& flag(View v);
    void reverse(View v);
    void playForwards(const char* clip);
    void allFlags(bool on);
};
