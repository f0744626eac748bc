/*
 * Converts between calendar dates and second counts, and builds the game clock on that: the
 * machine's local time or a frozen value, plus an offset. One shared 64-bit generator feeds the
 * random ranges. Share, quit and notice calls record a request or text in class-level state for
 * other code to poll, and links and shared text also go to a hook when one is installed. The
 * waypoint mover spends a distance budget of speed times frame time on each update.
 */
#include "engine/platform/Platform.h"

#include <filesystem>

#include "engine/core/Log.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace engine {

// ---- calendar ------------------------------------------------------------------------

namespace {

// Howard Hinnant's days-from-civil and its inverse, over the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as part of the previous year, which puts the leap day at the very
    // end of the counted year.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first: year -1 gives
    // -400 / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                  // [0, 399]
    // Months count from March as 0, and (153 * month + 2) / 5 is the days before that month: 31
    // for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1; // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;          // [0, 146096]
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so that date comes out as 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing, so the last day of an era, 146096,
    // becomes 145999 / 365 = 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int64_t floorDiv(int64_t a, int64_t b) {
    // Rounds down where plain division rounds toward zero: -1 / 86400 gives -1, so the second
    // before 1970 falls on the day before.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

/// `n` decimal digits at `pos`, or -1.
int digits(std::string_view t, size_t pos, size_t n) {
    // There is no bounds check here: the caller must know that pos + n fits in the text, as
    // parse() does by testing the length first.
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

/// Seconds since 1970 of the machine's local calendar, as its clock shows it now.
int64_t machineLocalSeconds() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return static_cast<int64_t>(t);
    DateTime d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    // localtime may report a leap second as :60; the stored text has no room for it.
    if (d.second > 59) d.second = 59;
    // Local fields are read as a plain calendar, so the result already contains the zone and
    // daylight-saving shift and is not a Unix timestamp.
    return d.toSeconds();
}

} // namespace

int64_t DateTime::toSeconds() const {
    return daysFromCivil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

DateTime DateTime::fromSeconds(int64_t s) {
    const int64_t days = floorDiv(s, 86400);
    // Stays in 0 to 86399 even for negative input: -1 gives day -1 and 86399, which is 23:59:59 on
    // 12/31/1969.
    const int64_t rest = s - days * 86400;
    int64_t y = 0;
    DateTime d;
    civilFromDays(days, y, d.month, d.day);
    d.year = static_cast<int>(y);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest / 60 % 60);
    d.second = static_cast<int>(rest % 60);
    return d;
}

