/*
 * Turns a running game into rows of balance figures, and the rows into a CSV text or a page of
 * line graphs. SampleBalance reads one row from the live game and is meant to be called once per
 * day; the rows then go, in day order, to WriteBalanceCsv and BuildBalancePlot. The plot only
 * fills in interface objects inside the given host and returns the picture size, so drawing them
 * is left to the caller.
 */
#include "report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "core/display_number_converter.hpp"
#include "economy/currency.hpp"
#include "engine/format.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "office/office_data.hpp"
#include "office/office_manager.hpp"
#include "worlds/prestige.hpp"

namespace studio {
namespace {

namespace ui = engine::ui;

// A currency that is not registered reads as 0, so a row can be sampled without it.
double ValueOf(const engine::AssetRegistry& assets, std::string_view currency) {
  const auto* found = assets.Find<Currency>(currency);
  return found != nullptr ? found->Value() : 0.0;
}

// A plotted column: the graph it goes into (a child of "Graphs" in the prefab) and its value.
struct Curve {
  // Must match the child's name in the prefab exactly; a curve whose cell is not found is left out
  // of the plot.
  const char* cell;
  std::function<double(const BalanceRow&)> value;
};

const std::vector<Curve>& Curves() {
  static const std::vector<Curve> curves = {
      {"Coins", [](const BalanceRow& row) { return row.coins; }},
      {"Lifetime Coins", [](const BalanceRow& row) { return row.lifetime_coins; }},
      {"Users", [](const BalanceRow& row) { return double(row.users); }},
      {"Staff", [](const BalanceRow& row) { return double(row.staff); }},
      {"Releases", [](const BalanceRow& row) { return double(row.projects_released); }},
      {"Average Review", [](const BalanceRow& row) { return row.average_review; }},
  };
  return curves;
}

// Short axis and legend numbers: "5.9", "640", "12.3k".
std::string Compact(double value) {
  // Fractions show only below 100: 5.9 keeps its decimal, while 5 and 640 go through FormatN0.
  // From 1000 up the game's own number converter shortens the value.
  if (value < 100 && value != std::floor(value)) return engine::FormatF1(value);
  return value < 1000 ? engine::FormatN0(value)
                      : Utilities::DisplayNumberConverter::ConvertNumber(value);
}

}  // namespace

// Each part of the game is checked before it is read, and a part that is absent leaves its fields
// as BalanceRow initialises them.
BalanceRow SampleBalance(const game::Game& game, std::int64_t day) {
  const engine::AssetRegistry& assets = game.assets();
  BalanceRow row;
  row.day = day;
  row.coins = ValueOf(assets, "Coins");
  row.gems = ValueOf(assets, "Gems");
  row.edits = ValueOf(assets, "Edits");
  if (const auto* coins = assets.Find<Currency>("Coins"))
    row.lifetime_coins = coins->Value_lifetime();
  if (game.staff().roster != nullptr) {
    row.staff = static_cast<std::int64_t>(game.staff().members().size());
    row.salaries_paid = game.staff().roster->salaries_paid;
  }
  if (const Office::OfficeManager* office = game.scene().office_manager;
      office != nullptr && office->_office_data != nullptr &&
      office->_office_data->level != nullptr)
    row.office_level = office->_office_data->level->curr_tier_curr_level() + 1;
  const Project::ProjectSalesManager* sales = game.projects().sales;
  if (sales != nullptr && sales->_current_user_base != nullptr)
    row.users = static_cast<std::int64_t>(sales->_current_user_base->GetCount());
  // Releases are gathered from two places, the saved list of past projects and the projects whose
  // sales are still active. Both add to one count and one review total: past ratings of 6 and 8
  // and a selling project with 7 give 3 releases and an average of 21 / 3 = 7.
  const User::Data::UserDataManager& data = *game.app().data_manager;
  double review_total = 0;
  if (data.is_user_data_loaded()) {
    for (const Project::ProjectSaveDataSimple& entry : data.world().projects_past.Value()) {
      ++row.projects_released;
      review_total += entry.rating;
    }
  }
  if (sales != nullptr && sales->_current_sales_projects != nullptr &&
      sales->_current_sales_projects->Value()) {
    for (const auto& project : *sales->_current_sales_projects->Value()) {
      // Entries without a project or sales data, and those no longer selling, are passed over.
      if (project == nullptr || !project->sales || !project->sales->sales_active()) continue;
      ++row.projects_released;
      if (project->reviews) review_total += project->reviews->average_review_score;
    }
  }
  // Without a release there is nothing to divide by, so the average keeps its initial value.
  if (row.projects_released > 0) row.average_review = review_total / double(row.projects_released);
  if (World::PrestigeManager* prestige = game.worlds().prestige; prestige != nullptr) {
    row.prestige_count = prestige->prestiges();
    // The prestige points, like the requirement below, are asked for only once the user data is
    // loaded; the count of prestiges does not wait for it.
    if (data.is_user_data_loaded()) row.prestige_gems = prestige->GetNewPrestigePoints();
  }
  if (const World::PrestigeMenuPanel* menu = game.worlds().menu; menu != nullptr)
    row.prestige_available = data.is_user_data_loaded() && menu->RequirementMet();
  // Spending is tracked by the automatic player alone, so these columns say nothing about a game
  // played by hand.
  if (const game::AutoPlayer* player = game.auto_player(); player != nullptr) {
    row.spent_projects = player->spent_on_projects();
    row.spent_hires = player->spent_on_hires();
    row.spent_marketing = player->spent_on_marketing();
    row.spent_unlocks = player->spent_on_unlocks();
    row.spent_offices = player->spent_on_offices();
    row.spent_training = player->spent_on_training();
  }
  return row;
}

// The header and the two format calls must keep the same column order: the first call writes 12
// columns, up to prestige_count, and the second the other 8. A new column has to be added to both
// the header and a call. Without rows the text is just the header.
std::string BalanceCsv(const std::vector<BalanceRow>& rows) {
  std::string text =
      "day,coins,gems,edits,lifetime_coins,staff,salaries_paid,office_level,users,"
      "projects_released,average_review,prestige_count,prestige_gems,prestige_available,"
      "spent_projects,spent_hires,spent_marketing,spent_unlocks,spent_offices,spent_training\n";
  for (const BalanceRow& row : rows) {
    text += fmt::format("{},{:.0f},{:.0f},{:.0f},{:.0f},{},{:.0f},{},{},{},{:.2f},{}", row.day,
                        row.coins, row.gems, row.edits, row.lifetime_coins, row.staff,
                        row.salaries_paid, row.office_level, row.users, row.projects_released,
                        row.average_review, row.prestige_count);
    // Starts with a comma because it continues the row begun above.
    text +=
        fmt::format(",{:.0f},{:d},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f},{:.0f}\n", row.prestige_gems,
                    row.prestige_available ? 1 : 0, row.spent_projects, row.spent_hires,
                    row.spent_marketing, row.spent_unlocks, row.spent_offices, row.spent_training);
  }
  return text;
}

void WriteBalanceCsv(const std::filesystem::path& folder, const std::vector<BalanceRow>& rows) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "report.csv";
  // An earlier report in the folder is replaced, and binary mode keeps the line breaks as plain
  // "\n".
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << BalanceCsv(rows);
  // Flushed before the check, so that a write failing only when the buffer is emptied is still
  // reported; the stream's destructor would swallow it.
  out.flush();
  if (!out) throw std::runtime_error("cannot write the balance report " + file.string());
}

