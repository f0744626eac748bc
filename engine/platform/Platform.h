// The platform: the local clock and its date-and-time text, random numbers, the share
// sheet, opening links, quitting, the platform's kind, and the waypoint mover.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {

/// A local date and time to whole seconds (no time zone arithmetic: it is what the
/// device's clock shows).
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    /// Seconds since 1970-01-01 00:00:00 of the same local calendar.
    int64_t toSeconds() const;
    static DateTime fromSeconds(int64_t s);
    /// The text the store keeps: "MM/DD/YYYY HH:MM:SS" (the default culture's general format).
    std::string toText() const;
    /// Parse toText()'s format back; nullopt for anything else.
    static std::optional<DateTime> parse(std::string_view text);
    bool operator==(const DateTime&) const = default;
};

class Clock {
public:
    /// The local date and time now, plus the test offset.
    static DateTime now();
    static int64_t nowSeconds();
    /// Move the clock (tests and scripts); negative moves it back.
    static void advance(double seconds) { offset_ += seconds; }
    static void resetOffset() { offset_ = 0; }
    /// Scripted runs: the clock starts at the machine's time and then advances only with
    /// the frames (and advance()), so runs are repeatable.
    static void freezeAtMachineTime();
    static void tick(double realSeconds);
    static bool frozen() { return frozen_; }
    /// The frozen clock's seconds, to write down and start from again (replays).
    static double frozenAt() { return frozenAt_; }
    static void freezeAt(double seconds) {
        frozenAt_ = seconds;
        frozen_ = true;
    }
    /// Back to the machine's clock (the offset stays).
    static void unfreeze() { frozen_ = false; }

private:
    static inline double offset_ = 0;
    static inline bool frozen_ = false;
    static inline double frozenAt_ = 0;
};

class Random {
public:
    static void seed(uint64_t s);
    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    static float value(); ///< [0, 1]

private:
    static std::mt19937_64& engine();
};

/// The assets/ directory: beside an installed binary (<prefix>/share/vantorel/assets for
/// <prefix>/bin/vantorel) when there is one, else the source tree's the build was made from.
std::string assetDir();

enum class PlatformKind { Desktop, Android, IPhone, Editor };

class Platform {
public:
    static PlatformKind kind() { return kind_; }
    static void setKind(PlatformKind k) { kind_ = k; }
    /// Share sheet with a title and text. Desktop: a log line (and the clipboard in the window build).
    static void share(std::string_view title, std::string_view text);
    /// Open a web link with the platform's browser (never through a shell). Only http(s)
    /// links are opened; anything else is refused with a log line.
    static bool openUrl(std::string_view url);
    static void quit();
    static bool quitRequested() { return quitRequested_; }
    /// SIGTERM and SIGINT end the program in an orderly way: the game stops at its next
    /// frame, saves what is pending and exits (a second signal ends it at once). Installed
    /// by the program's main(); none on the web.
    static void catchStopSignals();
    /// The stop signal caught, 0 for none.
    static int stopSignal();
    static void clearQuit() { quitRequested_ = false; }
    /// A new game: no quit or replay asked for, no notice showing, no link or share kept.
    static void resetSession() {
        quitRequested_ = replayRequested_ = shareRequested_ = false;
        replayMission_ = 0;
        notice_.clear();
        lastUrl.clear();
        lastShare.clear();
    }

    /// The window and browser builds keep the player's last mission flight as a replay, and
    /// the flight that set each mission's best time: whether one is kept (their hooks; none
    /// headless), and the wish to watch one, which the app carries out between frames.
    static inline std::function<bool()> lastFlightHook;
    static inline std::function<bool(int mission)> bestFlightHook;
    static bool lastFlightKept() { return lastFlightHook && lastFlightHook(); }
    static bool bestFlightKept(int mission) { return bestFlightHook && bestFlightHook(mission); }
    static void replayLastFlight() {
        replayRequested_ = lastFlightKept();
        replayMission_ = 0;
    }
    static void watchBestFlight(int mission) {
        replayRequested_ = bestFlightKept(mission);
        replayMission_ = mission;
    }
    static bool replayRequested() { return replayRequested_; }
    /// The mission whose best flight is asked for; 0 for the last flight.
    static int replayMission() { return replayMission_; }
    static void clearReplayRequest() {
        replayRequested_ = false;
        replayMission_ = 0;
    }
    /// SHARE: the wish to share the flight just flown, or the one watched, which the app
    /// carries out between frames (the window writes a file, the browser offers a
    /// download and a link). Headless nobody takes it: a log line says so.
    static void shareFlight();
    static bool takeShareRequest() {
        const bool asked = shareRequested_;
        shareRequested_ = false;
        return asked;
    }

    /// Hooks the window build installs (headless: none, only log lines).
    static inline std::function<void(std::string_view)> clipboardHook;
    static inline std::function<bool(const std::string&)> openUrlHook;
    /// Last link and share text, for tests.
    static inline std::string lastUrl, lastShare;

    /// True for an https link whose host is one of `hosts` exactly (any case), with no
    /// user name, port, spaces or control characters: the only links the desktop build
    /// hands to the browser.
    static bool linkAllowed(std::string_view url, const std::vector<std::string>& hosts);
    /// A short line shown on the screen for a few seconds ("Copied to the clipboard").
    static void showNotice(std::string_view text);
    static const std::string& notice() { return notice_; }
    static uint64_t noticeSerial() { return noticeSerial_; }

private:
    static inline PlatformKind kind_ = PlatformKind::Desktop;
    static inline bool quitRequested_ = false;
    static inline bool replayRequested_ = false;
    static inline bool shareRequested_ = false;
    static inline int replayMission_ = 0;
    static inline std::string notice_;
    static inline uint64_t noticeSerial_ = 0;
};

/// Moves its object along a path of waypoints at a settable speed.
class WaypointMover : public Behaviour {
    ENGINE_COMPONENT(WaypointMover)
public:
    struct State {
        Handle<WaypointMover> instance;
    };
    static inline ClassState<State> state;
    /// The mover that started last (the race reads the rival's progress through it).
    static inline Handle<WaypointMover>& instance = state.instance;

    std::vector<Vec3> waypoints; ///< world positions
    float speed = 10;            ///< world units per second (scaled time)
    bool loop = false;
    bool faceDirection = true;
    bool moveOnStart = false;

    void startMoving();
    void stopMoving() { moving_ = false; }
    void changeSpeed(float s) { speed = s; }
    bool moving() const { return moving_; }
    /// Index of the waypoint being moved toward; waypoints.size() once the end is reached.
    int currentWaypoint() const { return current_; }
    bool finished() const { return current_ >= static_cast<int>(waypoints.size()); }

    void start() override;
    void update() override;
    void fields(Fields& f) override;

private:
    bool moving_ = false;
    int32_t current_ = 0;
};

} // namespace engine
