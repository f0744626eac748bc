/*
 * Writes a session as a script of text lines, hashes the game's state so that a replay can be
 * checked against it, and paces and lays out the replay viewer. A recording begins with
 * sessionHeader(); the Recorder then counts frames and writes the count only when an input or
 * command line is due, so each line keeps its place in time. finish() closes it with the digest
 * from stateDigest(), which has to be computed in the same way when recording and when replaying.
 */
#include "app/Replay.h"
#include "app/Runner.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <variant>

#ifndef VANTOREL_VERSION
#define VANTOREL_VERSION "0"
#endif

namespace app {

const char* gameVersion() {
    return VANTOREL_VERSION;
}

namespace {

// Each byte is xored in and the sum multiplied, in the manner of FNV-1a; unsigned overflow wraps,
// as intended. The order of the bytes counts, and changing either constant makes the digests in
// existing recordings fail to match.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // The length goes in first, so "ab" then "c" does not hash like "a" then "bc".
    void text(std::string_view s) {
        const uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    // Takes the raw bytes, so numbers must agree to the last bit: even 0.0 and -0.0 give different
    // digests.
    template <class T> void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
};

struct FieldHash : engine::Fields {
    Hash& hash;
    explicit FieldHash(Hash& h) : hash(h) {}
    void field(const char* name, engine::FieldRef ref) override {
        std::visit(
            [&](auto&& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, engine::LinkRef>) {
                    // Links name other objects; the objects themselves are hashed.
                } else if constexpr (std::is_same_v<R, std::string*>) {
                    // A string's characters are hashed, not the object, whose bytes hold pointers
                    // that change from run to run.
                    hash.text(name);
                    hash.text(*r);
                } else {
                    hash.text(name);
                    hash.value(*r);
                }
            },
            ref);
    }
};

} // namespace

// A script is read line by line, so a newline inside a value would cut its line in two; it becomes
// \n. A quote or backslash gets a backslash before it: a"b is written "a\"b".
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// One running hash over scene, time scale, objects, class-level fields, behaviours and saved
// values. The order in which the world lists its objects counts too. What is marked outsideState
// is skipped, so it may differ between a flight and its replay.
std::string stateDigest(Game& game) {
    Hash h;
    h.text(engine::SceneManager::activeSceneName());
    h.value(engine::Time::timeScale);
    for (const auto& o : game.world().objects()) {
        if (!o || o->outsideState) continue;
        h.text(o->name);
        h.value(o->activeSelf());
        h.value(o->transform().position());
        const engine::Quat q = o->transform().rotation();
        h.value(q);
    }
    FieldHash fields(h);
    for (const std::string& cls : engine::ClassRegistry::names())
        if (auto st = engine::ClassRegistry::find(cls)) {
            h.text(cls);
            st(fields);
        }
    for (engine::Behaviour* b : game.world().behaviours()) {
        if (!b || b->destroyed() || b->gameObject().outsideState) continue;
        h.text(b->className());
        h.value(b->isActiveAndEnabled());
        b->fields(fields);
    }
    // A saved value is a number or a text; the pointer for the other kind is null.
    engine::Prefs::each([&](const std::string& key, const int32_t* i, const std::string* t) {
        h.text(key);
        if (i) h.value(*i);
        if (t) h.text(*t);
    });
    char buf[24];
    // Padded to 16 hex digits, so digests have the same length even when the hash begins with
    // zeros.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h.h));
    return buf;
}

ReplayHeader peekReplay(const Options& o) {
    if (o.stdinScript) {
        std::istringstream in(*o.stdinScript);
        return ScenarioRunner::peek(in);
    }
    // Standard input can be read only once, so peeking here would use up the script before it
    // runs.
    if (o.script == "-") return {};
    std::ifstream f(o.script);
    return ScenarioRunner::peek(f);
}

// Returns true only if this call pressed pause. If the game is already paused nothing is pressed;
// otherwise the first active Game_Manager gets the click, found by name through the registry.
bool pauseOnFocusLoss(engine::World& w) {
    engine::FieldFinder look("isPause");
    if (auto st = engine::ClassRegistry::find("Game_Manager")) st(look);
    if (const bool* paused = look.as<bool>(); paused && *paused) return false;
    for (engine::Behaviour* b : w.behaviours()) {
        if (!b || !b->isActiveAndEnabled() || std::string_view(b->className()) != "Game_Manager") continue;
        engine::OperationFinder ops("onPauseClick");
        b->operations(ops);
        if (!ops.fn) return false;
        ops.fn();
        return true;
    }
    return false;
}