glm::ivec2 BuildBalancePlot(engine::Host& host, const engine::AssetRegistry& assets,
                            const std::vector<BalanceRow>& rows) {
  engine::SceneObject& root = assets.Get<engine::Prefab>("Balance Report").Instantiate(host);
  const auto* canvas = root.GetComponent<ui::Canvas>();
  const glm::ivec2 size =
      canvas != nullptr ? glm::ivec2(canvas->reference_size) : glm::ivec2(960, 720);
  // The last row is taken as the latest day. At least 1 is used, so the x axis has a width even
  // without rows.
  const double last_day = rows.empty() ? 1.0 : double(std::max<std::int64_t>(rows.back().day, 1));
  for (const Curve& curve : Curves()) {
    engine::SceneObject* graphs = root.FindChild("Graphs");
    engine::SceneObject* cell = graphs != nullptr ? graphs->FindChild(curve.cell) : nullptr;
    if (cell == nullptr) continue;
    // Starting from 0 keeps the bottom of the graph at zero and gives a maximum of 0 when there
    // are no rows.
    double top = 0;
    for (const BalanceRow& row : rows) top = std::max(top, curve.value(row));
    // Extends the legend text that comes with the prefab, so "Users" with a peak of 640 becomes
    // "Users  (max 640)".
    if (auto* legend = cell->FindChild("Legend"); legend != nullptr)
      if (auto* text = legend->GetComponent<ui::Text>())
        text->text = fmt::format("{}  (max {})", text->text, Compact(top));
    auto* graph_object = cell->FindChild("Graph");
    auto* graph = graph_object != nullptr ? graph_object->GetComponent<ui::LineGraph>() : nullptr;
    if (graph == nullptr) continue;
    // A curve that stays at zero gets an axis from 0 to 1 instead of an empty range; its legend
    // still says max 0.
    const double y_top = top > 0 ? top : 1.0;
    graph->Reset();
    for (const BalanceRow& row : rows)
      graph->points.emplace_back(float(row.day), float(curve.value(row)));
    graph->x_range = {0.0f, float(last_day)};
    graph->y_range = {0.0f, float(y_top)};
    // Labels at the start, middle and end of both axes: for 30 days "day 0", "15" and "30", and
    // for a peak of 640 "0", "320" and "640".
    for (double f : {0.0, 0.5, 1.0}) {
      graph->x_labels.push_back(
          {float(last_day * f), (f == 0.0 ? "day " : "") + engine::FormatN0(last_day * f)});
      graph->y_labels.push_back({float(y_top * f), Compact(y_top * f)});
    }
  }
  return size;
}

}  // namespace studio
