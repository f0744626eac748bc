// A mission's bests, kept in the saved-progress store: the fastest completion, the best
// landing and the most stars. Each is kept on its own, so a faster flight replaces the
// time but leaves a better landing from an earlier flight where it is.
//
// The landing score, 0..100, is 50 for the sink rate at touchdown, 25 for the distance of
// the first touchdown off the centreline and 25 for where in the landing zone the aircraft
// stopped:
//   50 * clamp(1 - sink / 3) + 25 * clamp(1 - offset / 10) + 25 * clamp(1 - |d| / (L / 2))
// with the sink in units per second (the hardest touchdown, bounces included), the offset
// in units, d the distance along the zone from its middle to where the aircraft stopped
// and L the zone's length. A flight that ends without a touchdown (the race) has none.
//
// A saved best that no flight could have set (a time of no length or beyond four hours, a
// landing score outside 0..100, stars outside 1..3) is damaged: it is dropped, alone, and
// the player is told as for any damaged record.
#pragma once

#include <cstdint>

struct MissionBests {
    /// Tenths of a second from the mission's start to its completion; 0: none yet.
    int32_t time = 0;
    /// The landing score 0..100; -1: none yet.
    int32_t landing = -1;
    /// Reward stars 1..3; 0: none yet.
    int32_t stars = 0;

    static constexpr int32_t kNoLanding = -1;
    static constexpr int32_t kMaxTime = 4 * 3600 * 10;

    /// What improved with a flight.
    struct Improved {
        bool time = false, landing = false, stars = false;
    };

    /// The bests kept for mission `mission` (1-based); damaged values are dropped.
    static MissionBests load(int mission);
    /// Keep what `flight` improved over the kept bests of `mission`. Only an improvement
    /// over a kept best is news: a first completion sets the bests without it.
    static Improved record(int mission, const MissionBests& flight);

    /// The landing score for a touchdown sinking at `sink` units per second, `offset`
    /// off the centreline, stopping `along` from the zone's middle of a zone `length` long.
    static int32_t landingScore(float sink, float offset, float along, float length);

    /// "42.3 s", or "1:42.3" from a minute on.
    static void formatTime(int32_t tenths, char* out, int size);
};
