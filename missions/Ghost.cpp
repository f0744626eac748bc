/*
 * Writes an aircraft's poses as text lines, reads them back, and moves an object along them by the
 * same mission clock. PoseSampler::take reads the clock and the tagged player and formats a line
 * through formatPose; readTrack puts each such line through parsePose and collects a Track, whose
 * poses are in the form Ghost::fly takes. After fly, each lateUpdate places the ghost with poseAt
 * and measures the player's lead with updateGap. The times must never fall along the path:
 * readTrack refuses a pose that goes back, and the binary search in poseAt relies on it.
 */
#include "missions/Ghost.h"

#include "engine/core/World.h"
#include "missions/Game_Manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ghost {

namespace {

constexpr std::string_view kPrefix = "#pose ";
constexpr double kLongest = 4 * 3600.0;
constexpr float kFarthest = 1e6f;
/// Farther than this between two poses a tenth of a second apart is a jump (a revive).
constexpr float kJump = 30;

/// One number of a pose line, then a single space (or the line's end for the last).
bool number(std::string_view& rest, double& out, bool last) {
    const size_t end = last ? rest.size() : rest.find(' ');
    // An empty field, as two spaces in a row give, is refused, and so is a line that ends before
    // its last number.
    if (end == 0 || end == std::string_view::npos) return false;
    char buf[32];
    if (end >= sizeof buf) return false;
    for (size_t i = 0; i < end; ++i) {
        const char c = rest[i];
        // Without this check strtod would also take exponents, hex, "nan", "inf" and leading
        // blanks.
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
        buf[i] = c;
    }
    buf[end] = '\0';
    char* stop = nullptr;
    out = std::strtod(buf, &stop);
    // Catches what the character check lets through, such as "1-2" or "1.2.3", where strtod stops
    // early.
    if (stop != buf + end || !std::isfinite(out)) return false;
    rest.remove_prefix(last ? end : end + 1);
    return true;
}

} // namespace

size_t formatPose(const GhostPose& p, char* buf, size_t size) {
    const int n = std::snprintf(buf, size, "#pose %.3f %.2f %.2f %.2f %.4f %.4f %.4f %.4f",
                                static_cast<double>(p.time), static_cast<double>(p.position.x),
                                static_cast<double>(p.position.y), static_cast<double>(p.position.z),
                                static_cast<double>(p.rotation.x), static_cast<double>(p.rotation.y),
                                static_cast<double>(p.rotation.z), static_cast<double>(p.rotation.w));
    // snprintf returns the length the whole line needed, so a cut line is reported as the
    // characters really in the buffer.
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1);
}

// `out` is written only after every check has passed, so a refused line leaves it as it was.
bool parsePose(std::string_view line, GhostPose& out, std::string* why) {
    const auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kPrefix.size()) != kPrefix) return refuse("not a pose line");
    std::string_view rest = line.substr(kPrefix.size());
    double v[8];
    for (int i = 0; i < 8; ++i)
        if (!number(rest, v[i], i == 7)) return refuse("it does not hold eight numbers");
    if (v[0] < 0 || v[0] > kLongest) return refuse("its time is outside a flight");
    for (int i = 1; i < 4; ++i)
        if (std::fabs(v[i]) > kFarthest) return refuse("its position is outside the world");
    const double len = std::sqrt(v[4] * v[4] + v[5] * v[5] + v[6] * v[6] + v[7] * v[7]);
    // Four decimals rarely give a length of exactly 1, so a small error is accepted and divided
    // out below: 0 0 0.7071 0.7071 has length 0.99999.
    if (std::fabs(len - 1) > 0.01) return refuse("its rotation is not a rotation");
    out.time = static_cast<float>(v[0]);
    out.position = {static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
    out.rotation = engine::Quat{static_cast<float>(v[4] / len), static_cast<float>(v[5] / len),
                                static_cast<float>(v[6] / len), static_cast<float>(v[7] / len)};
    return true;
}

