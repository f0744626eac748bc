// The rescue-and-race mission of "Level5", after its timed first flight: the rescue
// instruction's confirm button starts the rescue (120 s on the clock to reach the man in
// the sea); picking him up fades the screen out, the aircraft is put back at its start,
// a countdown of four texts runs, and the player races a rival on a waypoint path
// through a chain of race planes. The level flow and the crash rules do their share
// through `instance`, `fadein` and `fadeout`.
//
// The countdown texts fade their own alpha (an animation on each); this class only waits
// for each to fade, then hides it, restores its alpha and shows the next.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Session.h"

#include <cstdint>
#include <vector>

class level5handler : public engine::Behaviour {
    ENGINE_COMPONENT(level5handler)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool fadein = false;
        bool fadeout = false;
    };
    static inline engine::ClassState<State> state;

    // ---- fields, in declaration order ----
    /// The instruction shown before the rescue.
    engine::ObjectRef rescueBoatText;
    /// Shown when the rescue begins.
    engine::ObjectRef cylinder;
    /// Shown during the timed flight, hidden when the rescue begins.
    engine::ObjectRef greenPointer;
    /// Hidden at start.
    engine::ObjectRef purplePointer;
    /// The race planes to pass, in order (6 used), and the index of the next one.
    std::vector<engine::ObjectRef> racePlanes;
    int32_t racePlaneCounter = 0;
    /// The full-screen fade picture; its image's alpha is faded.
    engine::ObjectRef fadingImg;
    /// Shown when the rescue begins.
    engine::ObjectRef xbtn1;
    /// Hidden when the rescue begins.
    engine::ObjectRef arrowcube;
    /// One race-phase object per aircraft number (7 used); the player's is shown at the start.
    std::vector<engine::ObjectRef> racingPlane;
    /// The cash picture shown for a second after a pickup.
    engine::ObjectRef popupImg;
    engine::ObjectRef boat;
    /// The instruction shown once the aircraft comes near the boat.
    engine::ObjectRef passinginstr;
    /// The countdown texts: element 3 shows first, element 0 ("GO") last.
    std::vector<engine::ObjectRef> countDown;
    /// The phase-complete picture.
    engine::ObjectRef missionCompleteImg;

    // ---- class-level ----
    static inline engine::Handle<level5handler>& instance = game::session.level5;
    /// Fade the picture in (back to clear) / out (to black) on the after-update pass.
    static inline bool& fadein = state.fadein;
    static inline bool& fadeout = state.fadeout;

    // ---- hooks ----
    void start() override;
    void update() override;
    void lateUpdate() override;

    // ---- public operations ----
    /// The rescue instruction's confirm button: the rescue begins.
    void GotItFtn();
    /// Scheduled 5 s after the fade-out: the race begins with its countdown.
    void racingFtn();

    /// The rescue has begun and the race not yet: a revive now goes back onto the rescue's
    /// way out to the man.
    bool rescueUnderway() const { return rescueStarted_ && !raceStarted_; }
    /// The rescue instruction was confirmed: the timed flight and its landing are behind.
    bool timedFlightDone() const { return rescueStarted_; }
    /// What the direction arrow leads to once the timed flight is behind: the beacon over
    /// the man during the rescue, then the next race plane to pass; null when nothing is up.
    engine::GameObject* objective() const;

    void fields(engine::Fields& f) override;
    void operations(engine::Operations& o) override;
    static void staticFields(engine::Fields& f);

private:
    void fades();
    void boatInstruction();
    void countdown();
    void rivalSpeed();

    /// GotItFtn has run: the timed flight is behind.
    bool rescueStarted_ = false;
    /// racingFtn has run: a complete flag from now on is the end of the race.
    bool raceStarted_ = false;
    /// The screen went black and racingFtn is on its way.
    bool raceDue_ = false;
};
