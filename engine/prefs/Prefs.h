// The saved-progress store: 32-bit integers and texts under case-sensitive keys.
//
// Reading a missing integer gives 0, a missing text "". An integer and a text may live
// under the same name: they are separate values (has-key is true when either exists).
// Every write is visible at once and committed at once; flush() makes it durable. Values
// are stored as given: nothing is validated on read.
//
// The back end is chosen at start-up: open(path) for the SQLite file, openMemory() for
// none. A damaged file is moved aside (its name gets ".damaged-<time>"), reported in one
// log line, and play goes on with a fresh store.
//
// The whole store is tiny, so it is read once and kept in memory: reads never touch the
// disk and play goes on from memory when the file cannot take a write (read-only, full
// disk, locked by another program, a second copy of the game). Such writes stay pending
// and are retried at a gentle rate from poll(); notice() is then the short text the
// player sees, until the file is written again. A write of the value already held is
// not sent again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Why progress cannot be saved right now.
enum class PrefsProblem {
    None,
    ReadOnlyFile,
    ReadOnlyFolder,
    ReadOnlyLog,
    DiskFull,
    Locked,
    OtherCopy,
    Damaged,
    Unavailable
};

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    virtual PrefsProblem problem() const { return PrefsProblem::None; }
    /// Try pending writes again; `now` false: only when the retry pause has passed.
    virtual void retry(bool /*now*/) {}
    virtual bool pending() const { return false; }
    virtual const std::string& notice() {
        static const std::string none;
        return none;
    }
    /// Keep a last good copy of the store (at moments no frame waits for).
    virtual void backup() {}
    /// The other copy of the game that holds the store has let go of it.
    virtual bool otherCopyGone() { return false; }
    virtual bool hasKey(std::string_view key) = 0;
    virtual bool getInt(std::string_view key, int32_t& out) = 0;
    virtual bool getString(std::string_view key, std::string& out) = 0;
    virtual void setInt(std::string_view key, int32_t v) = 0;
    virtual void setString(std::string_view key, std::string_view v) = 0;
    virtual void flush() = 0;
    /// Every saved value in key order: `i` set for an integer, `t` for a text.
    virtual void
    each(const std::function<void(const std::string& key, const int32_t* i, const std::string* t)>&) {}
};

class Prefs {
public:
    static bool hasKey(std::string_view key);
    static int32_t getInt(std::string_view key, int32_t missing = 0);
    static void setInt(std::string_view key, int32_t v);
    static std::string getString(std::string_view key, std::string_view missing = "");
    static void setString(std::string_view key, std::string_view v);
    static void flush();
    /// Every saved value in key order (recordings and state digests read the whole store).
    static void
    each(const std::function<void(const std::string& key, const int32_t* i, const std::string* t)>& fn);

    /// Open (or create) the SQLite store at `path`; ":memory:" keeps everything in memory.
    /// Returns false when the file could not be opened for writing: then memory is used,
    /// holding a copy of what a read-only file had.
    static bool open(const std::string& path);
    static void openMemory();
    /// True while no file is behind the store (openMemory(), ":memory:", or never opened).
    static bool inMemory() { return openedPath_.empty(); }

    /// Once a frame: retries pending writes, at most every kRetrySeconds, never blocking
    /// for more than a few milliseconds.
    static void poll();
    /// Retry pending writes at once (tests; the scene loads).
    static void retryNow();
    static PrefsProblem problem();
    /// Where the file itself is kept by someone else (the browser's IndexedDB behind the
    /// save folder): that keeper refusing what the file holds is the same problem for the
    /// player, with its notice, until it takes it (None).
    static void setKeeperProblem(PrefsProblem p) { keeper_ = p; }
    /// "" while saving works, else "Progress can't be saved: <why>"; for a few seconds
    /// after a damaged file was found, what was done about it.
    static const std::string& notice();
    /// Tell the player about the saved progress for a few seconds (a damaged value the
    /// game dropped); what the store itself has to say comes first.
    static void inform(std::string_view text);
    /// Are there changes that did not reach the file yet?
    static bool pending();
    /// A scene was loaded: a moment no frame waits for, so pending writes are retried,
    /// the log is folded into the file and a last good copy is kept (beside the file, with
    /// ".backup"). A damaged file is restored from that copy when it is opened.
    static void sceneLoaded();
    /// Between two scenes, where nothing holds a value read from the store: when the other
    /// copy of the game that kept this one from writing has gone (in a browser, the other tab
    /// of the game closed), the store is read again as it left it and written from then on.
    /// What this copy changed meanwhile was never saved, as its notice said. A second copy on
    /// the desktop stays a reader until it is started again.
    static void betweenScenes();
    static constexpr double kRetrySeconds = 2.0;
    static void close();
    /// The default location: $XDG_DATA_HOME/vantorel/progress.db or ~/.local/share/vantorel/progress.db.
    static std::string defaultPath();
    static const std::string& path();

private:
    static PrefsBackend& backend();
    static inline std::unique_ptr<PrefsBackend> backend_;
    static inline std::string path_;
    static inline std::string openedPath_;
    static inline PrefsProblem keeper_ = PrefsProblem::None;
};

} // namespace engine
