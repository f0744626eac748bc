#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";
// A second instance of the game may hold the write lock for a moment; waiting a little
// beats dropping a write.
constexpr int kBusyTimeoutMs = 1000;

class MemoryBackend final : public PrefsBackend {
public:
    bool hasKey(std::string_view key) override { return ints_.count(key) != 0 || texts_.count(key) != 0; }
    bool getInt(std::string_view key, int32_t& out) override {
        auto it = ints_.find(key);
        if (it == ints_.end()) return false;
        out = it->second;
        return true;
    }
    bool getString(std::string_view key, std::string& out) override {
        auto it = texts_.find(key);
        if (it == texts_.end()) return false;
        out = it->second;
        return true;
    }
    void setInt(std::string_view key, int32_t v) override {
        auto it = ints_.find(key);
        if (it != ints_.end())
            it->second = v;
        else
            ints_.emplace(std::string(key), v);
    }
    void setString(std::string_view key, std::string_view v) override {
        auto it = texts_.find(key);
        if (it != texts_.end())
            it->second.assign(v);
        else
            texts_.emplace(std::string(key), std::string(v));
    }
    void flush() override {}

private:
    std::map<std::string, int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
};

/// Binds a key (or text) without copying; the statement is reset and unbound on scope exit,
/// so the borrowed bytes are never read after the call returns.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    bool bindText(int index, std::string_view text) {
        if (text.size() > static_cast<size_t>(INT_MAX)) return false;
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        const char* p = text.data() ? text.data() : "";
        return sqlite3_bind_text(s_, index, p, static_cast<int>(text.size()), SQLITE_STATIC) == SQLITE_OK;
    }
    bool bindInt(int index, int32_t v) { return sqlite3_bind_int(s_, index, v) == SQLITE_OK; }
    int step() { return sqlite3_step(s_); }

private:
    sqlite3_stmt* s_;
};

enum class Outcome { Ok, Damaged, ReadOnly, Failed };

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

class SqliteBackend final : public PrefsBackend {
public:
    ~SqliteBackend() override { closeAll(); }

