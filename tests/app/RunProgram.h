// Runs the real game program, as the app tests that check its command line and its
// replays do: arguments quoted for the shell, standard output and error joined, standard
// input empty, and a time limit that stands in for "never stops".
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace apptest {

struct Result {
    int code = -1; ///< the exit code; 128 + the signal when killed (124: over the limit)
    std::string out;
};

inline std::string quoteArg(const std::string& s) {
    std::string q(1, '\'');
    for (char c : s) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

/// Runs a shell command line (the game's path in it quoted by the caller) under a time limit,
/// its standard output and error joined.
inline Result runShell(const std::string& cmd, int limitSeconds) {
    Result r;
    FILE* p = popen(("timeout " + std::to_string(limitSeconds) + " " + cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

inline Result runProgram(const std::vector<std::string>& args, int limitSeconds) {
    std::string cmd = quoteArg(VANTOREL_BINARY);
    for (const auto& a : args) cmd.append(" ").append(quoteArg(a));
    cmd.append(" </dev/null");
    return runShell(cmd, limitSeconds);
}

} // namespace apptest
