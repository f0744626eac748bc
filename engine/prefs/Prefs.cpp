#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Tabs of the page share one save folder, where a file lock means nothing: the page lets
// one tab write (save.js, with a lock of the browser's); the others read. Without a page to
// ask (the Node build), this one writes.
// clang-format off
EM_JS(int, vantorelStoreOwner, (), {
    return typeof Module !== 'undefined' && Module.vantorelSave && Module.vantorelSave.owner
        ? (Module.vantorelSave.owner() ? 1 : 0) : 1;
});
// clang-format on
#endif

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";

// The values a store keeps in memory: all of them for the in-memory store, and the file
// store's copy that every read is served from.
using IntMap = std::map<std::string, int32_t, std::less<>>;
using TextMap = std::map<std::string, std::string, std::less<>>;

template <class Map, class Value> bool readKept(const Map& m, std::string_view key, Value& out) {
    auto it = m.find(key);
    if (it == m.end()) return false;
    out = it->second;
    return true;
}
/// Keeps `v` under `key`; false when that value was kept there already.
template <class Map, class Value> bool keep(Map& m, std::string_view key, const Value& v) {
    auto it = m.find(key);
    if (it == m.end()) {
        m.emplace(std::string(key), v);
        return true;
    }
    if (it->second == v) return false;
    it->second = v;
    return true;
}
using EachFn = std::function<void(const std::string&, const int32_t*, const std::string*)>;
void eachKept(const IntMap& ints, const TextMap& texts, const EachFn& fn) {
    for (const auto& [k, v] : ints) fn(k, &v, nullptr);
    for (const auto& [k, v] : texts) fn(k, nullptr, &v);
}

class MemoryBackend final : public PrefsBackend {
public:
    bool hasKey(std::string_view key) override { return ints_.count(key) != 0 || texts_.count(key) != 0; }
    bool getInt(std::string_view key, int32_t& out) override { return readKept(ints_, key, out); }
    bool getString(std::string_view key, std::string& out) override { return readKept(texts_, key, out); }
    void setInt(std::string_view key, int32_t v) override { keep(ints_, key, v); }
    void setString(std::string_view key, std::string_view v) override { keep(texts_, key, v); }
    void each(const EachFn& fn) override { eachKept(ints_, texts_, fn); }
    void flush() override {}

private:
    IntMap ints_;
    TextMap texts_;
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
    bool bindInt64(int index, int64_t v) { return sqlite3_bind_int64(s_, index, v) == SQLITE_OK; }
    int step() { return sqlite3_step(s_); }

private:
    sqlite3_stmt* s_;
};

// Each record carries a sum of its key and value, so a bit flipped on the disk inside a
// record is found instead of read as a value. An earlier build writing the file would leave
// a stale sum behind: the triggers clear the sum of any value changed without one, making
// the record a legacy (unchecked) one rather than a damaged one.
const char* const kSumTriggers =
    "CREATE TRIGGER IF NOT EXISTS ints_unsummed AFTER UPDATE OF value ON ints WHEN NEW.sum IS OLD.sum "
    "BEGIN UPDATE ints SET sum = NULL WHERE key = NEW.key; END;"
    "CREATE TRIGGER IF NOT EXISTS texts_unsummed AFTER UPDATE OF value ON texts WHEN NEW.sum IS OLD.sum "
    "BEGIN UPDATE texts SET sum = NULL WHERE key = NEW.key; END;";

/// 64-bit FNV-1a over a type tag, the key, a separator and the value's bytes.
int64_t sumBytes(uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<int64_t>(h);
}
int64_t recordSum(std::string_view key, int64_t value) {
    uint64_t h = static_cast<uint64_t>(sumBytes(14695981039346656037ull, "i"));
    h = static_cast<uint64_t>(sumBytes(h, key));
    h = static_cast<uint64_t>(sumBytes(h, std::string_view("\0", 1)));
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return sumBytes(h, std::string_view(digits, static_cast<size_t>(end - digits)));
}
int64_t recordSum(std::string_view key, std::string_view value) {
    uint64_t h = static_cast<uint64_t>(sumBytes(14695981039346656037ull, "t"));
    h = static_cast<uint64_t>(sumBytes(h, key));
    h = static_cast<uint64_t>(sumBytes(h, std::string_view("\0", 1)));
    return sumBytes(h, value);
}

enum class Outcome { Ok, Damaged, ReadOnly, Failed };

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

PrefsProblem problemOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        return PrefsProblem::ReadOnlyFile;
    case SQLITE_FULL:
        return PrefsProblem::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return PrefsProblem::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return PrefsProblem::Damaged;
    default:
        return PrefsProblem::Unavailable;
    }
}

using KeySet = std::set<std::string, std::less<>>;

/// One connection to the file, with its prepared statements.
#ifdef __EMSCRIPTEN__
// The browser's save folder goes to IndexedDB file by file, whole, after every commit: the
// store's one small file costs far less there than a log that grows between scene loads
// and the index beside it. Commits stay atomic (a rollback journal); syncing is free.
constexpr bool kWantLog = false;
#else
constexpr bool kWantLog = true;
#endif

class SqliteFile {
public:
    ~SqliteFile() { close(); }

    /// Open and check the file. On anything but Ok (and ReadOnly, which stays open so what
    /// is there can be read) the connection is closed again and `why` says what went wrong.
    Outcome open(const std::string& path, std::string& why,
                 int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        close();
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return fail(Outcome::Failed, why);
        sqlite3_extended_result_codes(db_, 1);
        // Another program holding the file is waited for a moment only, also at the start
        // and at a retry: the frame goes on, and the store says who holds it.
        sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);

