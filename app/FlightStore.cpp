/*
 * Keeps recorded flights under short names, either as files in one folder or in a map when the
 * folder is empty. A text passes through write() as given; it is judged on the way out, where
 * read() runs unusable() and hands back only a text that passes. The verdict goes into offered_,
 * which offered() consults first, and write() and remove() erase it so the next question looks
 * again. Both also report the name through onChange, once the stored flight has really changed.
 */
#include "app/FlightStore.h"

#include "app/Replay.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

/// What a name stands for, in log lines.
std::string described(const std::string& name) {
    return name == kLastFlight ? std::string("last flight") : "flight " + name;
}

/// Our names only: they become file names.
bool goodName(const std::string& name) {
    // Names outside a-z, 0-9 and '-' are refused, so no dot or path separator can reach the file
    // name built from one.
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

} // namespace

// bestFlightName("time", 3) gives "best-time-3"; list() recognises files by these same prefixes,
// so the two must change together.
std::string bestFlightName(const char* what, int mission) {
    return "best-" + std::string(what) + "-" + std::to_string(mission);
}

std::string closingDigest(const std::string& text) {
    // Searching from the end finds the last digest line, and the leading newline makes it match
    // only at the start of a line. The pattern is 9 characters long and 16 of digest must follow:
    // a match at 100 needs a text of at least 125 characters, otherwise the result is empty.
    const size_t at = text.rfind("\ndigest \"");
    if (at == std::string::npos || text.size() < at + 9 + 16) return {};
    return text.substr(at + 9, 16);
}

FlightStore::FlightStore(std::string folder) : folder_(std::move(folder)) {}

std::string FlightStore::folderFor(const std::string& prefsPath) {
    if (prefsPath == ":memory:") return {};
    const fs::path p(prefsPath.empty() ? engine::Prefs::defaultPath() : prefsPath);
    const fs::path dir = p.parent_path();
    // A bare file name has no parent path. Returning "" for it would switch the store to memory,
    // so the current folder is named explicitly.
    return dir.empty() ? std::string(".") : dir.string();
}

std::string FlightStore::fileIn(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / (name == kLastFlight ? std::string("last-flight.vrec") : name + ".vrec"))
        .string();
}

std::string FlightStore::pathOf(const std::string& name) const {
    return inMemory() ? std::string() : fileIn(folder_, name);
}

std::string FlightStore::unusable(const std::string& text) {
    if (text.size() > kMaxFlightBytes) return "it is larger than a kept flight can be";
    std::istringstream lines(text);
    std::string line;
    // Skips blank lines and '#' comments, leaving the first real line in `line` for the header
    // check.
    while (std::getline(lines, line) && (line.empty() || line[0] == '#')) {
    }
    const std::string ours = "replay " + std::to_string(kReplayFormat) + " " + quoted(gameVersion());
    if (line != ours) {
        std::string shown = line.substr(0, 40);
        // The rejected line goes into a log message, so it is cut to 40 bytes and anything but
        // printable ASCII becomes '?'.
        for (char& ch : shown)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f) ch = '?';
        return "it was recorded by another version of the game (" + shown + ")";
    }
    if (closingDigest(text).empty()) return "it is damaged or cut short";
    long long frames = 0;
    // The stream continues after the header, adding up the count on every "frames N" line. The
    // limit is 4 * 3600 * 60 = 864000 steps: a total of exactly that passes, one more is refused.
    while (std::getline(lines, line)) {
        if (line.rfind("frames ", 0) != 0) continue;
        frames += std::strtoll(line.c_str() + 7, nullptr, 10);
        if (frames > kMaxFlightFrames)
            return "it is longer than a kept flight can be (more than " + std::to_string(kMaxFlightFrames) +
                   " steps)";
    }
    return {};
}

