#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kMaxKept = 4096;
/// Every kept line gets at least this much room, so a reused buffer fits the next line
/// whatever the line it held before.
constexpr size_t kLineCapacity = 128;

// Some behaviours log every frame. The kept lines sit in a ring of slots whose buffers are
// reused, so once the ring has gone round a line costs no allocation (unless it is longer
// than kLineCapacity and longer than any line the slot held before), and forgetting the
// older half moves nothing.
struct Store {
    struct Slot {
        std::string text;
        Log::LineFormat format = nullptr; ///< set while the text is still to be made
        Log::LineArgs args;
    };
    std::vector<Slot> ring;
    size_t head = 0;  ///< the oldest kept line
    size_t count = 0; ///< lines kept
    uint64_t version = 0;
    /// The kept lines in order, for lines(); made again only after a change.
    std::vector<std::string> view;
    uint64_t viewVersion = ~uint64_t(0);

    Store() : ring(kMaxKept) {}
    Slot& at(size_t i) { return ring[(head + i) % kMaxKept]; }
    Slot& add() {
        if (count == kMaxKept) {
            // Forget the older half.
            head = (head + kMaxKept / 2) % kMaxKept;
            count -= kMaxKept / 2;
        }
        Slot& s = ring[(head + count) % kMaxKept];
        ++count;
        ++version;
        return s;
    }
    static void make(Slot& s) {
        if (!s.format) return;
        char text[256];
        const size_t n = std::min(s.format(s.args, text, sizeof text), sizeof text);
        s.text.assign(text, n);
        s.format = nullptr;
    }
};

Store& store() {
    static Store s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
bool& debugEcho() {
    static bool e = false;
    return e;
}

void echoLine(LogLevel level, std::string_view text) {
    const char* tag = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
}
bool echoed(LogLevel level) {
    return echo() && (level != LogLevel::Debug || debugEcho());
}

} // namespace

void Log::write(LogLevel level, std::string_view text) {
    Store::Slot& s = store().add();
    s.format = nullptr;
    s.text.reserve(std::max(text.size(), kLineCapacity));
    s.text.assign(text.data(), text.size());
    if (echoed(level)) echoLine(level, text);
}

void Log::writeLater(LogLevel level, LineFormat format, const LineArgs& args) {
    Store::Slot& s = store().add();
    s.format = format;
    s.args = args;
    if (echoed(level)) {
        Store::make(s);
        echoLine(level, s.text);
    }
}

const std::vector<std::string>& Log::lines() {
    Store& s = store();
    if (s.viewVersion != s.version) {
        s.view.resize(s.count);
        for (size_t i = 0; i < s.count; ++i) {
            Store::Slot& slot = s.at(i);
            Store::make(slot);
            s.view[i].assign(slot.text);
        }
        s.viewVersion = s.version;
    }
    return s.view;
}

bool Log::contains(std::string_view fragment) {
    Store& s = store();
    for (size_t i = 0; i < s.count; ++i) {
        Store::Slot& slot = s.at(i);
        Store::make(slot);
        if (slot.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clear() {
    Store& s = store();
    s.head = 0;
    s.count = 0;
    ++s.version;
}
void Log::setEcho(bool e) {
    echo() = e;
}
void Log::setDebugEcho(bool e) {
    debugEcho() = e;
}

} // namespace engine
