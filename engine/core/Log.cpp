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
    Store() {
        lines.reserve(kMaxKept);
        spare.reserve(kMaxKept);
    }
    void recycle(std::string& s) {
        if (spare.size() < spare.capacity()) spare.push_back(std::move(s));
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

void Log::write(LogLevel level, std::string_view text) {
    Store& s = store();
    if (s.lines.size() >= kMaxKept) {
        // Forget the older half; swapping keeps every buffer.
        const auto half = static_cast<std::ptrdiff_t>(kMaxKept / 2);
        std::rotate(s.lines.begin(), s.lines.begin() + half, s.lines.end());
        for (auto it = s.lines.end() - half; it != s.lines.end(); ++it) s.recycle(*it);
        s.lines.resize(s.lines.size() - static_cast<size_t>(half));
    }
    std::string line;
    if (!s.spare.empty()) {
        line = std::move(s.spare.back());
        s.spare.pop_back();
    }
    line.reserve(std::max(text.size(), kLineCapacity));
    line.assign(text.data(), text.size());
    s.lines.push_back(std::move(line));
    if (echo() && (level != LogLevel::Debug || debugEcho())) {
        const char* tag =
            level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
}

const std::vector<std::string>& Log::lines() {
    return store().lines;
}

bool Log::contains(std::string_view fragment) {
    for (const auto& l : store().lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    Store& s = store();
    for (auto& l : s.lines) s.recycle(l);
    s.lines.clear();
}
void Log::setEcho(bool e) {
    echo() = e;
}
void Log::setDebugEcho(bool e) {
    debugEcho() = e;
}

} // namespace engine