// An existing file is emptied at once. out_ points into the object itself, here and in the
// constructor below, so a Recorder must stay at its address.
Recorder::Recorder(const std::string& path) : file_(path, std::ios::trunc), out_(&file_), path_(path) {
    ok_ = static_cast<bool>(file_);
    if (!ok_) error_ = "cannot write the recording '" + path + "': " + std::strerror(errno);
}

Recorder::Recorder(size_t limit) : out_(&memory_), limit_(limit), ok_(true) {}

// DeviceInput holds a bare pointer to the recorder, which must not be called once it is gone.
Recorder::~Recorder() {
    engine::DeviceInput::setRecorder(nullptr, nullptr);
}

void Recorder::write(std::string_view line) {
    if (overflowed_) return;
    // The 1 is for the newline: with a limit of 100 and 95 bytes held, a line of 5 makes 101 and
    // is refused. From then on nothing more is written, so the text never has a gap in the middle.
    if (limit_ > 0 && static_cast<size_t>(memory_.tellp()) + line.size() + 1 > limit_) {
        overflowed_ = true;
        return;
    }
    *out_ << line << "\n";
}

void Recorder::listen() {
    engine::DeviceInput::setRecorder(
        [](void* self, const char* line) { static_cast<Recorder*>(self)->input(line); }, this);
}

std::string sessionHeader(uint64_t seed, bool live, const std::string& ads) {
    std::string out;
    auto line = [&out](const std::string& l) { out += l + "\n"; };
    line("# A recorded Vantorel session: play it back with vantorel --script FILE");
    line("replay " + std::to_string(kReplayFormat) + " " + quoted(gameVersion()));
    line("seed " + std::to_string(seed));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", engine::Clock::frozenAt());
    line(std::string("clock at ") + buf);
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(engine::Screen::dpi));
    line("screen " + std::to_string(engine::Screen::width) + " " + std::to_string(engine::Screen::height) +
         " " + buf);
    engine::Prefs::each([&](const std::string& key, const int32_t* i, const std::string* t) {
        // The quotes tell the two kinds apart: the number 12 is written 12, the text "12" keeps
        // its quotes.
        line("pref set " + quoted(key) + " " + (i ? std::to_string(*i) : quoted(*t)));
    });
    // The offline ad network's answers hang on its settings.
    for (size_t from = 0; from < ads.size();) {
        // "a=1,b=2" gives the lines `ads a 1` and `ads b 2`. A part without "=" is passed over,
        // and the last part ends at the end of the string.
        size_t comma = ads.find(',', from);
        if (comma == std::string::npos) comma = ads.size();
        const std::string part = ads.substr(from, comma - from);
        const size_t eq = part.find('=');
        if (eq != std::string::npos) line("ads " + part.substr(0, eq) + " " + part.substr(eq + 1));
        from = comma + 1;
    }
    if (live) line("start");
    return out;
}

void Recorder::begin(uint64_t seed, bool live, const std::string& ads) {
    beginWith(sessionHeader(seed, live, ads));
}

// The header goes in whole or not at all, and no newline is added, so it must end with its own.
void Recorder::beginWith(const std::string& header) {
    if (!overflowed_ && limit_ > 0 && header.size() > limit_) overflowed_ = true;
    if (!overflowed_) *out_ << header;
    listen();
}

// Three quiet frames become the single line "frames 3". This has to happen before another line is
// written, or the replay would apply that line too early.
void Recorder::flushFrames() {
    if (pendingFrames_ > 0) write("frames " + std::to_string(pendingFrames_));
    pendingFrames_ = 0;
}

void Recorder::input(const char* line) {
    flushFrames();
    write(line);
}

void Recorder::command(std::string_view line) {
    flushFrames();
    write(line);
}

void Recorder::frameDone() {
    if (!suppressed) ++pendingFrames_;
}

// Leaves the recorder untouched: the pending frames are added to the copy only. Empty for a
// recording to a file, and for one that has overflowed or finished.
std::string Recorder::snapshot(const std::string& digest) const {
    if (out_ != &memory_ || overflowed_ || finished_) return {};
    std::string text = memory_.str();
    if (pendingFrames_ > 0) text += "frames " + std::to_string(pendingFrames_) + "\n";
    return text + "digest \"" + digest + "\"\n";
}

