// The balance report and the analytics file of a short headless run of the studio executable.
#include <stb/stb_image.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "studio_process.hpp"

namespace {

using studio_process::Result;
using studio_process::StudioApp;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two weeks with the automatic player: a project is released and a member hired.
TEST_F(StudioApp, AHeadlessRunWritesItsBalanceReportAndOneAnalyticsLinePerRelease) {
  const fs::path report = temp_.path() / "report";
  const fs::path data = temp_.path() / "data";
  // The offscreen driver needs no display, and detect_leaks=0 keeps an AddressSanitizer build from
  // turning leaks at exit into a failing exit code.
  const std::string offscreen =
      "SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=0 ";
  const Result result = Run("--headless --autoplay --days 14 --step 1 --seed 7 --data-dir '" +
                                data.string() + "' --report '" + report.string() + "'",
                            offscreen);
  ASSERT_EQ(result.exit_code, 0) << result.output;

  const std::vector<std::string> rows = Lines(report / "report.csv");
  // One header line and 14 days; a wrong count must end the test here, since rows[0] and
  // rows.back() are read below.
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[0],
            "day,coins,gems,edits,lifetime_coins,staff,salaries_paid,office_level,users,"
            "projects_released,average_review,prestige_count,prestige_gems,prestige_available,"
            "spent_projects,spent_hires,spent_marketing,spent_unlocks,spent_offices,spent_training");
  // The text before the first comma is the day, so rows[3] must begin with 3 and no day may be
  // missing or repeated.
  for (std::size_t day = 1; day < rows.size(); ++day)
    EXPECT_EQ(rows[day].substr(0, rows[day].find(',')), std::to_string(day));
  // The automatic player's first project and first hire are in the spending columns by the end.
  std::vector<std::string> last;
  std::stringstream cells(rows.back());
  for (std::string cell; std::getline(cells, cell, ',');) last.push_back(cell);
  // The header names 20 columns, counted from 0, which puts spent_projects at 14 and spent_hires
  // at 15.
  ASSERT_EQ(last.size(), 20u);
  EXPECT_GT(std::stod(last[14]), 0) << rows.back();  // spent_projects
  EXPECT_GT(std::stod(last[15]), 0) << rows.back();  // spent_hires

  int width = 0, height = 0, channels = 0;
  // The 4 asks for RGBA whatever the file holds; the deleter frees the pixels even when an
  // assertion leaves the test early.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load((report / "report.png").c_str(), &width, &height, &channels, 4), stbi_image_free);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 720);

  std::smatch released;
  // Matches both "1 release (" and "3 releases ("; the captured number is compared with the
  // analytics file below.
  ASSERT_TRUE(std::regex_search(result.output, released, std::regex("(\\d+) releases? \\(")))
      << result.output;
  int release_lines = 0;
  for (const std::string& line : Lines(data / "analytics.jsonl"))
    if (line.find("\"name\":\"project_released\"") != std::string::npos) ++release_lines;
  // Without this, a missing analytics file and a reported count of 0 would agree and pass.
  EXPECT_GT(release_lines, 0);
  EXPECT_EQ(release_lines, std::stoi(released[1]));
}

}  // namespace
