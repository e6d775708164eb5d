#pragma once

// Runs the built studio executable as a process, the way players, scripts and CI run it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fixtures.hpp"

namespace studio_process {

namespace fs = std::filesystem;

inline fs::path StudioBinary() {
#ifdef STUDIO_BIN
  return STUDIO_BIN;
#else
  if (const char* path = std::getenv("STUDIO_BIN")) return path;
  // <build>/tests/apps_tests next to <build>/apps/studio/studio.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "apps/studio/studio";
#endif
}

struct Result {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

class StudioApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(StudioBinary())) GTEST_SKIP() << "studio is not built at " << StudioBinary();
  }

  // Runs studio with `args` (shell words) and no display; `prefix` goes before the command
  // (environment assignments, a wrapper).
  Result Run(const std::string& args, const std::string& prefix = "") {
    const fs::path log = temp_.path() / "output.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + prefix + " '" +
                                StudioBinary().string() + "' " + args + " > '" + log.string() +
                                "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    Result result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
  }

  std::string DataDir() const { return " --data-dir '" + (temp_.path() / "data").string() + "'"; }

  testing_support::TempDir temp_;
};

}  // namespace studio_process