bool Recorder::finish(const std::string& digest) {
    // A second call writes nothing and gives the first result again.
    if (finished_) return ok_;
    finished_ = true;
    // Listening stops first, so no input can land after the digest line.
    engine::DeviceInput::setRecorder(nullptr, nullptr);
    flushFrames();
    // This line counts toward the limit as well, which is why the overflow is checked after it.
    write("digest \"" + digest + "\"");
    if (out_ == &memory_) {
        if (overflowed_) {
            ok_ = false;
            error_ = "the recording grew past " + std::to_string(limit_) + " bytes";
        } else
            text_ = memory_.str();
        memory_.str({});
        return ok_;
    }
    // Flushed before the check, so that an error in the last buffered lines is noticed too.
    file_.flush();
    if (!file_) {
        ok_ = false;
        error_ = "writing the recording '" + path_ + "' failed";
    }
    file_.close();
    return ok_;
}

// Sizes are for a screen 720 high and grow with the height. At 1440 the scale is 2, and the second
// button is at x (12 + 52) * 2 = 128, y 1440 - 48 * 2 = 1344, measured from the top, 96 by 76.
std::vector<ReplayViewer::Box> ReplayViewer::buttonRow(int width, int height, size_t count) {
    (void)width; // anchored at the left, as the stick is, at every screen shape
    // Canvas units: the stick's box ends 60 up from the bottom and the speed read-out
    // begins 330 from the left.
    constexpr float kW = 48, kH = 38, kGap = 4, kLeft = 12, kBottom = 10;
    const float scale = static_cast<float>(height) / 720.0f;
    std::vector<Box> row(count);
    for (size_t i = 0; i < count; ++i)
        row[i] = {(kLeft + static_cast<float>(i) * (kW + kGap)) * scale,
                  static_cast<float>(height) - (kBottom + kH) * scale, kW * scale, kH * scale};
    return row;
}

std::vector<ReplayViewer::Box> ReplayViewer::touchButtonRow(int width, int height, size_t count) {
    (void)width; // anchored at the left, as the stick is, at every screen shape
    // Canvas units: rows of three over the flight screen's stick (which a replay does not
    // take), clear of the speed read-out beside it; the first row on top.
    constexpr float kW = 96, kH = 88, kGap = 8, kLeft = 16, kBottom = 12;
    constexpr size_t kPerRow = 3;
    const float scale = static_cast<float>(height) / 720.0f;
    // Rounded up: 5 buttons make 2 rows. At height 720 the first sits at y 720 - (100 + 96) = 524,
    // and the fifth, in the lower row, at x 120, y 620.
    const size_t rows = (count + kPerRow - 1) / kPerRow;
    std::vector<Box> row(count);
    for (size_t i = 0; i < count; ++i) {
        const float column = static_cast<float>(i % kPerRow), up = static_cast<float>(rows - 1 - i / kPerRow);
        row[i] = {(kLeft + column * (kW + kGap)) * scale,
                  static_cast<float>(height) - (kBottom + kH + up * (kH + kGap)) * scale, kW * scale,
                  kH * scale};
    }
    return row;
}

void ReplayViewer::command(char key) {
    switch (key) {
    case '1':
    case '2':
    case '4':
        speed_ = key - '0';
        // Counting starts afresh, so the new speed does not inherit skipped frames from the old
        // one.
        sinceDrawn_ = 0;
        break;
    case 'p':
    case ' ':
        paused_ = !paused_;
        steps_ = 0;
        break;
    case '.':
    case 'n':
        // Presses add up: three of them while paused ask for three frames. Pausing or resuming
        // drops the steps left over.
        if (paused_) ++steps_;
        break;
    case '\x1b':
        back_ = true;
        break;
    default:
        break;
    }
}

// Tells whether the frame just played should be drawn. At speed 4 the answers run false, false,
// false, true; at speed 1 every frame is drawn.
bool ReplayViewer::frameDone() {
    ++frames_;
    if (paused_) {
        // Each step is drawn, whatever the speed.
        if (steps_ > 0) --steps_;
        sinceDrawn_ = 0;
        return true;
    }
    if (++sinceDrawn_ < speed_) return false;
    sinceDrawn_ = 0;
    return true;
}

} // namespace app