    /// Open and check the file. On anything but Ok the connection is closed again and
    /// `why` says what went wrong.
    Outcome open(const std::string& path, std::string& why) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(Outcome::Failed, why);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);

        // Reading the header happens here: a file that is not a database fails at once.
        std::string check;
        rc = singleText("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        if (check != "ok") {
            why = "integrity check failed: " + check;
            closeAll();
            return Outcome::Damaged;
        }
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            return Outcome::ReadOnly; // kept open so the caller can copy what is there
        }

        // Nothing is written before the layout is known to be ours, so a file that turns
        // out to be damaged is kept aside exactly as it was found.
        std::string names;
        rc = singleText("SELECT name FROM sqlite_master WHERE name IN ('ints', 'texts')", names);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        if (names.empty()) {
            // A new file (or one made by something else that left our names free).
            rc = sqlite3_exec(db_,
                              "BEGIN;"
                              "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
                              "WITHOUT ROWID;"
                              "CREATE TABLE texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) "
                              "WITHOUT ROWID;"
                              "COMMIT;",
                              nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        }

        // Tables of another shape (missing columns, no unique key, a view in their place)
        // fail to prepare: that is a damaged store, not one to write into.
        if (!prepare(getInt_, "SELECT value FROM ints WHERE key = ?1") ||
            !prepare(getText_, "SELECT value FROM texts WHERE key = ?1") ||
            !prepare(setInt_, "INSERT INTO ints(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value") ||
            !prepare(setText_, "INSERT INTO texts(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value") ||
            !prepare(has_,
                     "SELECT 1 FROM ints WHERE key = ?1 UNION ALL SELECT 1 FROM texts WHERE key = ?1")) {
            rc = sqlite3_extended_errcode(db_);
            bool damaged = isDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR;
            why = "unexpected layout: " + std::string(sqlite3_errmsg(db_));
            closeAll();
            return damaged ? Outcome::Damaged : Outcome::Failed;
        }

        std::string mode;
        rc = singleText("PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        wal_ = mode == "wal";
        if (!wal_)
            Log::warning("Saved progress: write-ahead log not available (journal mode " + mode +
                         "), every write is synced instead");
        // NORMAL in WAL mode keeps every commit atomic across a crash of the process; only
        // a power cut may lose the commits since the last flush().
        rc = sqlite3_exec(db_, wal_ ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        return Outcome::Ok;
    }

    /// Copy whatever the tables hold (used when the file can only be read).
    void copyInto(PrefsBackend& into) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, value FROM ints", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) into.setInt(columnText(s, 0), columnInt(s, 1));
        }
        sqlite3_finalize(s);
        s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, value FROM texts", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) into.setString(columnText(s, 0), columnText(s, 1));
        }
        sqlite3_finalize(s);
    }

    bool hasKey(std::string_view key) override {
        StatementUse u(has_);
        if (!u.bindText(1, key)) return false;
        int rc = u.step();
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) reportRead(key);
        return false;
    }

    bool getInt(std::string_view key, int32_t& out) override {
        if (auto it = ints_.find(key); it != ints_.end()) {
            if (!it->second) return false;
            out = *it->second;
            return true;
        }
        StatementUse u(getInt_);
        if (!u.bindText(1, key)) return false;
        int rc = u.step();
        if (rc == SQLITE_ROW) {
            out = columnInt(getInt_, 0);
            ints_.emplace(std::string(key), out);
            return true;
        }
        if (rc == SQLITE_DONE)
            ints_.emplace(std::string(key), std::nullopt);
        else
            reportRead(key); // not kept: the next read asks the file again
        return false;
    }

    bool getString(std::string_view key, std::string& out) override {
        return readValue(getText_, key, out, columnText);
    }

    void setInt(std::string_view key, int32_t v) override {
        // A failed write leaves the file's value, so the next read asks the file.
        auto keep = [&](bool written) {
            auto it = ints_.find(key);
            if (!written) {
                if (it != ints_.end()) ints_.erase(it);
            } else if (it != ints_.end()) {
                it->second = v;
            } else {
                ints_.emplace(std::string(key), v);
            }
        };
        StatementUse u(setInt_);
        if (!u.bindText(1, key) || !u.bindInt(2, v)) {
            keep(false);
            return reportWrite(key, "key too long");
        }
        keep(finishWrite(key, u.step()));
    }

    void setString(std::string_view key, std::string_view v) override {
        StatementUse u(setText_);
        if (!u.bindText(1, key) || !u.bindText(2, v)) return reportWrite(key, "value too long");
        finishWrite(key, u.step());
    }

    void flush() override {
        if (!wal_) return; // every commit was synced already
        // A complete checkpoint syncs the log and then the database file.
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        if (rc != SQLITE_OK)
            Log::warning("Saved progress: flush failed: " + std::string(sqlite3_errmsg(db_)));
    }

