// The long headless run of scripts/soak: years of play with the automatic player on one data
// folder, a year per run, under the sanitizers of the test build. After every year the saves must
// hold sound money and experience: every amount a finite number, coins never below zero, and the
// lifetime totals (coins earned, each category's and genre's experience) never going back.
//
// Runs only when STUDIO_SOAK_YEARS is set (scripts/soak sets 10); skipped in the normal suite.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "persistence/encryptor_decryptor.hpp"
#include "studio_process.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kDaysPerYear = 12 * 28;

json ReadSet(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return json::parse(SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(bytes));
}

bool LifetimeTotal(const std::string& key) {
  return key == "coins_lifetime" || key == "gems_lifetime" || key.ends_with("_lifetime_xp");
}

using SoakTest = studio_process::StudioApp;

TEST_F(SoakTest, SoakYearsOfHeadlessPlayKeepMoneyAndExperienceSound) {
  const char* configured = std::getenv("STUDIO_SOAK_YEARS");
  if (configured == nullptr) GTEST_SKIP() << "set STUDIO_SOAK_YEARS (scripts/soak does)";
  const int years = std::atoi(configured);
  ASSERT_GT(years, 0);
  const fs::path data = temp_.path() / "data";
  std::map<std::string, double> lifetime;  // per world and entry, the highest seen so far
  int days = 0, sanitizer_reports = 0, broken = 0;
  for (int year = 1; year <= years; ++year) {
    const studio_process::Result run =
        Run("--headless --autoplay --step 0.25 --seed 7 --days " + std::to_string(kDaysPerYear) +
            DataDir());
    for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"}) {
      for (std::size_t at = run.output.find(mark); at != std::string::npos;
           at = run.output.find(mark, at + 1))
        ++sanitizer_reports;
    }
    EXPECT_EQ(run.exit_code, 0) << "year " << year << ":\n" << run.output;
    if (run.exit_code != 0) break;
    days += kDaysPerYear;
    for (const std::string world : {"world_1", "world_2"}) {
      const fs::path file = data / ("velk_" + world + ".json");
      if (!fs::exists(file)) continue;
      const json set = ReadSet(file);
      for (const auto& [key, value] : set["doubles"]["Value"].items()) {
        const std::string where = "year " + std::to_string(year) + ", " + world + " " + key;
        if (!value.is_number() || !std::isfinite(value.get<double>())) {
          ADD_FAILURE() << where << " is " << value.dump();
          ++broken;
          continue;
        }
        const double amount = value.get<double>();
        if (key == "coins" && amount < 0) {
          ADD_FAILURE() << where << " is " << amount;
          ++broken;
        }
        if (LifetimeTotal(key)) {
          double& highest = lifetime[world + " " + key];
          if (amount < highest) {
            ADD_FAILURE() << where << " went back from " << highest << " to " << amount;
            ++broken;
          }
          highest = std::max(highest, amount);
        }
      }
    }
  }
  std::printf("ten-year run: %d days run, %d sanitizer reports, %d broken invariants\n", days,
              sanitizer_reports, broken);
  EXPECT_EQ(sanitizer_reports, 0);
}

}  // namespace