        // Reading the header happens here: a file that is not a database fails at once.
        std::string check;
        rc = singleText("PRAGMA quick_check", check);
        // A plain error on this statement comes from what the file says about itself (an
        // unknown schema format, say): the file is not a store we can read, so damaged.
        if (rc != SQLITE_OK)
            return fail(isDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR ? Outcome::Damaged : Outcome::Failed,
                        why);
        if (check != "ok") {
            why = "integrity check failed: " + check;
            close();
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
            rc = sqlite3_exec(
                db_,
                (std::string("BEGIN;"
                             "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                             "NULL, sum INTEGER) WITHOUT ROWID;"
                             "CREATE TABLE texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT "
                             "NULL, sum INTEGER) WITHOUT ROWID;") +
                 kSumTriggers + "COMMIT;")
                    .c_str(),
                nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        }

        // Tables of another shape (missing columns, no unique key, a view in their place)
        // fail to prepare: that is a damaged store, not one to write into.
        if (!prepare(setInt_, "INSERT INTO ints(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value") ||
            !prepare(setText_, "INSERT INTO texts(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value") ||
            !prepare(allInts_, "SELECT key, value FROM ints") ||
            !prepare(allTexts_, "SELECT key, value FROM texts")) {
            rc = sqlite3_extended_errcode(db_);
            bool damaged = isDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR;
            why = "unexpected layout: " + std::string(sqlite3_errmsg(db_));
            close();
            return damaged ? Outcome::Damaged : Outcome::Failed;
        }
        finalizeAll();

        // Files of earlier builds have no record sums: they get the column in place, and
        // their rows (sum NULL) stay valid as they are.
        if (!hasSums()) {
            rc = sqlite3_exec(db_,
                              (std::string("BEGIN;"
                                           "ALTER TABLE ints ADD COLUMN sum INTEGER;"
                                           "ALTER TABLE texts ADD COLUMN sum INTEGER;") +
                               kSumTriggers + "COMMIT;")
                                  .c_str(),
                              nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
            }
        }
        if (!prepare(setInt_, "INSERT INTO ints(key, value, sum) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value, sum = excluded.sum") ||
            !prepare(setText_, "INSERT INTO texts(key, value, sum) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value, sum = excluded.sum")) {
            why = "unexpected layout: " + std::string(sqlite3_errmsg(db_));
            close();
            return Outcome::Damaged;
        }

        std::string mode;
        rc = singleText(kWantLog ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", mode);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        wal_ = mode == "wal";
        if (!wal_ && kWantLog)
            Log::warning("Saved progress: write-ahead log not available (journal mode " + mode +
                         "), every write is synced instead");
        // NORMAL in WAL mode keeps every commit atomic across a crash of the process; only
        // a power cut may lose the commits since the last flush().
        rc = sqlite3_exec(db_, wal_ ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed, why);
        // No checkpoint inside a commit: SQLite's automatic one makes every thousandth
        // write wait for the log to be copied and synced. The hook counts the log instead,
        // and the store has it folded in where no frame waits (see FileStore).
        if (wal_) sqlite3_wal_hook(db_, &SqliteFile::countLog, this);
        // A write on the frame path gives up after a moment and stays pending instead of
        // holding the frame while another program has the file locked.
        sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
        return Outcome::Ok;
    }

    bool isOpen() const { return db_ != nullptr; }
    /// Why the last open() failed, as SQLite said it.
    int failedCode() const { return failedCode_; }
    const char* error() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

    void close() {
        finalizeAll();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3* handle() const { return db_; }
    /// Records the last loadAll() found without a sum (written by an earlier build).
    int unsummed() const { return unsummed_; }
    /// Give those records their sums, so that from now on a flipped bit in them is found
    /// too; their values were taken as they are.
    void sealLegacy(const IntMap& ints, const TextMap& texts) {
        if (unsummed_ == 0 || exec("BEGIN IMMEDIATE") != SQLITE_OK) return;
        bool ok = true;
        for (auto& [k, v] : ints) ok = ok && writeInt(k, v) == SQLITE_DONE;
        for (auto& [k, v] : texts) ok = ok && writeText(k, v) == SQLITE_DONE;
        exec(ok ? "COMMIT" : "ROLLBACK");
        if (ok) unsummed_ = 0;
    }
    /// Frames in the write-ahead log after the last commit.
    int logFrames() const { return logFrames_; }

    enum class Load { Ok, Failed, Damaged };

    /// Everything the tables hold. A record whose sum does not match its key and value
    /// is damage (a flipped bit is not a value); a record without a sum is an older
    /// build's and taken as it is.
    Load loadAll(IntMap& ints, TextMap& texts, std::string& why) {
        Load result = Load::Ok;
        unsummed_ = 0;
        const bool sums = hasSums();
        for (int table = 0; table < 2 && result == Load::Ok; ++table) {
            const bool isInt = table == 0;
            const char* sql =
                isInt ? (sums ? "SELECT key, value, sum FROM ints" : "SELECT key, value, NULL FROM ints")
                      : (sums ? "SELECT key, value, sum FROM texts" : "SELECT key, value, NULL FROM texts");
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
                why = sqlite3_errmsg(db_);
                result = isDamageCode(sqlite3_extended_errcode(db_)) ? Load::Damaged : Load::Failed;
                break;
            }
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                std::string key = columnText(s, 0);
                const bool summed = sqlite3_column_type(s, 2) != SQLITE_NULL;
                if (!summed) ++unsummed_;
                const int64_t sum = sqlite3_column_int64(s, 2);
                if (isInt) {
                    const int64_t raw = sqlite3_column_int64(s, 1);
                    if (summed && sum != recordSum(key, raw)) {
                        why = "the saved integer \"" + key + "\" does not match its sum";
                        result = Load::Damaged;
                        break;
                    }
                    ints[std::move(key)] = columnInt(s, 1);
                } else {
                    std::string value = columnText(s, 1);
                    if (summed && sum != recordSum(key, value)) {
                        why = "the saved text \"" + key + "\" does not match its sum";
                        result = Load::Damaged;
                        break;
                    }
                    texts[std::move(key)] = std::move(value);
                }
            }
            if (result == Load::Ok && rc != SQLITE_DONE) {
                why = sqlite3_errmsg(db_);
                result = isDamageCode(rc) ? Load::Damaged : Load::Failed;
            }
            sqlite3_finalize(s);
        }
        return result;
    }

    /// SQLITE_DONE when written.
    int writeInt(std::string_view key, int32_t v) {
        StatementUse u(setInt_);
        if (!u.bindText(1, key) || !u.bindInt(2, v) || !u.bindInt64(3, recordSum(key, v)))
            return SQLITE_TOOBIG;
        return u.step();
    }
    int writeText(std::string_view key, std::string_view v) {
        StatementUse u(setText_);
        if (!u.bindText(1, key) || !u.bindText(2, v) || !u.bindInt64(3, recordSum(key, v)))
            return SQLITE_TOOBIG;
        return u.step();
    }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    int extendedError() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN; }

    void checkpoint() {
        if (!db_ || !wal_) return; // every commit was synced already
        // A complete checkpoint syncs the log and then the database file.
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        if (rc != SQLITE_OK)
            Log::warning("Saved progress: flush failed: " + std::string(sqlite3_errmsg(db_)));
    }