private:
    /// One keyed lookup: false (and `out` untouched) when the key is missing or the read fails.
    template <class T, class Column>
    bool readValue(sqlite3_stmt* st, std::string_view key, T& out, Column column) {
        StatementUse u(st);
        if (!u.bindText(1, key)) return false;
        int rc = u.step();
        if (rc == SQLITE_ROW) {
            out = column(st, 0);
            return true;
        }
        if (rc != SQLITE_DONE) reportRead(key);
        return false;
    }

    Outcome fail(Outcome o, std::string& why) {
        why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        closeAll();
        return o;
    }

    void closeAll() {
        ints_.clear();
        for (sqlite3_stmt** s : {&getInt_, &getText_, &setInt_, &setText_, &has_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    bool prepare(sqlite3_stmt*& s, const char* sql) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK;
    }

    /// Run a statement that answers with text rows; the rows are joined with "; ".
    int singleText(const char* sql, std::string& out) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        if (rc != SQLITE_OK) return rc;
        out.clear();
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (!out.empty()) out += "; ";
            out += columnText(s, 0);
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    static std::string columnText(sqlite3_stmt* s, int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
    }

    // A value edited outside the game may not fit 32 bits: keep it in range instead of
    // letting it wrap.
    static int32_t columnInt(sqlite3_stmt* s, int col) {
        sqlite3_int64 v = sqlite3_column_int64(s, col);
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(v);
    }

    bool finishWrite(std::string_view key, int rc) {
        if (rc == SQLITE_DONE) {
            writeFailing_ = false;
            return true;
        }
        reportWrite(key, sqlite3_errmsg(db_));
        return false;
    }

    // One line per run of failures, so a full disk does not flood the log every frame.
    void reportWrite(std::string_view key, std::string_view what) {
        if (writeFailing_) return;
        writeFailing_ = true;
        Log::error("Saved progress: could not write \"" + std::string(key) + "\": " + std::string(what));
    }
    void reportRead(std::string_view key) {
        if (readFailing_) return;
        readFailing_ = true;
        Log::error("Saved progress: could not read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    }

    // Behaviours read some integers every frame; a statement step costs microseconds and a
    // heap allocation inside SQLite, so each integer is read from the file once and kept
    // (a missing one as missing). Every write still goes to the file at once.
    std::map<std::string, std::optional<int32_t>, std::less<>> ints_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* getInt_ = nullptr;
    sqlite3_stmt* getText_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    bool wal_ = false;
    bool writeFailing_ = false;
    bool readFailing_ = false;
};

/// "<path>.damaged-<unix time>", with a counter when that name is taken already.
std::string damagedName(const std::string& path) {
    std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n);
    return name;
}

/// Move the damaged file and its log aside; the shared-memory index is rebuilt from them.
bool moveAside(const std::string& path, std::string& to, std::string& why) {
    to = damagedName(path);
    std::error_code ec;
    fs::rename(path, to, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // A stale write-ahead log left beside a fresh file would be replayed into it.
    for (const char* side : {"-wal", "-journal"}) {
        fs::rename(path + side, to + side, ec);
        if (ec && fs::exists(path + side)) fs::remove(path + side, ec);
    }
    fs::remove(path + "-shm", ec);
    return true;
}

} // namespace

PrefsBackend& Prefs::backend() {
    if (!backend_) openMemory();
    return *backend_;
}

bool Prefs::hasKey(std::string_view key) {
    return backend().hasKey(key);
}

int32_t Prefs::getInt(std::string_view key, int32_t missing) {
    int32_t v = missing;
    return backend().getInt(key, v) ? v : missing;
}

void Prefs::setInt(std::string_view key, int32_t v) {
    backend().setInt(key, v);
}

std::string Prefs::getString(std::string_view key, std::string_view missing) {
    std::string v;
    if (backend().getString(key, v)) return v;
    return std::string(missing);
}

void Prefs::setString(std::string_view key, std::string_view v) {
    backend().setString(key, v);
}

void Prefs::flush() {
    backend().flush();
}

void Prefs::openMemory() {
    close();
    backend_ = std::make_unique<MemoryBackend>();
    path_ = kMemoryPath;
}

void Prefs::close() {
    if (backend_) backend_->flush();
    backend_.reset();
    path_.clear();
}

bool Prefs::open(const std::string& path) {
    close();
    if (path == kMemoryPath) {
        openMemory();
        return true;
    }

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec); // a failure shows up in the open below

    std::string why;
    auto db = std::make_unique<SqliteBackend>();
    Outcome o = db->open(path, why);

    if (o == Outcome::Damaged) {
        std::string aside, moveWhy;
        if (moveAside(path, aside, moveWhy)) {
            std::string freshWhy;
            o = db->open(path, freshWhy);
            if (o == Outcome::Ok)
                Log::warning("Saved progress at " + path + " was damaged (" + why + "); kept it as " + aside +
                             " and started a fresh store");
            else
                why += "; kept it as " + aside + ", but a fresh store failed too: " + freshWhy;
        } else {
            why += "; could not move it aside: " + moveWhy;
        }
    }

    switch (o) {
    case Outcome::Ok:
        backend_ = std::move(db);
        path_ = path;
        return true;
    case Outcome::ReadOnly: {
        auto mem = std::make_unique<MemoryBackend>();
        db->copyInto(*mem);
        db.reset();
        backend_ = std::move(mem);
        path_ = kMemoryPath;
        Log::warning("Saved progress at " + path +
                     " is read-only: progress is read from it but changes are " + "kept in memory only");
        return false;
    }
    case Outcome::Damaged:
    case Outcome::Failed:
        break;
    }
    db.reset();
    backend_ = std::make_unique<MemoryBackend>();
    path_ = kMemoryPath;
    Log::error("Saved progress at " + path + " could not be opened (" + why +
               "); progress is kept in memory only for this run");
    return false;
}

std::string Prefs::defaultPath() {
    // Relative XDG paths are to be ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = home && home[0] ? home : "";
        if (h.empty()) {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buf[4096];
            if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
                h = found->pw_dir;
        }
        base = (h.empty() ? std::string(".") : h) + "/.local/share";
    }
    return base + "/vantorel/progress.db";
}

const std::string& Prefs::path() {
    return path_;
}

} // namespace engine
