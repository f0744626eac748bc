// What the player sees when progress can't be saved, through the real program: the
// notice in every scene, the saved values shown as they are, and nothing written.
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using apptest::Result;

// Starts the real program on a scratch save and then reads that save back with SQLite, so both
// what the game shows and what reaches the disk are checked. The fixture makes a directory and
// fills a database before each test and removes them after it; a test writes its script, runs it
// through runScript() and queries p_Cash on a connection of its own. One test leaves the save free
// and expects the new value, the other holds the lock and expects the old one.
Result runScript(const std::string& prefs, const std::string& script) {
    return apptest::runProgram({"--headless", "--prefs", prefs, "--script", script}, 60);
}

// ASSERT macros need a function that returns void. A failed one leaves just this helper, so the
// caller carries on with the failure recorded.
void runSql(const std::string& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class SaveNoticeRun : public apptest::InTempFolder {
protected:
    SaveNoticeRun() : InTempFolder("vantorel-notice") {}
    void SetUp() override {
        InTempFolder::SetUp();
        if (HasFatalFailure()) return;
        path = (dir / "progress.db").string();
        script = (dir / "s.vtest").string();
        // The file an earlier build made: the same two tables.
        runSql(path, "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                     "CREATE TABLE texts(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
                     "INSERT INTO ints VALUES('p_Cash', 20000), ('level_Unlocked', 3), ('health_Index', 10);"
                     "INSERT INTO texts VALUES('lastTime', '12/24/2026 04:00:00');");
    }
    std::string path, script;
};

TEST_F(SaveNoticeRun, SavingWorksAndNoNoticeShows) {
    // No app-open ad holds the splash: the network fills nothing.
    std::ofstream(script) << "ads fill 0\n"
                             "scene 0\n"
                             "expect shown SaveNoticeStrip false\n"
                             "wait 3.2\n"
                             "expect scene \"Menu\"\n"
                             "expect text cash_Menu0 \"20000\"\n"
                             "expect shown SaveNoticeStrip false\n"
                             "pref set p_Cash 20500\n";
    Result r = runScript(path, script);
    EXPECT_EQ(r.code, 0) << r.out;
    runSql(path, "SELECT 1"); // the file still opens
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = 'p_Cash'", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 20500);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(SaveNoticeRun, SecondCopyShowsTheSaveAndTheNoticeInEveryScene) {
    // The first copy of the game holds its lock on the save.
    int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // LOCK_NB fails at once instead of waiting if the lock is taken. The lock belongs to this open
    // descriptor, so it must stay open until the program has finished.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const char* notice = "\"Progress can't be saved: another copy of the game is running\"";
    std::string text = "scene 0\n";
    // Menu comes again at the end, to check the notice after coming back from the levels too.
    for (const char* scene : {"Menu", "Level1", "Level2", "Level3", "Level4", "Level5", "Menu"}) {
        text += std::string("scene ") + scene + "\nframes 5\nexpect shown SaveNoticeStrip true\n";
        text += std::string("expect text SaveNoticeText ") + notice + "\n";
    }
    // The new value 5 must read back inside the running game though it may not reach the file; the
    // 200 frames after it give a wrong write time to happen.
    text += "expect pref p_Cash 20000\nexpect pref level_Unlocked 3\n"
            "pref set p_Cash 5\nexpect pref p_Cash 5\nframes 200\n";
    std::ofstream(script) << text;
    const auto before = fs::file_size(path);
    Result r = runScript(path, script);
    EXPECT_EQ(r.code, 0) << r.out;
    ::close(fd);
    // Size alone can't prove that nothing was written: a changed number may take the same room,
    // and in WAL mode new data can sit in a side file. The query below covers both, since SQLite
    // reads that side file too.
    EXPECT_EQ(fs::file_size(path), before);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM ints WHERE key = 'p_Cash'", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 20000);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace
