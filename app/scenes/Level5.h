// Mission 5's extras as tables: the pointers of the timed flight, the rescue, the race
// course with its rival, and the jets' stations beside it. Level5.cpp fills them in beside
// the mission's layout; Level5Extras.cpp builds them into the scene and wires the mission's
// own handler to them.
#pragma once

#include "app/scenes/MissionKit.h"
#include "engine/render/Render.h"

#include <string>
#include <vector>

namespace app::level5 {

using engine::Color;
using engine::MeshKind;
using engine::Vec2;
using engine::Vec3;

/// One block of a model, local to its parent. A glowing part is drawn unlit; a solid one is
/// "Environment" with a box collider the crash rules meet.
struct Part {
    std::string name{};
    Vec3 at{};
    Vec3 size{1, 1, 1};
    Color color = Color::white();
    MeshKind mesh = MeshKind::Box;
    Vec3 rotation{};
    bool glow = false;
    bool solid = false;
};
using Parts = std::vector<Part>;

/// Something the level flow shows and hides, made of parts.
struct Beacon {
    std::string name{};
    Vec3 at{};
    bool active = true;
    Parts parts{};
};

struct Rescue {
    /// The fishing boat rides at anchor here, swinging this many degrees a frame; its hull
    /// is solid and carries the rest of the boat.
    Vec3 boatAt{};
    float boatSwing = 0;
    Part hull{};
    Parts boat{};
    /// The beacon over the man in the water; it comes with the rescue.
    Beacon beacon{};
    /// The man under the beacon: his float, the box a low pass reaches, and his figure,
    /// whose "arm" waves.
    Vec3 reach{}, reachCentre{};
    Parts man{};
    float waveSeconds = 1.2f;
    float waveFrom = -35, waveTo = 10;
    /// Bags of cash over the way out, turning this many degrees a frame.
    std::vector<Vec3> cash{};
    Vec3 cashReach{};
    float cashSpin = 0;
    Parts bag{};
};

/// A gate to fly through, `along` units down the course and `height` up.
struct Gate {
    float along = 0, height = 0;
};

/// A jet's station beside the course: `along` it, `right` of it and `height` up.
struct JetStation {
    float along = 0, right = 0, height = 0;
};

struct Race {
    /// Where the fade puts the aircraft, and the heading the course runs along.
    Vec3 start{};
    float heading = 0;

    /// The strip along the course, centred `stripAlong` down it: its centreline dashes and
    /// its two rows of edge lights, and the start arches (one per aircraft, in its colours)
    /// `archAlong` down it.
    float stripAlong = 0;
    Vec3 stripSize{};
    int dashes = 0;
    float dashFrom = 0, dashStep = 0;
    int edgeLights = 0;
    float edgeFrom = 0, edgeStep = 0, edgeSide = 0;
    Color edgeColor{};
    float archAlong = 0;

    /// The race planes, then the finish: square gates of side `gateSide`.
    std::vector<Gate> gates{};
    float gateSide = 0;
    Color gateGlow{}, gatePane{}, finishGlow{}, finishPane{};

    /// The rival starts on the strip `rivalLine` to the course's right, `rivalHeight` up, and
    /// follows a line beside the course: straight for `rivalStraight`, then S-curves of
    /// `rivalAmplitude` and wavelength `rivalWave`, climbing from `rivalClimbFrom` by
    /// `rivalClimb` a unit to `rivalTop`. Its `rivalWaypoints` waypoints are evenly spaced
    /// along the curve, waypoint `rivalFinish` level with the finish.
    int rivalLook = 0;
    Parts rivalLights{};
    float rivalSpeed = 0;
    float rivalLine = 0, rivalHeight = 0, rivalStraight = 0, rivalAmplitude = 0, rivalWave = 0;
    float rivalClimbFrom = 0, rivalClimb = 0, rivalTop = 0;
    int rivalWaypoints = 0, rivalFinish = 0;

    /// Enemy jets weave beside the course, each in its own box of sky.
    std::vector<JetStation> jets{};
    Parts jet{};
    Vec3 jetBox{};
    float weaveX = 0, weaveY = 0, weaveFixed = 0, weaveRandom = 0;
};

/// A hint over the view ahead that fades itself out some seconds after it comes up.
struct Hint {
    std::string name{}, text{};
    float y = 0, width = 0;
    Color color = Color::white();
    float fadeAfter = 0;
};

struct Extras {
    /// The timed flight's pointers: the beacon beside the coastal runway, the arrow over the
    /// route and the one at the race start.
    std::vector<Beacon> pointers{};
    Rescue rescue{};
    Race race{};
    /// The sky's own: the moon.
    Parts sky{};
    std::vector<Hint> hints{};
    std::string rescueTitle{}, rescueMessage{};
    /// The countdown's texts, GO first.
    std::vector<std::string> countdown{};
};

/// The extras of mission 5, as Level5.cpp describes them.
Extras extras();

/// Builds `x` into the mission scene `b` and wires the mission's handler to it.
void buildExtras(engine::World& w, mission::Built& b, const Extras& x);

} // namespace app::level5
