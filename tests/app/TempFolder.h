// A folder of its own for a test that writes files (a store, scripts, recordings), and the
// whole of a file read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace apptest {

/// A new, empty folder in the temporary folder, named `prefix` and six random characters;
/// empty when none could be made.
inline std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

/// The whole file, byte for byte ("" when it cannot be read).
inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A fixture whose every test has a fresh folder `dir`, removed with all in it afterwards.
class InTempFolder : public ::testing::Test {
protected:
    explicit InTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir = makeTempFolder(prefix_);
        ASSERT_FALSE(dir.empty()) << "no folder for " << prefix_;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    /// Writes `text` to the file `name` in the folder; its path.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }

    std::filesystem::path dir;

private:
    std::string prefix_;
};

} // namespace apptest
