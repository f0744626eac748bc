// A bit flipped anywhere in the save file's header or in its log, one case at a time: the
// game opened on the damaged files either has every committed value, or tells the player
// that the save was damaged (and what it did about it), and then saves again. Never a
// value silently gone, and never a store that quietly cannot be saved any more.
//
// The files are a crash image of real play: a store whose log restarted once (so stale
// frames of the earlier log follow the live ones), with 90 commits in the live log and
// the last good copy taken where the log restarted. Every bit of the file's 100-byte
// header and of the log's 32-byte header is flipped, and one bit of every byte of the log.
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include "PrefsDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

using enginetest::readBytes;
using enginetest::writeBytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using Values = std::map<std::string, std::string>;
Values allValues() {
    Values v;
    Prefs::each([&](const std::string& k, const int32_t* i, const std::string* t) {
        v[(i ? "i:" : "t:") + k] = i ? std::to_string(*i) : *t;
    });
    return v;
}

constexpr uint32_t be32(const std::string& b, size_t at) {
    return (uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           uint32_t(static_cast<unsigned char>(b[at + 3]));
}

struct Image {
    std::string db, wal, backup;
    Values committed;
    size_t liveFrames = 0, frames = 0, frameSize = 0;
};

/// Plays a store into the state described above and takes its crash image.
Image makeImage(const fs::path& dir) {
    Image im;
    const std::string path = (dir / "progress.db").string();
    // Pages of 1 KB keep the sweep short; VANTOREL_SWEEP_PAGE=4096 sweeps the default size.
    const char* page = std::getenv("VANTOREL_SWEEP_PAGE");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(
            db,
            ("PRAGMA page_size=" + std::string(page ? page : "1024") + "; PRAGMA user_version=1;").c_str(),
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(Prefs::open(path));
    Prefs::setInt("level_Unlocked", 1);
    Prefs::setInt("health_Index", 10);
    Prefs::setString("lastTime", "1/3/2027 10:00:00");
    // An earlier stretch of play: a longer log, folded in at a scene load.
    for (int i = 0; i < 100; ++i) Prefs::setInt("p_Cash", 100 * i);
    Prefs::sceneLoaded();
    // Then 90 commits, each its own frame: cash, missions, aircraft and the clock text.
    const std::string wal = path + "-wal";
    for (int i = 0; im.liveFrames < 90 && i < 1000; ++i) {
        switch (i % 4) {
        case 0:
            Prefs::setInt("p_Cash", 20000 + 37 * i);
            break;
        case 1:
            Prefs::setString("lastTime", "1/3/2027 10:" + std::to_string(10 + i / 4 % 50) + ":00");
            break;
        case 2:
            Prefs::setInt("plane_" + std::to_string(1 + i / 4 % 6), 1);
            break;
        case 3:
            Prefs::setInt("level_Unlocked", 1 + i / 4 % 6);
            break;
        }
        const std::string w = readBytes(wal);
        const size_t frameSize = 24 + be32(w, 8);
        // Live frames: those with the log header's salts, up to the first that has not.
        size_t live = 0;
        for (size_t at = 32; at + frameSize <= w.size() && w.compare(at + 8, 8, w, 16, 8) == 0;
             at += frameSize)
            ++live;
        im.liveFrames = live;
        im.frameSize = frameSize;
        im.frames = (w.size() - 32) / frameSize;
    }
    im.committed = allValues();
    im.db = readBytes(path);
    im.wal = readBytes(wal);
    im.backup = readBytes(path + ".backup");
    Prefs::close();
    return im;
}

struct Tally {
    long cases = 0, kept = 0, told = 0, silent = 0, stuck = 0;
    std::vector<std::string> faults; ///< the first few silent losses and stuck stores
    void add(const Tally& o) {
        cases += o.cases, kept += o.kept, told += o.told, silent += o.silent, stuck += o.stuck;
        for (const auto& f : o.faults)
            if (faults.size() < 12) faults.push_back(f);
    }
};

struct Flip {
    bool inLog;
    size_t at;
    int bit;
};

/// Opens the image with one bit flipped and says how the game fared.
void tryFlip(const Image& im, const fs::path& dir, const Flip& f, Tally& t) {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const std::string path = (dir / "progress.db").string();
    std::string db = im.db, wal = im.wal;
    (f.inLog ? wal : db)[f.at] ^= static_cast<char>(1 << f.bit);
    writeBytes(path, db);
    writeBytes(path + "-wal", wal);
    writeBytes(path + ".backup", im.backup);
    Prefs::open(path);
    const Values seen = allValues();
    const std::string notice = Prefs::notice();
    // Saving works on: a change is written to the file.
    Prefs::setInt("afterwards", 1);
    Prefs::retryNow();
    const bool saving = Prefs::problem() == PrefsProblem::None && !Prefs::pending();
    Prefs::close();
    ++t.cases;
    const bool told = notice.rfind("Saved progress was damaged", 0) == 0;
    const std::string where = std::string(f.inLog ? "log" : "file") + " byte " + std::to_string(f.at) +
                              " bit " + std::to_string(f.bit);
    if (seen == im.committed && saving)
        ++t.kept;
    else if (told && saving)
        ++t.told;
    else if (seen != im.committed) {
        ++t.silent;
        if (t.faults.size() < 12) t.faults.push_back(where + ": values lost, notice \"" + notice + "\"");
    } else {
        ++t.stuck;
        if (t.faults.size() < 12) t.faults.push_back(where + ": cannot be saved, notice \"" + notice + "\"");
    }
}

/// Runs the flips in children of their own (the store is one per process), a share each.
Tally sweep(const Image& im, const fs::path& root, const std::vector<Flip>& flips) {
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::pair<pid_t, int>> children;
    for (unsigned w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            Log::setEcho(false);
            std::string name = "w";
            name += std::to_string(w);
            const fs::path dir = root / name;
            fs::create_directories(dir);
            Tally t;
            for (size_t i = w; i < flips.size(); i += workers) {
                tryFlip(im, dir, flips[i], t);
                Log::clear();
            }
            std::string out = std::to_string(t.cases) + " " + std::to_string(t.kept) + " " +
                              std::to_string(t.told) + " " + std::to_string(t.silent) + " " +
                              std::to_string(t.stuck) + "\n";
            for (const auto& f : t.faults) out += f + "\n";
            for (size_t done = 0; done < out.size();) {
                const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
                if (n <= 0) _exit(3);
                done += static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    Tally all;
    for (auto [pid, fd] : children) {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a worker ended badly: " << status;
        Tally t;
        std::istringstream in(out);
        in >> t.cases >> t.kept >> t.told >> t.silent >> t.stuck;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) t.faults.push_back(line);
        all.add(t);
    }
    return all;
}

class PrefsSweep : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder in memory when there is one: the sweep opens the store 400,000 times.
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "vantorel-sweep-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        Prefs::close();
        Log::setEcho(false);
    }
    void TearDown() override {
        Prefs::close();
        Log::setEcho(true);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

void report(const char* what, const Tally& t) {
    std::printf("[ sweep    ] %s: %ld flips: %ld kept every value, %ld told of the damage, %ld lost values "
                "silently, %ld left the store unsaveable\n",
                what, t.cases, t.kept, t.told, t.silent, t.stuck);
    for (const auto& f : t.faults) std::printf("[ sweep    ]   %s\n", f.c_str());
}

TEST_F(PrefsSweep, NoFlippedBitLosesCommittedValuesWithoutTheNotice) {
    fs::create_directories(root / "make");
    const Image im = makeImage(root / "make");
    ASSERT_EQ(im.liveFrames, 90u);
    ASSERT_GT(im.frames, im.liveFrames) << "the log should hold stale frames of the earlier log";
    ASSERT_FALSE(im.backup.empty());

    std::vector<Flip> header, log;
    for (size_t at = 0; at < 100; ++at)
        for (int bit = 0; bit < 8; ++bit) header.push_back({false, at, bit});
    for (size_t at = 0; at < 32; ++at)
        for (int bit = 0; bit < 8; ++bit) header.push_back({true, at, bit});
    // Under the sanitizers a store opens several times slower: there the pages' bytes are
    // taken one in eight (every frame header still whole), the plain build takes them all.
    const size_t step = kSanitized ? 8 : 1;
    for (size_t at = 32; at < im.wal.size(); ++at)
        if ((at - 32) % im.frameSize < 24 || (at - 32) % im.frameSize % step == 0)
            log.push_back({true, at, static_cast<int>(at % 8)});

    const Tally h = sweep(im, root, header);
    report("the file's and the log's headers, every bit", h);
    const Tally l = sweep(im, root, log);
    report("the log's frames, one bit a byte", l);
    EXPECT_EQ(h.cases, 1056);
    EXPECT_EQ(l.cases, static_cast<long>(log.size()));
    if (!kSanitized) {
        EXPECT_EQ(l.cases, static_cast<long>(im.wal.size() - 32));
    }
    EXPECT_EQ(h.silent + l.silent, 0);
    EXPECT_EQ(h.stuck + l.stuck, 0);
}

} // namespace
