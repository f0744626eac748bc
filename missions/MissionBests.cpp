/*
 * Keeps a mission's records in Prefs and works out the landing score and the time text shown for
 * them. Loading puts each stored value through a range check, and recording loads first, so a
 * flight is compared with values already checked. Nothing is cached between calls: each load reads
 * Prefs again.
 */
#include "missions/MissionBests.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using engine::Prefs;

namespace {

// The sink rate that scores nothing, and the distance off the centreline that does.
constexpr float kWorstSink = 3;
constexpr float kWorstOffset = 10;

// Clamp alone would let NaN through to the rounding in landingScore, so a non-finite share counts
// as 0.
float part(float x) {
    return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
}

/// The value under `key`, or `none` when it is missing or damaged; a damaged one is
/// dropped (saved as `none`) and the player told.
int32_t readBest(const std::string& key, int32_t none, int32_t lo, int32_t hi) {
    if (!Prefs::hasKey(key)) return none;
    const int32_t v = Prefs::getInt(key, none);
    // `none` lies outside lo..hi for each of the three records, so without its own test a saved
    // `none` would be reported as damage.
    if (v == none || (v >= lo && v <= hi)) return v;
    engine::Log::warning("Saved progress: " + key + " holds " + std::to_string(v) +
                         ", which no flight could have set; it was dropped");
    // With `none` saved, the next load passes the test above and the player is not told again.
    Prefs::setInt(key, none);
    Prefs::inform("Saved progress was damaged: a mission's best was dropped");
    return none;
}

} // namespace

MissionBests MissionBests::load(int mission) {
    MissionBests b;
    b.time = readBest(keys::bestTime(mission), 0, 1, kMaxTime);
    b.landing = readBest(keys::bestLanding(mission), kNoLanding, 0, 100);
    b.stars = readBest(keys::bestStars(mission), 0, 1, 3);
    return b;
}

MissionBests::Improved MissionBests::record(int mission, const MissionBests& flight) {
    const MissionBests kept = load(mission);
    Improved news;
    // A kept 0 means no time yet and would otherwise beat every flight.
    if (flight.time > 0 && (kept.time == 0 || flight.time < kept.time)) {
        // Capped so that the next load does not drop an overlong flight as damaged.
        Prefs::setInt(keys::bestTime(mission), std::min(flight.time, kMaxTime));
        news.time = kept.time != 0;
    }
    // kNoLanding is below 0, so even a first landing that scores 0 is saved.
    if (flight.landing != kNoLanding && flight.landing > kept.landing) {
        Prefs::setInt(keys::bestLanding(mission), flight.landing);
        news.landing = kept.landing != kNoLanding;
    }
    if (flight.stars > kept.stars) {
        Prefs::setInt(keys::bestStars(mission), flight.stars);
        news.stars = kept.stars != 0;
    }
    return news;
}

// Sink 1.5, offset 2 and 24 from the middle of a zone 120 long give 25 + 20 + 15 = 60.
int32_t MissionBests::landingScore(float sink, float offset, float along, float length) {
    const float s = part(1 - sink / kWorstSink);
    const float c = part(1 - offset / kWorstOffset);
    const float p = length > 0 ? part(1 - std::fabs(along) / (length * 0.5f)) : 0.0f;
    return static_cast<int32_t>(std::lround(50 * s + 25 * c + 25 * p));
}

// 754 tenths split into 1 minute and 154, giving "1:15.4".
void MissionBests::formatTime(int32_t tenths, char* out, int size) {
    const int32_t minutes = tenths / 600, rest = tenths % 600;
    if (minutes > 0)
        std::snprintf(out, static_cast<size_t>(size), "%d:%02d.%d", minutes, rest / 10, rest % 10);
    else
        std::snprintf(out, static_cast<size_t>(size), "%d.%d s", rest / 10, rest % 10);
}
