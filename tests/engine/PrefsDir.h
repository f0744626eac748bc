// The prefs tests' whole-file reads and writes, and their fixture: a private folder per test with the store's
// file in it, the store closed on both ends and the log kept quiet between them.
#pragma once

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace enginetest {

namespace fs = std::filesystem;
using engine::Log;
using engine::Prefs;

/// The whole file, byte for byte ("" when there is none).
inline std::string readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
/// Writes the file anew with exactly these bytes.
inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A private directory per test, removed afterwards; the store is closed on both ends.
class PrefsDir : public ::testing::Test {
protected:
    explicit PrefsDir(std::string prefix = "vantorel-prefs") : prefix_(std::move(prefix)) {}
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / "progress.db").string();
        Prefs::close();
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override {
        Prefs::close();
        Log::setEcho(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<fs::path> damagedCopies() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("progress.db.damaged-", 0) == 0) out.push_back(e.path());
        return out;
    }

    fs::path dir;
    std::string path; ///< the store's file in it

private:
    std::string prefix_;
};

} // namespace enginetest
