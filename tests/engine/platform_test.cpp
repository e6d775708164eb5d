/*
 * Checks where the data folder ends up: an override wins, then XDG_DATA_HOME if it is an absolute
 * path, then a folder below HOME. The cases steer the lookup by changing the process environment
 * around each call, and they expect the chosen folder to exist afterwards. An override that runs
 * into a regular file must throw.
 */
#include "engine/platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's lifetime and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the variable changes, because setenv and unsetenv may invalidate
    // the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Kept as a bare pointer and read again by the destructor, so the name must outlive this object;
  // the string literals passed here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, FollowsOverrideThenXdgThenHome) {
  testing_support::TempDir temp;
  const fs::path home = temp.path() / "home";
  const fs::path xdg = temp.path() / "xdg";
  ScopedEnv home_env("HOME", home.string());
  struct Case {
    std::optional<std::string> xdg_data_home;
    fs::path override_folder;
    fs::path expected;
  };
  const Case cases[] = {
      {xdg.string(), {}, xdg / "studio"},
      {std::nullopt, {}, home / ".local/share/studio"},
      {"", {}, home / ".local/share/studio"},
      {"relative/path", {}, home / ".local/share/studio"},  // not absolute: ignored
      {xdg.string(), temp.path() / "flag", temp.path() / "flag"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg_env("XDG_DATA_HOME", c.xdg_data_home);
    EXPECT_EQ(engine::DataFolder(c.override_folder), c.expected)
        << c.xdg_data_home.value_or("(unset)");
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
}

TEST(DataFolder, OverrideThatCannotBeAFolderThrows) {
  testing_support::TempDir temp;
  const fs::path file = temp.path() / "file";
  std::ofstream(file) << "x";
  EXPECT_THROW(engine::DataFolder(file), std::runtime_error);
  EXPECT_THROW(engine::DataFolder(file / "below"), std::runtime_error);
}

}  // namespace