bool FlightStore::write(const std::string& name, const std::string& text) {
    if (!goodName(name)) {
        engine::Log::warning("A flight cannot be kept as \"" + name + "\"");
        return false;
    }
    // Forgotten before storing, so a name once found missing or unusable is examined afresh after
    // this write.
    offered_.erase(name);
    if (inMemory()) {
        memory_[name] = text;
    } else {
        const std::string path = pathOf(name);
        const std::string part = path + ".part";
        {
            // The inner block closes the stream before the rename below. The part file sits beside
            // its target, which keeps the rename within one folder.
            std::ofstream f(part, std::ios::trunc | std::ios::binary);
            f << text;
            // Buffered output may fail only when it is flushed, so the stream's state is tested
            // after this.
            f.flush();
            if (!f) {
                engine::Log::warning("The " + described(name) + " could not be kept in " + path);
                std::error_code ec;
                fs::remove(part, ec);
                return false;
            }
        }
        std::error_code ec;
        fs::rename(part, path, ec);
        if (ec) {
            engine::Log::warning("The " + described(name) + " could not be kept in " + path + ": " +
                                 ec.message());
            return false;
        }
    }
    if (onChange) onChange(name);
    return true;
}

std::optional<std::string> FlightStore::read(const std::string& name) const {
    if (!goodName(name)) return std::nullopt;
    const auto seen = offered_.find(name);
    const bool quiet = seen != offered_.end(); // said once already
    // A known bad flight is refused without touching the store. A known good one is still loaded
    // again, since only the verdict is remembered, not the text.
    if (quiet && !seen->second) return std::nullopt;
    std::string text;
    std::string where = "memory";
    if (inMemory()) {
        const auto it = memory_.find(name);
        if (it == memory_.end()) {
            offered_[name] = false;
            return std::nullopt;
        }
        text = it->second;
    } else {
        where = pathOf(name);
        std::error_code ec;
        // The size is asked first so that an oversized file is turned down without being loaded.
        // An error here, such as no such file, counts as no flight and logs nothing.
        const auto size = fs::file_size(where, ec);
        if (ec) {
            offered_[name] = false;
            return std::nullopt;
        }
        if (size > kMaxFlightBytes) {
            if (!quiet)
                engine::Log::warning("The " + described(name) + " kept in " + where +
                                     " is not offered: it is larger than a kept flight can be");
            offered_[name] = false;
            return std::nullopt;
        }
        std::ifstream f(where, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        text = s.str();
    }
    if (const std::string why = unusable(text); !why.empty()) {
        if (!quiet)
            engine::Log::warning("The " + described(name) + " kept in " + where + " is not offered: " + why);
        offered_[name] = false;
        return std::nullopt;
    }
    offered_[name] = true;
    return text;
}

bool FlightStore::offered(const std::string& name) const {
    const auto seen = offered_.find(name);
    if (seen != offered_.end()) return seen->second;
    // The first question about a name costs a full read, which leaves its verdict in offered_ for
    // the next.
    return read(name).has_value();
}

std::vector<std::string> FlightStore::list() const {
    std::vector<std::string> names;
    if (inMemory()) {
        for (const auto& [name, text] : memory_) names.push_back(name);
        return names;
    }
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string file = e.path().filename().string();
        if (file == "last-flight.vrec") {
            names.emplace_back(kLastFlight);
            continue;
        }
        const std::string stem = e.path().stem().string();
        // "best-time-3.vrec" is listed as "best-time-3", while an unfinished
        // "best-time-3.vrec.part" has the extension ".part" and is passed over.
        if (e.path().extension() == ".vrec" &&
            (stem.rfind("best-time-", 0) == 0 || stem.rfind("best-landing-", 0) == 0) && goodName(stem))
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FlightStore::remove(const std::string& name) {
    if (!goodName(name)) return;
    offered_.erase(name);
    bool gone = false;
    if (inMemory()) {
        gone = memory_.erase(name) > 0;
    } else {
        std::error_code ec;
        gone = fs::remove(pathOf(name), ec);
    }
    // Listeners hear of a removal only if something was there to remove.
    if (gone && onChange) onChange(name);
}

} // namespace app