Track readTrack(std::string_view text) {
    Track t;
    constexpr std::string_view kPlane = "set Store_Manager.plane_number ";
    constexpr std::string_view kFlight = "flight \"";
    int lineNo = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (line.substr(0, kPrefix.size()) == kPrefix) {
            GhostPose p;
            std::string why;
            // The comparison is with the last pose kept, not the last line read, so a refused line
            // does not move the limit. Equal times pass. An empty `why` then means the pose is
            // good.
            if (parsePose(line, p, &why) && !t.poses.empty() && p.time < t.poses.back().time)
                why = "it is earlier than the pose before it";
            if (why.empty()) {
                t.poses.push_back(p);
                continue;
            }
            if (t.skipped++ == 0) t.problem = "line " + std::to_string(lineNo) + ": " + why;
        } else if (t.scene.empty() && line.substr(0, kFlight.size()) == kFlight) {
            // From `flight "Level1"` this takes Level1. Without a closing quote the scene stays
            // empty and a later line may still give it.
            const size_t close = line.find('"', kFlight.size());
            if (close != std::string_view::npos)
                t.scene = line.substr(kFlight.size(), close - kFlight.size());
        } else if (t.scene.empty() && line.substr(0, kPlane.size()) == kPlane) {
            // Read only until a scene is known; of several such lines before it, the last one
            // wins.
            t.aircraft = std::atoi(std::string(line.substr(kPlane.size())).c_str());
        }
    }
    return t;
}

GhostPose poseAt(const std::vector<GhostPose>& poses, double t) {
    if (poses.empty()) return {};
    if (t <= poses.front().time) return poses.front();
    if (t >= poses.back().time) return poses.back();
    // The two returns above leave t strictly between the first and last times, so `after` is
    // neither begin() nor end() and `after - 1` exists.
    const auto after = std::upper_bound(poses.begin(), poses.end(), t,
                                        [](double v, const GhostPose& p) { return v < p.time; });
    const GhostPose& b = *after;
    const GhostPose& a = *(after - 1);
    const float span = b.time - a.time;
    if (span <= 0 || (b.position - a.position).length() > kJump) return a;
    // For poses at 1.0 and 1.1 s, t = 1.025 gives f = 0.25, a quarter of the way.
    const float f = static_cast<float>((t - a.time) / span);
    GhostPose out;
    out.time = static_cast<float>(t);
    out.position = a.position + (b.position - a.position) * f;
    out.rotation = engine::slerp(a.rotation, b.rotation, f);
    return out;
}

void PoseSampler::reset() {
    // The manager is looked up again for the new flight, and a due time of 0 makes its first pose
    // due as soon as missionTime stops being negative.
    manager_ = nullptr;
    next_ = 0;
}

std::string_view PoseSampler::take(engine::World& w) {
    Game_Manager* gm = manager_.get();
    if (!gm) {
        gm = w.findObjectOfType<Game_Manager>();
        if (!gm) return {};
        manager_ = gm;
    }
    const double now = gm->missionTime();
    // Steps are a 60th of a second: a little slack keeps one pose each sixth step.
    if (now < 0 || now + 1e-4 < next_) return {};
    engine::GameObject* player = w.findWithTag("Player");
    // The due time has not moved yet, so the pose stays due until a player is found.
    if (!player) return {};
    GhostPose p;
    p.time = static_cast<float>(now);
    p.position = player->transform().position();
    p.rotation = player->transform().rotation();
    // From the last pose's time on, so that a pose stays due at every 6th step.
    next_ = std::max(next_ + kPoseInterval, now + kPoseInterval * 0.5);
    const size_t n = formatPose(p, line_, sizeof line_);
    // The view points into `line_` and holds only until the next call that writes a pose; a caller
    // that keeps the line must copy it.
    return {line_, n};
}

} // namespace ghost

// Poses must come in time order, as readTrack leaves them. The search state restarts because
// `near_` is an index into the previous path.
void Ghost::fly(std::vector<GhostPose> poses) {
    poses_ = std::move(poses);
    poseCount = static_cast<int32_t>(poses_.size());
    near_ = 0;
    sinceSearch_ = 0;
}

void Ghost::formatGap(float seconds, char* buf, size_t size) {
    // Tenths, as shown: a lead that rounds to nothing reads level.
    const long tenths = std::lround(static_cast<double>(seconds) * 10);
    if (tenths == 0)
        std::snprintf(buf, size, "0.0 s");
    else
        std::snprintf(buf, size, "%s%ld.%ld s", tenths < 0 ? "\u2212" : "+", std::labs(tenths) / 10,
                      std::labs(tenths) % 10);
}