private:
    // No frame waits for another program longer than this, at any moment.
    static constexpr int kFrameBusyTimeoutMs = 2;

    Outcome fail(Outcome o, std::string& why) {
        why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        failedCode_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        close();
        return o;
    }

    static int countLog(void* self, sqlite3*, const char*, int frames) {
        static_cast<SqliteFile*>(self)->logFrames_ = frames;
        return SQLITE_OK;
    }

    void finalizeAll() {
        for (sqlite3_stmt** s : {&setInt_, &setText_, &allInts_, &allTexts_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
    }

    bool hasSums() {
        sqlite3_stmt* s = nullptr;
        bool ok = sqlite3_prepare_v2(db_, "SELECT a.sum, b.sum FROM ints a, texts b LIMIT 0", -1, &s,
                                     nullptr) == SQLITE_OK;
        sqlite3_finalize(s);
        return ok;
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

    sqlite3* db_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* allInts_ = nullptr;
    sqlite3_stmt* allTexts_ = nullptr;
    bool wal_ = false;
    int failedCode_ = SQLITE_OK;
    int logFrames_ = 0;
    int unsummed_ = 0;
};

/// "<path>.damaged-<unix time>", with a counter when that name is taken already.
std::string damagedName(const std::string& path) {
    std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n);
    return name;
}

/// The write-ahead log as SQLite reads it: frames of this log (the salts of its header)
/// whose checksums chain on from the header, up to the first frame that is not one; that
/// frame and all after it are dropped without a word. What is dropped is fine when it is a
/// write cut short (a kill or a power cut in the middle of a commit) or frames left over
/// from before the log restarted (an earlier log's salts, and a checksum that does not
/// follow this log's). It is damage when it holds a commit of this log: a later frame with
/// this log's salts that ends a commit, or the stopping frame itself ending a commit while
/// it is this log's whole frame with one thing wrong (a salt, or a single bit under its
/// checksum).
class WalCheck {
public:
    explicit WalCheck(std::vector<unsigned char> bytes) : b_(std::move(bytes)) {}

    bool sound(std::string& why) {
        if (b_.size() <= 32) return true; // no log, or nothing in it
        const uint32_t magic = be32(0);
        if (magic != 0x377f0682u && magic != 0x377f0683u) return damaged(why, "header is damaged");
        bigEndian_ = magic & 1;
        uint32_t s0 = 0, s1 = 0;
        sum(0, 24, s0, s1);
        if (s0 != be32(24) || s1 != be32(28)) return damaged(why, "header is damaged");
        page_ = be32(8);
        if (page_ < 512 || page_ > 65536 || (page_ & (page_ - 1)) != 0)
            return damaged(why, "header is damaged");
        salt1_ = be32(16);
        salt2_ = be32(20);
        const size_t frame = 24 + size_t(page_);
        size_t at = 32;
        for (; at + frame <= b_.size(); at += frame) {
            uint32_t c0 = s0, c1 = s1;
            frameSum(at, c0, c1);
            if (!ours(at) || c0 != be32(at + 16) || c1 != be32(at + 20)) break;
            s0 = c0, s1 = c1;
        }
        if (at + frame > b_.size()) return true; // every whole frame is taken
        for (size_t later = at + frame; later + frame <= b_.size(); later += frame)
            if (ours(later) && be32(later + 4) != 0)
                return damaged(why, "has a damaged frame that hides later commits");
        // The frame SQLite stops at, read as the next one of this log.
        uint32_t c0 = s0, c1 = s1;
        frameSum(at, c0, c1);
        if (c0 == be32(at + 16) && c1 == be32(at + 20))
            // Its bytes follow this log's exactly: only a salt is wrong.
            return be32(at + 4) == 0 || damaged(why, "has a damaged frame header that hides the last commit");
        if (ours(at) && commitAfterOneBit(at, c0, c1))
            return damaged(why, "has a damaged frame that hides the last commit");
        return true;
    }

private:
    uint32_t be32(size_t at) const {
        return (uint32_t(b_[at]) << 24) | (uint32_t(b_[at + 1]) << 16) | (uint32_t(b_[at + 2]) << 8) |
               uint32_t(b_[at + 3]);
    }
    /// A word as the checksum reads it (in the byte order the magic names).
    uint32_t word(size_t at) const {
        return bigEndian_ ? be32(at)
                          : (uint32_t(b_[at + 3]) << 24) | (uint32_t(b_[at + 2]) << 16) |
                                (uint32_t(b_[at + 1]) << 8) | uint32_t(b_[at]);
    }
    void sum(size_t from, size_t n, uint32_t& s0, uint32_t& s1) const {
        for (size_t i = from; i + 8 <= from + n; i += 8) {
            s0 += word(i) + s1;
            s1 += word(i + 4) + s0;
        }
    }
    /// A frame's checksum covers its page number, its commit size and its page.
    void frameSum(size_t at, uint32_t& s0, uint32_t& s1) const {
        sum(at, 8, s0, s1);
        sum(at + 24, page_, s0, s1);
    }
    bool ours(size_t at) const { return be32(at + 8) == salt1_ && be32(at + 12) == salt2_; }
    bool damaged(std::string& why, const char* what) const {
        why = std::string("the write-ahead log ") + what;
        return false;
    }

    /// Would the frame at `at` (its checksum computed as c0, c1 from the frames before it)
    /// be whole with one bit of it back as it was, and then end a commit? The checksum is a
    /// sum: a word changed by d changes the result by d times that word's weight.
    bool commitAfterOneBit(size_t at, uint32_t c0, uint32_t c1) const {
        const uint32_t want0 = be32(at + 16), want1 = be32(at + 20);
        const bool commit = be32(at + 4) != 0;
        // A bit of the stored checksum itself.
        const uint32_t x0 = want0 ^ c0, x1 = want1 ^ c1;
        if ((x1 == 0 && x0 != 0 && (x0 & (x0 - 1)) == 0) || (x0 == 0 && x1 != 0 && (x1 & (x1 - 1)) == 0))
            return commit;
        const uint32_t d0 = want0 - c0, d1 = want1 - c1;
        // Walk the word pairs from the last: the weights of its first and second word are
        // (1, 1) and (0, 1); each pair before passes them on through s0 += s1, s1 += s0.
        const size_t pairs = (8 + size_t(page_)) / 8;
        uint32_t ax = 1, bx = 1, ay = 0, by = 1;
        for (size_t k = pairs; k-- > 0;) {
            const size_t first = k == 0 ? at : at + 24 + (k - 1) * 8;
            for (int half = 0; half < 2; ++half) {
                const uint32_t w = word(first + 4 * size_t(half));
                const uint32_t a = half ? ay : ax, b = half ? by : bx;
                for (int bit = 0; bit < 32; ++bit) {
                    const uint32_t e = (w >> bit & 1) ? 0u - (1u << bit) : (1u << bit);
                    if (a * e != d0 || b * e != d1) continue;
                    if (k != 0 || half == 0) return commit;
                    // The commit size itself was the flipped word.
                    const uint32_t fixed = w ^ (1u << bit);
                    const uint32_t asStored = bigEndian_ ? fixed
                                                         : (fixed >> 24) | ((fixed >> 8) & 0xff00u) |
                                                               ((fixed << 8) & 0xff0000u) | (fixed << 24);
                    return asStored != 0;
                }
            }
            // Weights one pair earlier: (a, b) -> (a + b, a + 2b).
            const uint32_t nx = ax + bx, ny = ay + by;
            bx = ax + 2 * bx;
            ax = nx;
            by = ay + 2 * by;
            ay = ny;
        }
        return false;
    }

    std::vector<unsigned char> b_;
    bool bigEndian_ = false;
    uint32_t page_ = 0, salt1_ = 0, salt2_ = 0;
};

/// The one field of the file's header that SQLite takes as "open read-only" rather than as
/// damage: a write version it does not know. Our store writes 1 or 2 there; anything else is
/// a damaged header, and read-only for ever unless it is treated as such.
bool headerIsSound(const std::string& path, std::string& why) {
    std::ifstream f(path, std::ios::binary);
    char h[100];
    if (!f.read(h, sizeof h) || std::string_view(h, 16) != std::string_view("SQLite format 3\0", 16))
        return true;
    const auto writeVersion = static_cast<unsigned char>(h[18]);
    if (writeVersion <= 2) return true;
    why = "the file's header is damaged (write version " + std::to_string(writeVersion) + ")";
    return false;
}

bool walIsSound(const std::string& walPath, std::string& why) {
    std::error_code ec;
    const auto size = fs::file_size(walPath, ec);
    if (ec || size <= 32) return true;
    std::ifstream f(walPath, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return true;
    return WalCheck(std::move(bytes)).sound(why);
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

const char* problemText(PrefsProblem p) {
    switch (p) {
    case PrefsProblem::None:
        return "";
    case PrefsProblem::ReadOnlyFile:
        return "the save file is read-only";
    case PrefsProblem::ReadOnlyFolder:
        return "the save folder is read-only";
    case PrefsProblem::ReadOnlyLog:
        return "the save's log file is read-only";
    case PrefsProblem::DiskFull:
        return "the disk is full";
    case PrefsProblem::Locked:
        return "another program is holding the save file";
    case PrefsProblem::OtherCopy:
        return "another copy of the game is running";
    case PrefsProblem::Damaged:
        return "the save file is damaged";
    case PrefsProblem::Unavailable:
        return "the save file can't be opened";
    }
    return "";
}

/// SQLite reports some writes on a full disk as plain I/O errors (making the log's index,
/// growing the log): the free space tells them apart.
bool diskNearlyFull(const std::string& folder) {
    struct statvfs v {};
    if (::statvfs(folder.c_str(), &v) != 0) return false;
    return static_cast<unsigned long long>(v.f_bavail) * v.f_frsize < 64ull * 1024;
}

bool writableNow(const std::string& p) {
    return ::access(p.c_str(), W_OK) == 0;
}

/// The file store: everything in memory, every change written through at once while the
/// file takes it, pending (and retried) while it does not.
class FileStore final : public PrefsBackend {
public:
    explicit FileStore(std::string path) : path_(std::move(path)) {
        fs::path parent = fs::path(path_).parent_path();
        folder_ = parent.empty() ? "." : parent.string();
    }
    ~FileStore() override {
        if (checkpointer_.joinable()) checkpointer_.join();
        file_.close();
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    /// True when the file is open for writing.
    bool start() {
        std::error_code ec;
        fs::create_directories(folder_, ec); // a failure shows up below
        if (!takeLock()) {
            readOnlyCopy();
            setProblem(PrefsProblem::OtherCopy, "another copy of the game has it open");
            return false;
        }
        std::string why;
        if (!openWritable(why, true)) {
            if (problem_ == PrefsProblem::None) setProblem(PrefsProblem::Unavailable, why);
            return false;
        }
        return true;
    }

    PrefsProblem problem() const override { return problem_; }
    bool otherCopyGone() override {
#ifdef __EMSCRIPTEN__
        return problem_ == PrefsProblem::OtherCopy && vantorelStoreOwner() != 0;
#else
        return false;
#endif
    }
    bool pending() const override {
        return !dirtyInts_.empty() || !dirtyTexts_.empty();
    }
    bool writing() const {
        return file_.isOpen() && problem_ == PrefsProblem::None;
    }

    void each(const EachFn& fn) override {
        eachKept(ints_, texts_, fn);
    }
    bool hasKey(std::string_view key) override {
        return ints_.count(key) != 0 || texts_.count(key) != 0;
    }
    bool getInt(std::string_view key, int32_t& out) override {
        return readKept(ints_, key, out);
    }
    bool getString(std::string_view key, std::string& out) override {
        return readKept(texts_, key, out);
    }

    void setInt(std::string_view key, int32_t v) override {
        if (!keep(ints_, key, v)) return; // written already, or pending
        if (!writing() || pending()) return markDirty(dirtyInts_, key);
        int rc = file_.writeInt(key, v);
        if (rc != SQLITE_DONE) {
            markDirty(dirtyInts_, key);
            failed(key, rc);
        }
        foldLogAside();
    }

    void setString(std::string_view key, std::string_view v) override {
        if (!keep(texts_, key, v)) return;
        if (!writing() || pending()) return markDirty(dirtyTexts_, key);
        int rc = file_.writeText(key, v);
        if (rc != SQLITE_DONE) {
            markDirty(dirtyTexts_, key);
            failed(key, rc);
        }
        foldLogAside();
    }

    void flush() override {
        if (checkpointer_.joinable()) checkpointer_.join();
        if (pending() || problem_ != PrefsProblem::None) retry(true);
        if (writing()) file_.checkpoint();
    }

    void retry(bool now) override {
        if (problem_ == PrefsProblem::None && !pending()) return;
        // The other copy of the game keeps its own values: writing ours later would undo its.
        if (problem_ == PrefsProblem::OtherCopy) return;
        auto t = std::chrono::steady_clock::now();
        if (!now && t < nextTry_) return;
        nextTry_ = t + std::chrono::milliseconds(static_cast<int>(Prefs::kRetrySeconds * 1000));
        if (!file_.isOpen()) {
            std::string why;
            if (!openWritable(why, false)) return;
        }
        writePending();
    }

private:
    /// The log is folded into the file at scene loads, flushes and the close. A long
    /// stretch of play without any grows it; past a bound it is folded by a thread with its
    /// own connection, which a writer in WAL mode does not wait for, at most every few
    /// seconds. The log starts over at the first commit after it caught up.
    void foldLogAside() {
        if (file_.logFrames() < kLogFramesToFold || folding_.load(std::memory_order_acquire)) return;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextFold_) return;
        nextFold_ = now + std::chrono::seconds(10);
        if (checkpointer_.joinable()) checkpointer_.join(); // the last one is done
        folding_.store(true, std::memory_order_release);
        auto fold = [this, p = path_] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 100);
                int log = 0, done = -1;
                for (int pass = 0; pass < 8 && done != log; ++pass)
                    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done) !=
                        SQLITE_OK)
                        break;
            }
            sqlite3_close_v2(db);
            folding_.store(false, std::memory_order_release);
        };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        fold(); // a page without threads folds it here; the log is small
