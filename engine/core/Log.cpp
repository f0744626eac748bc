#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
constexpr size_t kMaxKept = 4096;
} // namespace

void Log::write(LogLevel level, std::string_view text) {
    auto& s = store();
    if (s.size() >= kMaxKept) s.erase(s.begin(), s.begin() + kMaxKept / 2);
    s.emplace_back(text);
    if (echo()) {
        const char* tag =
            level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
}

const std::vector<std::string>& Log::lines() {
    return store();
}

bool Log::contains(std::string_view fragment) {
    for (const auto& l : store())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    store().clear();
}
void Log::setEcho(bool e) {
    echo() = e;
}

} // namespace engine