void Ghost::lateUpdate() {
    const Game_Manager* gm = gameManager.get();
    // Past this point there is at least one pose, which updateGap needs for its indexing.
    if (!gm || poses_.empty()) return;
    const double now = gm->missionTime();
    if (now < 0) return;
    const GhostPose p = ghost::poseAt(poses_, now);
    transform().setPosition(p.position);
    transform().setRotation(p.rotation);
    // As a propeller turns, a step at a time (the copy's own, not the player's).
    if (engine::GameObject* prop = propeller.get(); prop && now < poses_.back().time)
        prop->transform().rotate({0, 0, 24});
    shownTime = now;
    if (engine::GameObject* me = player.get())
        updateGap(me->transform().position(), now);
    else
        gapShown = false;
    if (engine::Text* t = gapText.get()) {
        engine::show(&t->gameObject(), gapShown);
        if (gapShown) {
            formatGap(gap, gapBuf_, sizeof gapBuf_);
            // The text is assigned only when the tenths shown have changed.
            if (t->text != gapBuf_) t->text = gapBuf_;
        }
    }
}

void Ghost::updateGap(engine::Vec3 at, double now) {
    // The nearest kept pose to the player, looked for a little behind and well ahead of the
    // last one found (a path that crosses itself is not taken for its later pass); when the
    // player is far from all of those, over the whole path once a second.
    const size_t n = poses_.size();
    // Returns the index of the closest pose in [from, to) and leaves the squared distance in
    // `best`, hence the comparisons with kNearPath squared. On a tie the earlier pose wins.
    const auto nearestIn = [&](size_t from, size_t to, float& best) {
        size_t found = from;
        best = std::numeric_limits<float>::max();
        for (size_t i = from; i < to; ++i) {
            const engine::Vec3 d = poses_[i].position - at;
            const float dd = engine::dot(d, d);
            if (dd < best) best = dd, found = i;
        }
        return found;
    };
    float best = 0;
    // At ten poses a second this covers about 2 s behind and 20 s ahead. The test against 20 keeps
    // the unsigned subtraction from wrapping.
    size_t i = nearestIn(near_ > 20 ? near_ - 20 : 0, std::min(n, near_ + 200), best);
    // The counter rises only on calls where the window holds nothing near, so the full search runs
    // on every 60th of those.
    if (best > kNearPath * kNearPath && ++sinceSearch_ >= 60) {
        sinceSearch_ = 0;
        i = nearestIn(0, n, best);
    }
    if (best > kNearPath * kNearPath) {
        // `near_` keeps its old place for the next window, and `gap` its old value, which is why
        // readers must check `gapShown`.
        gapShown = false;
        return;
    }
    near_ = i;
    // Between the nearest pose and its nearer neighbour, where the player is abreast.
    size_t a = i, b = i + 1;
    // At the last pose the segment before it is used. A path of one pose ends with a == b, and
    // that pose's own time stands.
    if (b >= n || (i > 0 && (poses_[i - 1].position - at).length() < (poses_[b].position - at).length()))
        a = i - (i > 0 ? 1 : 0), b = i;
    double ghostTime = poses_[i].time;
    if (a != b) {
        const engine::Vec3 seg = poses_[b].position - poses_[a].position;
        const float len2 = engine::dot(seg, seg);
        // Projects the player onto the segment, clamped to its ends; two poses at the same spot
        // would divide by zero, so they take the earlier time. With poses 4 units apart at 10.0
        // and 10.1 s and the player 1 unit along, f = 4 / 16 = 0.25 and ghostTime is 10.025.
        const float f =
            len2 > 1e-6f ? std::clamp(engine::dot(at - poses_[a].position, seg) / len2, 0.0f, 1.0f) : 0.0f;
        ghostTime = poses_[a].time + (poses_[b].time - poses_[a].time) * f;
    }
    // Positive when the player reaches this spot later than the ghost did: at 12.4 s against
    // 10.025 the gap is 2.375, shown as "+2.4 s".
    gap = static_cast<float>(now - ghostTime);
    gapShown = true;
}

void Ghost::fields(engine::Fields& f) {
    f("gameManager", gameManager);
    f("player", player);
    f("propeller", propeller);
    f("gapText", gapText);
    f("poseCount", poseCount);
    f("shownTime", shownTime);
    f("gap", gap);
    f("gapShown", gapShown);
}
