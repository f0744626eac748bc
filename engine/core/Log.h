// One logger for the whole program. Lines are plain English texts; the game's own texts
// are written exactly as the game defines them. Tests read the kept lines back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Debug lines are the development notes some behaviours write every frame: kept like the
/// others (scripts and tests read them) but not echoed unless asked for.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    /// What a line written with writeLater() is made from.
    struct LineArgs {
        float f[3] = {0, 0, 0};
        uint64_t n = 0;
    };
    /// Writes the line into `out` (room for `capacity` bytes) and returns its length.
    using LineFormat = size_t (*)(const LineArgs& args, char* out, size_t capacity);
    /// A line kept like write()'s, whose text is made only when it is read (lines(),
    /// contains()) or echoed: for the notes some behaviours write every frame, which
    /// nobody reads in most runs. The text must depend on `args` alone.
    static void writeLater(LogLevel level, LineFormat format, const LineArgs& args);

    /// Lines written since the last clear(); kept in memory for the scenario runner and tests.
    static const std::vector<std::string>& lines();
    static bool contains(std::string_view fragment);
    static void clear();
    /// Echo lines to stderr (on by default; the scenario runner keeps it on, tests may turn it off).
    static void setEcho(bool echo);
    /// Echo debug lines too (off by default; `--debug-log`).
    static void setDebugEcho(bool echo);
};

} // namespace engine
