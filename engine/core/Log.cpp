#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kMaxKept = 4096;
/// Every kept line gets at least this much room, so a recycled buffer fits the next line
/// whatever the line it held before.
constexpr size_t kLineCapacity = 128;

// Some behaviours log every frame. The kept lines and the buffers of dropped ones are
// recycled, so once the store has filled up a line costs no allocation (unless it is
// longer than kLineCapacity and longer than any line the buffer held before).
struct Store {
    std::vector<std::string> lines;
    std::vector<std::string> spare;
    /// Beside each kept line: how to make its text if it is not made yet.
    struct Later {
        Log::LineFormat format = nullptr;
        Log::LineArgs args;
    };
    std::vector<Later> later;
    size_t firstLater = 0; ///< no line before this one waits for its text
    Store() {
        lines.reserve(kMaxKept);
        spare.reserve(kMaxKept);
        later.reserve(kMaxKept);
    }
    void recycle(std::string& s) {
        if (spare.size() < spare.capacity()) spare.push_back(std::move(s));
    }
    /// Room for one more line, and the (empty) string for it.
    std::string& add(const Later& how) {
        if (lines.size() >= kMaxKept) {
            // Forget the older half; swapping keeps every buffer.
            const auto half = static_cast<std::ptrdiff_t>(kMaxKept / 2);
            std::rotate(lines.begin(), lines.begin() + half, lines.end());
            for (auto it = lines.end() - half; it != lines.end(); ++it) recycle(*it);
            lines.resize(lines.size() - static_cast<size_t>(half));
            later.erase(later.begin(), later.begin() + half);
            firstLater = firstLater > size_t(half) ? firstLater - size_t(half) : 0;
        }
        std::string line;
        if (!spare.empty()) {
            line = std::move(spare.back());
            spare.pop_back();
        }
        line.reserve(kLineCapacity);
        line.clear();
        lines.push_back(std::move(line));
        later.push_back(how);
        return lines.back();
    }
    static void make(std::string& line, const Later& how) {
        char text[256];
        const size_t n = std::min(how.format(how.args, text, sizeof text), sizeof text);
        line.assign(text, n);
    }
    /// Every line's text made.
    void makeAll() {
        for (size_t i = firstLater; i < lines.size(); ++i)
            if (later[i].format) {
                make(lines[i], later[i]);
                later[i].format = nullptr;
            }
        firstLater = lines.size();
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

} // namespace

namespace {
void echoLine(LogLevel level, std::string_view text) {
    const char* tag = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
}
bool echoed(LogLevel level) {
    return echo() && (level != LogLevel::Debug || debugEcho());
}
} // namespace

void Log::write(LogLevel level, std::string_view text) {
    Store& s = store();
    std::string& line = s.add({});
    line.reserve(std::max(text.size(), kLineCapacity));
    line.assign(text.data(), text.size());
    if (echoed(level)) echoLine(level, text);
}

void Log::writeLater(LogLevel level, LineFormat format, const LineArgs& args) {
    Store& s = store();
    std::string& line = s.add({format, args});
    if (echoed(level)) {
        Store::make(line, s.later.back());
        s.later.back().format = nullptr;
        echoLine(level, line);
    }
}

const std::vector<std::string>& Log::lines() {
    store().makeAll();
    return store().lines;
}

bool Log::contains(std::string_view fragment) {
    store().makeAll();
    for (const auto& l : store().lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    Store& s = store();
    for (auto& l : s.lines) s.recycle(l);
    s.lines.clear();
    s.later.clear();
    s.firstLater = 0;
}
void Log::setEcho(bool e) {
    echo() = e;
}
void Log::setDebugEcho(bool e) {
    debugEcho() = e;
}

} // namespace engine
