// A headless game that saves continually is killed with SIGKILL at random moments (while it
// starts, while it writes a file, between two data sets' saves), many times in a row on one data
// folder. After every kill the files the next start reads must hold the last or an earlier
// complete save of each set, never a set gone back to its defaults, and the gems the backend
// queued before the first run must reach their sets exactly once.
//
// STUDIO_KILL_ROUNDS sets the number of kills (12 by default; scripts/soak runs 1,000).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "persistence/loader.hpp"
#include "persistence/user_data.hpp"
#include "studio_process.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using studio_process::StudioBinary;

constexpr double kWorldGems = 10;  // queued for world_1's "gems" before the first run
constexpr double kBoostGems = 7;   // queued for the persistent "premium_gems"

std::string Plain(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(bytes);
}

void WriteScrambled(const fs::path& file, const std::string& plain) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(plain);
}

double Double(const json& set, const std::string& key) {
  const json& values = set["doubles"]["Value"];
  return values.contains(key) && values[key].is_number() ? values[key].get<double>() : 0.0;
}

// A studio process, killed with SIGKILL when asked; waited for in any case.
class KilledRun {
 public:
  KilledRun(const fs::path& data, std::uint64_t seed) {
    std::vector<std::string> arguments = {StudioBinary().string(), "--headless", "--frames",
                                          "100000000", "--data-dir", data.string(), "--seed",
                                          std::to_string(seed)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"STUDIO_AUTOSAVE_SECONDS=0.001"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
          !text.starts_with("STUDIO_AUTOSAVE_SECONDS="))
        variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~KilledRun() { Kill(); }
  bool started() const { return pid_ > 0; }
  // Kills the process (if it still runs) and returns whether it was still running.
  bool Kill() {
    if (pid_ <= 0) return false;
    int status = 0;
    const bool running = waitpid(pid_, &status, WNOHANG) == 0;
    if (running) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return running;
  }

 private:
  pid_t pid_ = -1;
};

// What one data set's main file held after a kill.
struct SetState {
  bool present = false;
  int version = 0;
  std::string text;
};

class SaveKillTest : public studio_process::StudioApp {
 protected:
  fs::path Data() const { return temp_.path() / "data"; }
  fs::path File(const std::string& key) const { return Data() / ("velk_" + key + ".json"); }

  // The main file of a set as the next start reads it; fails the test when it cannot be read.
  template <class Set>
  SetState Read(const std::string& key) {
    SetState state;
    const fs::path file = File(key);
    if (!fs::exists(file)) return state;
    state.present = true;
    state.text = Plain(file);
    const User::Data::JSONLoader loader;
    if (!loader.LoadDataFromFilePath<Set>(file, true)) {
      ADD_FAILURE() << file << " does not read as its set:\n" << state.text;
      ++damaged_;
      state.text.clear();  // counted as damaged; nothing more to check in it
      return state;
    }
    state.version = json::parse(state.text)["Save_Version"]["Value"].get<int>();
    return state;
  }

