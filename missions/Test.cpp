#include "missions/Test.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {

// One line: the prefix, then the axis value in its shortest exact form ("0", "-0.5").
void logAxis(std::string_view prefix, std::string_view axis) {
    char line[64];
    const size_t n = prefix.copy(line, sizeof line);
    const auto r = std::to_chars(line + n, line + sizeof line, engine::TouchInput::getAxis(axis));
    const char* end = r.ec == std::errc{} ? r.ptr : line + n;
    engine::Log::debug(std::string_view(line, static_cast<size_t>(end - line)));
}

} // namespace

void Test::update() {
    logAxis("Muse X : ", "Mouse X");
    logAxis("V : ", "Vertical");
    logAxis("H : ", "Horizontal");
}