#else
        checkpointer_ = std::thread(fold);
#endif
    }

    void markDirty(KeySet& set, std::string_view key) {
        if (set.find(key) == set.end()) set.emplace(key);
    }

    void setProblem(PrefsProblem p, const std::string& detail) {
        if (p == problem_) return;
        problem_ = p;
        if (p != PrefsProblem::None)
            Log::error("Saved progress at " + path_ + " can't be saved (" + detail + "): " + problemText(p) +
                       "; play goes on from memory and saving is retried");
    }

    void failed(std::string_view key, int rc) {
        nextTry_ = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(Prefs::kRetrySeconds * 1000));
        PrefsProblem p = problemOf(rc);
        if (p == PrefsProblem::Unavailable && diskNearlyFull(folder_)) p = PrefsProblem::DiskFull;
        setProblem(p, "could not write \"" + std::string(key) + "\": " + file_.error());
    }

    /// One game per save file: a lock beside it, held while the game runs. When the lock
    /// file cannot even be made (a read-only folder), nobody can write there anyway.
    bool takeLock() {
        if (lockFd_ >= 0) return true;
#ifdef __EMSCRIPTEN__
        if (!vantorelStoreOwner()) return false;
#endif
        const std::string lockPath = path_ + ".lock";
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return errno != EWOULDBLOCK;
        }
        lockFd_ = fd;
        return true;
    }

    /// A run on a read-only file (or by another user) leaves its shared-memory index and
    /// log read-only too; once the file is writable again they would make every write fail.
    /// While we hold the save's lock nobody else uses them: the index is rebuilt from the
    /// log, so it may go; the log is put back as a copy of our own, with what it holds.
    /// True when both can be written now (or are not there).
    bool repairSideFiles() {
        if (lockFd_ < 0) return true; // someone else may be using them
        struct stat db {};
        if (::stat(path_.c_str(), &db) != 0) return true;
        bool ok = true;
        for (const char* side : {"-wal", "-shm"}) {
            const std::string p = path_ + side;
            if (::access(p.c_str(), F_OK) != 0 || writableNow(p)) continue;
            ::chmod(p.c_str(), (db.st_mode & 0777) | S_IRUSR | S_IWUSR);
            std::error_code ec;
            if (writableNow(p)) {
                Log::info("Saved progress: made the stale " + p + " writable again");
            } else if (std::string(side) == "-shm") {
                if (fs::remove(p, ec)) Log::info("Saved progress: removed the stale read-only " + p);
            } else if (replaceWithOwnCopy(p, db.st_mode & 0777)) {
                Log::info("Saved progress: replaced the stale read-only " + p + " by a copy of its own");
            }
            ok = ok && (::access(p.c_str(), F_OK) != 0 || writableNow(p));
        }
        return ok;
    }

    /// `p`'s bytes written beside it, synced, then renamed over it.
    static bool replaceWithOwnCopy(const std::string& p, mode_t mode) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return false;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) return false;
        const std::string fresh = p + ".own";
        int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode | S_IRUSR | S_IWUSR);
        if (fd < 0) return false;
        bool ok =
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
        ::close(fd);
        std::error_code ec;
        if (ok) fs::rename(fresh, p, ec);
        if (!ok || ec) {
            fs::remove(fresh, ec);
            return false;
        }
        return true;
    }

    /// Open the file for writing and take its values (keeping what is pending here).
    bool openWritable(std::string& why, bool first) {
        if (!takeLock()) {
            problem_ = PrefsProblem::OtherCopy;
            return false;
        }
        const bool exists = ::access(path_.c_str(), F_OK) == 0;
        if (exists && (!writableNow(path_) || !writableNow(folder_))) {
            // Nothing to try: read what is there without leaving anything beside it.
            if (first) readOnlyCopy();
            const bool folder = !writableNow(folder_);
            setProblem(folder ? PrefsProblem::ReadOnlyFolder : PrefsProblem::ReadOnlyFile,
                       folder ? "the folder is read-only" : "the file is read-only");
            return false;
        }
        if (!repairSideFiles()) {
            // The log (or its index) belongs to someone else and cannot be replaced.
            if (first) readOnlyCopy();
            setProblem(PrefsProblem::ReadOnlyLog, "a file beside it is read-only and cannot be replaced");
            return false;
        }
        IntMap ints;
        TextMap texts;
        Outcome o = openAndLoad(ints, texts, why);
        if (o == Outcome::Damaged && first) o = recover(ints, texts, why);
        switch (o) {
        case Outcome::Ok:
            // What changed here while the file could not be written wins over the file.
            for (auto& k : dirtyInts_) ints[k] = ints_[k];
            for (auto& k : dirtyTexts_) texts[k] = texts_[k];
            ints_.swap(ints);
            texts_.swap(texts);
            return true;
        case Outcome::ReadOnly:
            if (first) {
                ints_.swap(ints);
                texts_.swap(texts);
                Log::warning("Saved progress at " + path_ +
                             " is read-only: progress is read from it but changes are kept in memory only");
            }
            setProblem(PrefsProblem::ReadOnlyFile, why);
            return false;
        case Outcome::Damaged:
            setProblem(PrefsProblem::Damaged, why);
            return false;
        case Outcome::Failed:
            if (first) {
                if (exists) readOnlyCopy();
                Log::error("Saved progress at " + path_ + " could not be opened (" + why +
                           "); progress is kept in memory only for now");
            }
            setProblem(problemOf(file_.failedCode()) == PrefsProblem::Locked ? PrefsProblem::Locked
                       : !writableNow(folder_)                               ? PrefsProblem::ReadOnlyFolder
                       : diskNearlyFull(folder_)                             ? PrefsProblem::DiskFull
                                                                             : PrefsProblem::Unavailable,
                       why);
            return false;
        }
        return false;
    }

    /// Open the file and read every record, checking the log and the record sums. The
    /// connection stays open only on Ok.
    Outcome openAndLoad(IntMap& ints, TextMap& texts, std::string& why) {
        if (lockFd_ >= 0 && !headerIsSound(path_, why)) {
            // Its records may still read well (each checked by its sum): kept in case there
            // is no last good copy to go back to.
            SqliteFile damaged;
            std::string readWhy;
            salvageInts_.clear();
            salvageTexts_.clear();
            const Outcome r = damaged.open(path_, readWhy);
            salvaged_ = (r == Outcome::Ok || r == Outcome::ReadOnly) &&
                        damaged.loadAll(salvageInts_, salvageTexts_, readWhy) == SqliteFile::Load::Ok;
            return Outcome::Damaged;
        }
        if (lockFd_ >= 0 && !walIsSound(path_ + "-wal", why)) return Outcome::Damaged;
        Outcome o = file_.open(path_, why);
        if (o != Outcome::Ok && o != Outcome::ReadOnly) return o;
        std::string loadWhy;
        SqliteFile::Load l = file_.loadAll(ints, texts, loadWhy);
        if (o == Outcome::ReadOnly) {
            file_.close();
            return o;
        }
        if (l == SqliteFile::Load::Ok) {
            file_.sealLegacy(ints, texts);
            return Outcome::Ok;
        }
        file_.close();
        why = l == SqliteFile::Load::Damaged ? loadWhy : "could not read it: " + loadWhy;
        return l == SqliteFile::Load::Damaged ? Outcome::Damaged : Outcome::Failed;
    }

    /// The file is damaged: keep it aside, then go on from the last good copy when there
    /// is one, else from a fresh store; the player is told which.
    Outcome recover(IntMap& ints, TextMap& texts, std::string& why) {
        file_.close();
        std::string aside, moveWhy;
        if (!moveAside(path_, aside, moveWhy)) {
            why += "; could not move it aside: " + moveWhy;
            return Outcome::Damaged;
        }
        const std::string backup = path_ + ".backup";
        std::error_code ec;
        if (fs::exists(backup, ec)) {
            fs::copy_file(backup, path_, fs::copy_options::overwrite_existing, ec);
            std::string backupWhy;
            ints.clear();
            texts.clear();
            if (!ec && openAndLoad(ints, texts, backupWhy) == Outcome::Ok) {
                Log::warning("Saved progress at " + path_ + " was damaged (" + why + "); kept it as " +
                             aside + " and restored the last good copy");
                inform("Saved progress was damaged: the last good copy was restored");
                return Outcome::Ok;
            }
            file_.close();
            fs::remove(path_, ec);
            for (const char* side : {"-wal", "-shm"}) fs::remove(path_ + side, ec);
            why += "; the last good copy was no good either (" + (ec ? ec.message() : backupWhy) + ")";
        }
        ints.clear();
        texts.clear();
        std::string freshWhy;
        const bool salvaged = std::exchange(salvaged_, false);
        Outcome o = openAndLoad(ints, texts, freshWhy);
        if (o == Outcome::Ok && salvaged && file_.exec("BEGIN IMMEDIATE") == SQLITE_OK) {
            bool ok = true;
            for (auto& [k, v] : salvageInts_) ok = ok && file_.writeInt(k, v) == SQLITE_DONE;
            for (auto& [k, v] : salvageTexts_) ok = ok && file_.writeText(k, v) == SQLITE_DONE;
            if (ok && file_.exec("COMMIT") == SQLITE_OK) {
                ints = salvageInts_;
                texts = salvageTexts_;
                Log::warning("Saved progress at " + path_ + " was damaged (" + why + "); kept it as " +
                             aside + " and saved what could be read of it anew");
                inform("Saved progress was damaged: what could be read of it was saved anew");
                return o;
            }
            file_.exec("ROLLBACK");
        }
        if (o == Outcome::Ok) {
            Log::warning("Saved progress at " + path_ + " was damaged (" + why + "); kept it as " + aside +
                         " and started a fresh store");
            inform("Saved progress was damaged and could not be restored: a new one was started");
        } else {
            why += "; kept it as " + aside + ", but a fresh store failed too: " + freshWhy;
        }
        return o;
    }

    void inform(std::string text) {
        info_ = std::move(text);
        infoUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(kInformSeconds);
    }