std::string DateTime::toText() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view t) {
    // "MM/DD/YYYY HH:MM:SS", nothing before or after.
    if (t.size() != 19 || t[2] != '/' || t[5] != '/' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    DateTime d;
    d.month = digits(t, 0, 2);
    d.day = digits(t, 3, 2);
    d.year = digits(t, 6, 4);
    d.hour = digits(t, 11, 2);
    d.minute = digits(t, 14, 2);
    d.second = digits(t, 17, 2);
    // digits() returns -1 for a non-digit, which fails these ranges as well. The month must pass
    // before daysInMonth() uses it as a table index.
    if (d.month < 1 || d.month > 12 || d.year < 1 || d.hour < 0 || d.hour > 23 || d.minute < 0 ||
        d.minute > 59 || d.second < 0 || d.second > 59)
        return std::nullopt;
    if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
    return d;
}

// ---- clock -----------------------------------------------------------------------------

int64_t Clock::nowSeconds() {
    const double base = frozen_ ? frozenAt_ : static_cast<double>(machineLocalSeconds());
    // Sixty frames of 1/60 s add up to a hair under one second in binary: do not let
    // that drop a whole second.
    return static_cast<int64_t>(std::floor(base + offset_ + 1e-6));
}

DateTime Clock::now() {
    return DateTime::fromSeconds(nowSeconds());
}

void Clock::freezeAtMachineTime() {
    // The offset is left out because nowSeconds() adds it on each read; including it here would
    // count it twice.
    frozenAt_ = static_cast<double>(machineLocalSeconds());
    frozen_ = true;
}

void Clock::tick(double realSeconds) {
    if (frozen_ && realSeconds > 0) frozenAt_ += realSeconds;
}

// ---- random ----------------------------------------------------------------------------

std::mt19937_64& Random::engine() {
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}

void Random::seed(uint64_t s) {
    engine().seed(s);
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the seeded sequence does not move on.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Plain arithmetic rather than a standard distribution, so a seed gives the same
    // numbers with every standard library.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Unsigned negation makes this 2^64 mod span. For a span of 10 it is 6: draws 0 to 5 are
    // thrown away and the count of those left divides evenly by 10.
    const uint64_t limit = -span % span; // values below this would favour the low end
    uint64_t r = engine()();
    while (r < limit) r = engine()();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    // 24 random bits over [0, 1] with both ends reachable.
    const uint64_t bits = engine()() >> 40;
    if (bits == (uint64_t{1} << 24) - 1) return maxInclusive;
    const float t = static_cast<float>(bits) / static_cast<float>((uint64_t{1} << 24) - 1);
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    // Rounding can carry the result just past an end. The ends are sorted first because the caller
    // may pass them in reverse.
    return clamp(v, lo, hi);
}

float Random::value() {
    return range(0.0f, 1.0f);
}

// ---- platform --------------------------------------------------------------------------

namespace {

/// Control characters replaced, so a hostile link cannot forge log lines.
std::string printable(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// Only `s` is folded to lower case, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

/// An http(s) link with a host and no spaces or control characters.
bool isWebLink(std::string_view url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace

void Platform::share(std::string_view title, std::string_view text) {
    // The text is kept and passed to the clipboard unchanged; only the log line has its control
    // characters replaced.
    lastShare.assign(text);
    Log::info("Share: " + printable(title) + ": " + printable(text));
    if (clipboardHook) clipboardHook(text);
}

void Platform::shareFlight() {
    // Stays set until takeShareRequest() reads and clears it, so several calls before that count
    // as one request.
    shareRequested_ = true;
    Log::info("Share: this flight");
}

bool Platform::openUrl(std::string_view url) {
    if (!isWebLink(url)) {
        Log::warning("Refused to open a link that is not an http or https address: " + printable(url));
        return false;
    }
    lastUrl.assign(url);
    // The hook's answer is the result; without a hook, logging the link counts as success.
    if (openUrlHook) return openUrlHook(lastUrl);
    Log::info("Open link: " + lastUrl);
    return true;
}

std::string assetDir() {
    // Worked out on the first call and kept, so directories that appear later are not noticed.
    static const std::string dir = [] {
        std::error_code ec;
#ifdef __EMSCRIPTEN__
        // The page packs the assets at the root of its file system.
        if (std::filesystem::is_directory("/assets/audio", ec)) return std::string("/assets");
#endif
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            const std::filesystem::path installed =
                exe.parent_path().parent_path() / "share" / "vantorel" / "assets";
            if (std::filesystem::is_directory(installed / "audio", ec)) return installed.string();
        }
#ifdef VANTOREL_ASSET_DIR
        return std::string(VANTOREL_ASSET_DIR);
#else
        return std::string("assets");
#endif
    }();
    return dir;
}

bool Platform::linkAllowed(std::string_view url, const std::vector<std::string>& hosts) {
    if (!startsWithNoCase(url, "https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '\\')
            return false;
    const std::string_view rest = url.substr(8);
    // With no path, query or fragment the search returns npos, and substr() then takes the whole
    // remainder as the host.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.find_first_of("@:%") != std::string_view::npos) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const std::string& h : hosts) {
        // Whole hosts are compared, so a subdomain of a listed host does not match, and an empty
        // list allows nothing.
        if (h.size() != host.size()) continue;
        bool same = true;
        for (size_t i = 0; i < h.size() && same; ++i) same = lower(h[i]) == lower(host[i]);
        if (same) return true;
    }
    return false;
}

void Platform::showNotice(std::string_view text) {
    notice_.assign(text);
    // Rises even when the text is the same as before, so a reader comparing serials can tell a
    // repeated notice from an old one.
    ++noticeSerial_;
}

namespace {

// A type that a signal handler may write while normal code reads it; volatile keeps each read
// going to memory.
volatile std::sig_atomic_t caughtStop = 0;

extern "C" void onStopSignal(int sig) {
    if (caughtStop != 0) {
        // Asked twice: no more waiting for the game to wind down.
        std::signal(sig, SIG_DFL);
        // The default action is back in place by now, so this signal ends the process instead of
        // entering the handler again.
        std::raise(sig);
        return;
    }
    caughtStop = sig;
}

} // namespace

void Platform::catchStopSignals() {
#ifndef __EMSCRIPTEN__
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls that a signal interrupts resume where they can, rather than fail with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
#endif
}

int Platform::stopSignal() {
    return static_cast<int>(caughtStop);
}

void Platform::quit() {
    if (!quitRequested_) Log::info("Quit requested");
    quitRequested_ = true;
}

// ---- waypoint mover ------------------------------------------------------------------

void WaypointMover::startMoving() {
    // A stopped mover resumes at the waypoint it was heading for; only a finished looping path
    // goes back to the first.
    if (finished() && loop) current_ = 0;
    moving_ = true;
}

void WaypointMover::start() {
    instance = this;
    if (moveOnStart) startMoving();
}

void WaypointMover::update() {
    // With no waypoints the moving flag stays on, so a path filled in later is followed without
    // another start.
    if (!moving_ || waypoints.empty()) return;
    const int count = static_cast<int>(waypoints.size());
    if (current_ < 0) current_ = 0;
    if (current_ >= count) {
        if (!loop) {
            moving_ = false;
            return;
        }
        current_ = 0;
    }
    // A negative or broken speed stands still rather than running the path backwards.
    float budget = speed * Time::deltaTime;
    // Written as a negation so that a NaN budget stops here too; `budget <= 0` would let it
    // through.
    if (!(budget > 0)) return;

    Transform& t = transform();
    const Vec3 from = t.position();
    Vec3 pos = from;
    // Leftover distance carries on to the next waypoint, so the speed holds at corners.
    // Bounded: a looping path whose points all coincide would never use the budget up.
    for (int visited = 0; visited <= count && budget > 0; ++visited) {
        const Vec3 target = waypoints[static_cast<size_t>(current_)];
        const float d = distance(pos, target);
        if (d > budget) {
            pos = moveTowards(pos, target, budget);
            budget = 0;
            break;
        }
        // With a budget of 5 and the waypoint 3 away, the object lands on it and has 2 left for
        // the next leg.
        pos = target;
        budget -= d;
        if (++current_ >= count) {
            // current_ is left equal to the waypoint count, which is what makes finished() true.
            if (!loop) {
                moving_ = false;
                break;
            }
            current_ = 0;
        }
    }
    t.setPosition(pos);
    if (faceDirection) {
        const Vec3 dir = pos - from;
        // A step shorter than about a millionth of a unit has no usable direction, so the previous
        // rotation is kept.
        if (dir.sqrLength() > 1e-12f) t.setRotation(Quat::lookRotation(dir.normalized()));
    }
}

void WaypointMover::fields(Fields& f) {
    f("speed", speed);
    f("loop", loop);
    f("faceDirection", faceDirection);
    f("moveOnStart", moveOnStart);
    f("moving", moving_);
    f("currentWaypoint", current_);
}

} // namespace engine
