// A mission's ghost: a see-through copy of the aircraft that flew the mission's best time,
// flying that flight's path beside the player from the poses its recording kept (never
// flown again here), and a read-out of how far ahead or behind the player is.
//
// The poses are comment lines of the kept flight, "#pose T X Y Z QX QY QZ QW": the mission
// time in seconds (a pause stops it, 2X runs it twice as fast), the aircraft's position and
// its rotation, one every tenth of a second of mission time. A replay plays past them as it
// plays past any comment, so they never change what a replay flies or the digest it ends on.
//
// The ghost is only for the eye: it has no collider, no trigger and no sound, and neither
// it nor its read-out is part of the state a replay's digest covers (GameObject::outsideState).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Game_Manager;

struct GhostPose {
    float time = 0; ///< mission seconds
    engine::Vec3 position{};
    engine::Quat rotation{};
};

namespace ghost {

/// Mission seconds between two kept poses.
constexpr double kPoseInterval = 0.1;

/// The pose line for `p`, without the line feed, into `buf`; its length.
size_t formatPose(const GhostPose& p, char* buf, size_t size);
/// Reads one pose line (its "#pose " included); false, with the reason, when it is not one
/// a recorder writes: eight numbers, a time from 0 to four hours, a position within a
/// million units, a rotation of length 1.
bool parsePose(std::string_view line, GhostPose& out, std::string* why = nullptr);

/// What a kept flight tells a ghost.
struct Track {
    std::vector<GhostPose> poses; ///< in rising time
    /// The scene the flight flew ("Level1") and the aircraft (Store_Manager.plane_number).
    std::string scene;
    int aircraft = 0;
    /// Pose lines left out as damaged (or out of time order), and the first one's reason.
    int skipped = 0;
    std::string problem;
};
/// The poses and the header facts of a recording; a recording made before poses were kept
/// gives none.
Track readTrack(std::string_view recording);

/// The pose at mission time `t`, between the two kept poses around it (the first before the
/// flight's first pose, the last after its end). A jump between two poses (a revive) is
/// not flown through: the earlier pose holds until the later one's time.
GhostPose poseAt(const std::vector<GhostPose>& poses, double t);

/// Keeps the player's poses while a flight is recorded: after each step, the pose line due
/// then (one each kPoseInterval of mission time), or nothing.
class PoseSampler {
public:
    /// A new flight: the first pose is taken as its mission starts.
    void reset();
    /// The line due after this step in `w` (the mission started, the player's aircraft
    /// found), or an empty view.
    std::string_view take(engine::World& w);

private:
    engine::Handle<Game_Manager> manager_;
    double next_ = 0;
    char line_[128] = {};
};

} // namespace ghost

class Ghost : public engine::Behaviour {
    ENGINE_COMPONENT(Ghost)
public:
    // ---- fields, in declaration order ----
    engine::Handle<Game_Manager> gameManager;
    /// The player's aircraft, for the read-out.
    engine::ObjectRef player;
    /// The copy's propeller (none on a jet), turned while the flight goes on.
    engine::ObjectRef propeller;
    /// The read-out ("−2.4 s"), shown while the player is near the ghost's path.
    engine::Handle<engine::Text> gapText;
    /// Poses of the flight flown (read once, as the mission loads).
    int32_t poseCount = 0;
    /// The mission time the ghost was last placed at, and the player's lead over it there
    /// (seconds, negative when ahead; read while `gapShown`).
    double shownTime = 0;
    float gap = 0;
    bool gapShown = false;

    /// Beyond this distance from the ghost's path the read-out is hidden.
    static constexpr float kNearPath = 40;

    /// The poses to fly (kept as they are; nothing is allocated as the ghost flies).
    void fly(std::vector<GhostPose> poses);
    const std::vector<GhostPose>& poses() const { return poses_; }

    /// "−2.4 s" (U+2212) ahead, "+1.1 s" behind, "0.0 s" level, into `buf`.
    static void formatGap(float seconds, char* buf, size_t size);

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    void updateGap(engine::Vec3 at, double now);
    std::vector<GhostPose> poses_;
    size_t near_ = 0; ///< the pose last found nearest the player
    int sinceSearch_ = 0;
    char gapBuf_[32] = {};
};