public:
    /// What the player is told: why saving fails, or for a while what was restored.
    const std::string& notice() override {
        static const std::string none;
        if (problem_ != PrefsProblem::None) {
            if (problemNotice_.first != problem_)
                problemNotice_ = {problem_, std::string("Progress can't be saved: ") + problemText(problem_)};
            return problemNotice_.second;
        }
        if (!info_.empty() && std::chrono::steady_clock::now() < infoUntil_) return info_;
        return none;
    }

    /// A copy of the store as it is now, made only when it is all on the file and sound;
    /// written beside and then renamed over the last one, so there always is one whole copy.
    void backup() override {
        if (!writing() || pending()) return;
        const std::string target = path_ + ".backup", fresh = path_ + ".backup-new";
        std::error_code ec;
        // The copy's own side files go with it, however far it got (a full disk stops
        // it anywhere).
        auto removeFresh = [&] {
            for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(fresh + side, ec);
        };
        removeFresh();
        sqlite3* dst = nullptr;
        bool ok = sqlite3_open_v2(fresh.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK;
        if (ok) {
            sqlite3_backup* b = sqlite3_backup_init(dst, "main", file_.handle(), "main");
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            ok = (b ? sqlite3_backup_finish(b) == SQLITE_OK : false) && ok;
        }
        // The copy stands alone: no log beside it.
        ok = ok && sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(dst);
        if (ok) {
            // Checked like the store itself before it may replace the last good copy.
            SqliteFile check;
            std::string why;
            IntMap ints;
            TextMap texts;
            Outcome o = check.open(fresh, why);
            ok = o == Outcome::Ok && check.loadAll(ints, texts, why) == SqliteFile::Load::Ok &&
                 ints == ints_ && texts == texts_;
            check.close();
            fs::remove(fresh + "-wal", ec);
            fs::remove(fresh + "-shm", ec);
        }
        if (ok) {
            int fd = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ok = ::fsync(fd) == 0;
                ::close(fd);
            }
            fs::rename(fresh, target, ec);
            ok = ok && !ec;
        }
        for (const char* side : {"-wal", "-shm", "-journal"}) fs::remove(fresh + side, ec);
        if (!ok) {
            removeFresh();
            Log::warning("Saved progress: could not make a backup copy at " + target);
        }
    }

