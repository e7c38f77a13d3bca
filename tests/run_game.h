#pragma once
// Runs the built game as a player's shell would, and takes what it printed.
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace vb::testing {

struct run_result {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

inline std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// A shell command line for `program` and its arguments, each quoted. In a cross build
// VB_EMULATOR names the emulator's command words, so the foreign game binary runs here as the
// test program itself does.
inline std::string command_line(const std::string& program, const std::vector<std::string>& args) {
    std::string cmd;
#ifdef VB_EMULATOR
    for (const char* word : {VB_EMULATOR}) {
        cmd += shell_quoted(word);
        cmd += ' ';
    }
#endif
    cmd += shell_quoted(program);
    for (const auto& a : args) {
        // Appended in two steps: g++ 12 warns (-Wrestrict, wrongly) on " " + std::string here.
        cmd += ' ';
        cmd += shell_quoted(a);
    }
    return cmd;
}

// Runs a shell command line (command_line, perhaps behind env(1)) and takes what it printed.
inline run_result run_command(std::string cmd) {
    cmd += " 2>&1";
    run_result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline run_result run_game(const std::vector<std::string>& args) { return run_command(command_line(VB_BINARY, args)); }

// A file's bytes as they are ("" when it cannot be read), and a file written whole.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A test with a fresh folder of its own under /tmp (`root`), removed after it. `Base` is the
// gtest fixture it stands on (a parameterised one for TestWithParam suites).
template <class Base = ::testing::Test>
class scratch_folder_fixture : public Base {
protected:
    std::string root;
    void SetUp() override {
        char pattern[] = "/tmp/vb_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};
using scratch_folder_test = scratch_folder_fixture<>;

}  // namespace vb::testing