  int damaged_ = 0;
  engine::LogCapture quiet_;  // the reads here log every file they read
};

TEST_F(SaveKillTest, KilledAtRandomMomentsTheGameKeepsEverySaveAndGrantsQueuedGemsOnce) {
  int rounds = 12;
  if (const char* configured = std::getenv("STUDIO_KILL_ROUNDS")) rounds = std::atoi(configured);
  ASSERT_GT(rounds, 0);
  ASSERT_EQ(Run("--headless --frames 3" + DataDir()).exit_code, 0);

  // The backend operator queues gems for world 1 and boost gems before the runs begin.
  json server = json::parse(Plain(File("data_server_side")));
  server["doubles"]["Value"]["world_1_prestige_gems_to_grant"] = kWorldGems;
  server["doubles"]["Value"]["boost_gems_to_grant"] = kBoostGems;
  WriteScrambled(File("data_server_side"), server.dump());
  const double gems_before = Double(json::parse(Plain(File("world_1"))), "gems");
  const double premium_before = Double(json::parse(Plain(File("data_persistent"))), "premium_gems");

  std::mt19937 random(20261224);
  // Every third run is killed at a random moment of its start-up; the others once they have
  // saved (the persistent file changed), a moment later, while they go on saving every frame.
  std::uniform_int_distribution<int> start_up_ms(0, 250);
  std::uniform_int_distribution<int> saving_ms(0, 30);
  std::map<std::string, SetState> last;
  std::optional<json> previous_world;
  int kills = 0, lost = 0, double_grants = 0, missed_grants = 0;
  int during_writes = 0, before_a_save = 0;  // where the kills landed, for the figures
  for (int round = 0; round < rounds; ++round) {
    {
      const fs::path watched = File("data_persistent");
      std::error_code error;
      const auto saved_before = fs::last_write_time(watched, error);
      KilledRun run(Data(), static_cast<std::uint64_t>(round));
      ASSERT_TRUE(run.started());
      if (round % 3 == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(start_up_ms(random)));
      } else {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fs::last_write_time(watched, error) == saved_before &&
               std::chrono::steady_clock::now() < give_up)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(saving_ms(random)));
      }
      if (run.Kill()) ++kills;
    }
    for (const auto& entry : fs::directory_iterator(Data())) {
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
        ++during_writes;  // a temporary file that was not renamed yet
        break;
      }
    }
    const std::map<std::string, SetState> now = {
        {"data_persistent", Read<User::Data::UserDataPersistent>("data_persistent")},
        {"world_1", Read<User::Data::UserDataWorld>("world_1")},
        {"data_server_side", Read<User::Data::UserDataServerSide>("data_server_side")}};
    for (const auto& [key, state] : now) {
      const SetState& before = last[key];
      if (state.present && state.text.empty()) continue;  // damaged, counted by Read
      if (!state.present || state.version < before.version) {
        ADD_FAILURE() << "round " << round << ": " << key << " went from save " << before.version
                      << " to " << (state.present ? std::to_string(state.version) : "no file");
        ++lost;
      }
    }
    if (now.at("data_persistent").version == last["data_persistent"].version) ++before_a_save;
    last = now;
    if (now.at("world_1").text.empty() || now.at("data_persistent").text.empty() ||
        now.at("data_server_side").text.empty())
      continue;
    const json world = json::parse(now.at("world_1").text);
    const json persistent = json::parse(now.at("data_persistent").text);
    const json queue = json::parse(now.at("data_server_side").text);
    const double coins = Double(world, "coins");
    EXPECT_TRUE(std::isfinite(coins) && coins >= 0) << "round " << round << ": coins " << coins;
    // The same save number is the same save: the money it holds cannot have moved.
    if (previous_world &&
        (*previous_world)["Save_Version"]["Value"] == world["Save_Version"]["Value"]) {
      EXPECT_EQ(coins, Double(*previous_world, "coins")) << "round " << round;
    }
    previous_world = world;
    // Each grant is in one of three states: still queued (no gems yet), taken with a receipt and
    // still queued, or done.
    const auto check_grant = [&](const json& receiving, const std::string& gems_key,
                                 const std::string& receipt_key, const std::string& queue_key,
                                 double before, double amount) {
      const double gems = Double(receiving, gems_key) - before;
      const double queued = Double(queue, queue_key);
      const double receipt = Double(receiving, receipt_key);
      const double expected = queued == 0 || receipt == queued ? amount : 0;
      if (gems > expected) ++double_grants;
      if (gems < expected) ++missed_grants;
      EXPECT_EQ(gems, expected) << "round " << round << ": " << gems_key << " (queued " << queued
                                << ", receipt " << receipt << ")";
    };
    check_grant(world, "gems", "prestige_gems_granted", "world_1_prestige_gems_to_grant",
                gems_before, kWorldGems);
    check_grant(persistent, "premium_gems", "boost_gems_granted", "boost_gems_to_grant",
                premium_before, kBoostGems);
  }

  // A last start that is not killed takes everything up, grants what is still queued and quits.
  const studio_process::Result final_run = Run("--headless --frames 3" + DataDir());
  EXPECT_EQ(final_run.exit_code, 0) << final_run.output;
  EXPECT_EQ(final_run.output.find("starting from defaults"), std::string::npos)
      << final_run.output;
  const json world = json::parse(Plain(File("world_1")));
  const json persistent = json::parse(Plain(File("data_persistent")));
  const json queue = json::parse(Plain(File("data_server_side")));
  EXPECT_EQ(Double(world, "gems") - gems_before, kWorldGems);
  EXPECT_EQ(Double(world, "gems_lifetime") - gems_before, kWorldGems);
  EXPECT_EQ(Double(persistent, "premium_gems") - premium_before, kBoostGems);
  EXPECT_EQ(Double(queue, "world_1_prestige_gems_to_grant"), 0);
  EXPECT_EQ(Double(queue, "boost_gems_to_grant"), 0);
  int leftovers = 0;
  for (const auto& entry : fs::directory_iterator(Data())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged-") != std::string::npos) ++damaged_;
    if (name.find(".tmp-") != std::string::npos) ++leftovers;
  }
  EXPECT_EQ(leftovers, 0) << "temporary files of killed runs stay in the data folder";

  const int saves = json::parse(Plain(File("data_persistent")))["Save_Version"]["Value"].get<int>();
  std::printf("kill test: %d kills of %d runs (%d during a write, %d before the run's first "
              "save), %d saves, %d lost or damaged sets, %d double grants, %d missed grants\n",
              kills, rounds, during_writes, before_a_save, saves, lost + damaged_, double_grants,
              missed_grants);
  EXPECT_GE(saves, rounds / 2) << "the runs must have saved while they were killed";
  EXPECT_EQ(lost + damaged_, 0);
  EXPECT_EQ(double_grants, 0);
  EXPECT_GT(kills, rounds / 2) << "most runs must still be running when they are killed";
}

}  // namespace