private:
    /// Read a file that cannot be written (or is another copy's) from a private copy of it
    /// and its log, so nothing is made or changed beside it.
    void readOnlyCopy() {
        std::error_code ec;
        std::string tmpl = (fs::temp_directory_path(ec) / "vantorel-read-XXXXXX").string();
        if (!ec && ::mkdtemp(tmpl.data())) {
            const fs::path copy = fs::path(tmpl) / "progress.db";
            bool copied = fs::copy_file(path_, copy, ec);
            if (copied && ::access((path_ + "-wal").c_str(), F_OK) == 0)
                fs::copy_file(path_ + "-wal", copy.string() + "-wal", ec);
            if (copied) {
                SqliteFile f;
                std::string why;
                Outcome o = f.open(copy.string(), why);
                if (o == Outcome::Ok || o == Outcome::ReadOnly) f.loadAll(ints_, texts_, why);
                f.close();
            }
            fs::remove_all(tmpl, ec);
            if (copied) return;
        }
        // No room for a copy: read the file in place, promising SQLite it will not change.
        SqliteFile f;
        std::string why;
        Outcome o = f.open("file:" + path_ + "?immutable=1", why, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (o == Outcome::Ok || o == Outcome::ReadOnly) f.loadAll(ints_, texts_, why);
    }

    /// Everything pending in one transaction.
    void writePending() {
        if (!pending()) {
            problem_ = PrefsProblem::None;
            return;
        }
        int rc = file_.exec("BEGIN IMMEDIATE");
        std::string failedKey;
        if (rc == SQLITE_OK) {
            for (auto& k : dirtyInts_)
                if ((rc = file_.writeInt(k, ints_[k])) != SQLITE_DONE) {
                    failedKey = k;
                    break;
                }
            if (failedKey.empty())
                for (auto& k : dirtyTexts_)
                    if ((rc = file_.writeText(k, texts_[k])) != SQLITE_DONE) {
                        failedKey = k;
                        break;
                    }
            if (failedKey.empty()) rc = file_.exec("COMMIT");
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            int code = file_.extendedError();
            file_.exec("ROLLBACK");
            failed(failedKey.empty() ? std::string_view("pending changes") : std::string_view(failedKey),
                   code);
            return;
        }
        const size_t n = dirtyInts_.size() + dirtyTexts_.size();
        dirtyInts_.clear();
        dirtyTexts_.clear();
        if (problem_ != PrefsProblem::None)
            Log::info("Saved progress: saving works again; " + std::to_string(n) + " pending change" +
                      (n == 1 ? "" : "s") + " written");
        problem_ = PrefsProblem::None;
    }

    std::string path_, folder_;
    SqliteFile file_;
    IntMap salvageInts_;
    TextMap salvageTexts_;
    bool salvaged_ = false;
    IntMap ints_;
    TextMap texts_;
    KeySet dirtyInts_, dirtyTexts_;
    PrefsProblem problem_ = PrefsProblem::None;
    std::chrono::steady_clock::time_point nextTry_{};
    int lockFd_ = -1;
    std::pair<PrefsProblem, std::string> problemNotice_{PrefsProblem::None, ""};
    std::string info_;
    std::chrono::steady_clock::time_point infoUntil_{};
    std::thread checkpointer_;
    std::atomic<bool> folding_{false};
    static constexpr int kLogFramesToFold = 8192;
    std::chrono::steady_clock::time_point nextFold_{};
    static constexpr int kInformSeconds = 10;
};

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

