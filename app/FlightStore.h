// The flights a player's game keeps, in one place whatever the platform: the last mission
// flight, and per mission the flight that set its best time and the one that set its best
// landing. Each is a replay's text (a recording closed on its digest), kept under a name:
//
//   "last"             the last mission flight          file last-flight.vrec
//   "best-time-N"      the flight of mission N's best time     best-time-N.vrec
//   "best-landing-N"   the flight of mission N's best landing  best-landing-N.vrec
//
// Where they are kept:
//   - the window build: files beside the save file (folderFor(prefsPath));
//   - the browser build: files in the page's flights folder (engine/web/page/flights.js),
//     which the page keeps in IndexedDB, in a database of its own: a flight never goes into
//     the save's localStorage copy, and one the browser will not store (its quota used up)
//     is dropped with a log line without holding up the save;
//   - a store kept in memory (--prefs :memory:): in memory, for this process only.
//
// Reading one:
//   FlightStore* store = FlightStore::current();   // the running game's, null headless
//   if (store)
//       if (auto text = store->read(bestFlightName("time", mission)))
//           ... *text is a whole recording of our format, at most kMaxFlightBytes ...
// A kept flight that is damaged, cut short, of another version or longer than a kept flight
// can be is never handed out (read() says why in the log, once): nothing offers it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The name of the last mission flight.
inline constexpr const char* kLastFlight = "last";
/// The name of the flight that set mission `mission`'s best (`what`: "time" or "landing").
std::string bestFlightName(const char* what, int mission);

/// The digest a recording closes with ("" when it has none).
std::string closingDigest(const std::string& text);

class FlightStore {
public:
    /// Largest flight kept: about an hour of busy flying, and at most four hours of steps
    /// however little happens in them (a longer one is not kept, nor offered from a file).
    static constexpr size_t kMaxFlightBytes = 8u << 20;
    static constexpr long long kMaxFlightFrames = 4ll * 3600 * 60;

    /// Flights as files in `folder`; "" keeps them in memory.
    explicit FlightStore(std::string folder = {});

    /// The folder the window build keeps flights in for the save file at `prefsPath`: the
    /// save's own folder; "" (memory) for ":memory:".
    static std::string folderFor(const std::string& prefsPath);
    /// The file a flight of that name is kept in, in `folder`.
    static std::string fileIn(const std::string& folder, const std::string& name);

    bool inMemory() const { return folder_.empty(); }
    const std::string& folder() const { return folder_; }
    /// The file `name` is kept in ("" in memory).
    std::string pathOf(const std::string& name) const;

    /// Keeps `text` as `name`, replacing what was kept under it. A file is written whole
    /// and then put in place, so a kill leaves the old flight or the new one. False, with a
    /// log line, when it could not be kept.
    bool write(const std::string& name, const std::string& text);
    /// The flight kept as `name`, when it can be offered; nullopt when there is none or it
    /// cannot be (damaged, cut short, another version's, too long: logged once).
    std::optional<std::string> read(const std::string& name) const;
    /// Whether read(name) gives a flight; remembered until the flight changes, so cheap
    /// enough for a menu to ask as it is built.
    bool offered(const std::string& name) const;
    /// The names of every flight kept, usable or not, sorted.
    std::vector<std::string> list() const;
    /// Forgets `name` (nothing when there is none).
    void remove(const std::string& name);

    /// Why a flight's text cannot be offered ("" when it can): another build's or format's,
    /// cut short, longer than a kept flight can be.
    static std::string unusable(const std::string& text);

    /// Told the name after each write or remove (the browser's page stores the file then).
    std::function<void(const std::string& name)> onChange;

    /// The store of the game that runs live (set by its session for its lifetime; null
    /// headless and for scripts).
    static FlightStore* current() { return current_; }
    static void setCurrent(FlightStore* s) { current_ = s; }

private:
    std::string folder_;
    std::map<std::string, std::string> memory_;
    mutable std::map<std::string, bool> offered_; ///< what read() found, until a change
    static inline FlightStore* current_ = nullptr;
};

} // namespace app