void Prefs::each(const std::function<void(const std::string&, const int32_t*, const std::string*)>& fn) {
    backend().each(fn);
}

namespace {
// What Prefs::inform() was told, for a store: a new one starts with nothing to say.
std::string informed;
std::chrono::steady_clock::time_point informedUntil;
constexpr int kInformedSeconds = 10; // as long as what was restored is shown
} // namespace

void Prefs::openMemory() {
    close();
    backend_ = std::make_unique<MemoryBackend>();
    path_ = kMemoryPath;
}

void Prefs::close() {
    if (backend_) backend_->flush();
    backend_.reset();
    path_.clear();
    openedPath_.clear();
    informed.clear();
}

bool Prefs::open(const std::string& path) {
    close();
    if (path == kMemoryPath) {
        openMemory();
        return true;
    }
    auto store = std::make_unique<FileStore>(path);
    bool writing = store->start();
    backend_ = std::move(store);
    openedPath_ = path;
    path_ = writing ? path : kMemoryPath;
    return writing;
}

void Prefs::poll() {
    if (!backend_) return;
    backend_->retry(false);
    if (!openedPath_.empty() && backend_->problem() == PrefsProblem::None) path_ = openedPath_;
}

void Prefs::retryNow() {
    if (!backend_) return;
    backend_->retry(true);
    if (!openedPath_.empty() && backend_->problem() == PrefsProblem::None) path_ = openedPath_;
}

PrefsProblem Prefs::problem() {
    const PrefsProblem own = backend_ ? backend_->problem() : PrefsProblem::None;
    return own == PrefsProblem::None && !inMemory() ? keeper_ : own;
}

bool Prefs::pending() {
    return backend_ && backend_->pending();
}

const std::string& Prefs::notice() {
    static const std::string none;
    if (backend_ && backend_->problem() == PrefsProblem::None && keeper_ != PrefsProblem::None &&
        !inMemory()) {
        static std::pair<PrefsProblem, std::string> kept{PrefsProblem::None, ""};
        if (kept.first != keeper_)
            kept = {keeper_, std::string("Progress can't be saved: ") + problemText(keeper_)};
        return kept.second;
    }
    if (backend_ && !backend_->notice().empty()) return backend_->notice();
    if (!informed.empty() && std::chrono::steady_clock::now() < informedUntil) return informed;
    return none;
}

void Prefs::inform(std::string_view text) {
    informed = text;
    informedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kInformedSeconds);
}

void Prefs::sceneLoaded() {
    if (!backend_) return;
    retryNow();
    if (backend_->pending() || backend_->problem() != PrefsProblem::None) return;
    backend_->flush();
    backend_->backup();
}

void Prefs::betweenScenes() {
    if (!backend_ || openedPath_.empty() || !backend_->otherCopyGone()) return;
    const std::string path = openedPath_;
    Log::info("Saved progress: the other copy of the game has closed; " + path +
              " is read again and saved from now on");
    open(path);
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
