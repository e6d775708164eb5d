/*
 * Runs one typed text command against the live game and returns the reply as text. RunDevCommand
 * splits the line into words, logs it, and compares the first word exactly with each known
 * command; the helpers above it do the longer jobs through the game's own managers and assets.
 * Problems the code checks for, such as a missing manager or a malformed number, come back as a
 * reply rather than an exception. Commands act at once, except that "load" only places a request
 * with the game.
 */
#include "game/dev_commands.hpp"

#include <fmt/format.h>

#include <charconv>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/app_manager.hpp"
#include "economy/currency.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "events/events_manager.hpp"
#include "game/game.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_data_template.hpp"
#include "staff/npc_staff_manager.hpp"

namespace game {
namespace {

// Also appended to the reply for an unknown command. It is kept by hand, so a command added to
// RunDevCommand needs an entry here too.
constexpr std::string_view kHelp =
    "coins|gems|edits N, days N, hire, fire NAME, unlock, event, save, load, log [N]";

// Splits on runs of whitespace, so a blank line gives an empty list. Quotes have no special
// meaning.
std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Gives a value only when the whole word is a number: "12" and "1e3" parse, while "12x" stops at
// the x and counts as no number, the same as a missing word.
std::optional<double> Number(const std::vector<std::string>& words, std::size_t at) {
  if (words.size() <= at) return std::nullopt;
  double value = 0;
  const std::string& text = words[at];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Joins the words from `from` onwards with single spaces, so "fire A B" with from = 1 gives "A B";
// with nothing left it gives an empty string.
std::string Rest(const std::vector<std::string>& words, std::size_t from) {
  std::string rest;
  for (std::size_t i = from; i < words.size(); ++i) rest += (rest.empty() ? "" : " ") + words[i];
  return rest;
}

// `name` is the asset's name, while words[0] is what was typed, used for the usage line. The cast
// is there because the currency must be changed in place, and the reply reads the balance back
// after the change. A negative N is passed on as it is.
std::string AddCurrency(Game& game, const std::string& name,
                        const std::vector<std::string>& words) {
  const auto amount = Number(words, 1);
  if (!amount) return "usage: " + words[0] + " N";
  auto* currency = const_cast<Currency*>(game.assets().Find<Currency>(name));
  if (currency == nullptr) return "no currency " + name;
  currency->Add(*amount, true);
  return fmt::format("{}: {}", name, engine::FormatN0(currency->Value()));
}

// The desk and template checks come before GetNPC is given the game's random source, so a hire
// turned down by them draws nothing from it. HireFree can still refuse, which shows as a null
// member.
std::string Hire(Game& game) {
  NPC::NPCStaffManager* roster = game.staff().roster;
  if (roster == nullptr) return "no roster";
  if (!roster->CanPurchaseMoreStaff()) return "no free desk";
  const auto* picked = game.assets().Find<NPC::NPCDataTemplate>("StarterTemplate");
  if (picked == nullptr) return "no staff template \"StarterTemplate\"";
  NPC::NPCSpawnData spawn;
  spawn.npc_data = picked->GetNPC(game.host().random());
  NPC::NPCController* member = roster->HireFree(spawn);
  return member != nullptr ? "hired " + member->npc_data().name : "the hire was refused";
}

// The name must match exactly, including case, and of two members with the same name only the
// first is tried. Returning straight after roster->Fire means the loop never goes on over a staff
// list that the firing may have changed.
std::string Fire(Game& game, const std::string& name) {
  if (name.empty()) return "usage: fire NAME";
  NPC::NPCStaffManager* roster = game.staff().roster;
  if (roster == nullptr) return "no roster";
  for (NPC::NPCController* member : game.staff().members())
    if (member->npc_data().name == name)
      return roster->Fire(member) ? "fired " + name : "cannot fire " + name + " (the last one?)";
  return "nobody called " + name;
}

// Counts only what this call newly discovers: entries already discovered are skipped, and a
// missing list adds nothing. Running it again once everything is discovered reports 0.
std::string Unlock(Game& game) {
  int discovered = 0;
  for (const char* kind : {"Categories", "Genres"})
    if (auto* list = game.assets().Find<Project::ProjectCategories>(kind))
      for (Project::ProjectCategory* category : list->Value())
        if (category != nullptr && !category->discovered() && category->Discover(true))
          ++discovered;
  return fmt::format("discovered {}", discovered);
}

// Needs a current project and no event under way, then starts the first event in list order that
// has not been triggered during this project. One command starts at most one event.
std::string StartEvent(Game& game) {
  Events::EventsManager* events = game.events().manager;
  if (events == nullptr) return "studio events are off";
  if (events->_current_project == nullptr || events->_current_project->Value() == nullptr)
    return "no project running";
  if (events->_event_in_progress) return "an event is in progress";
  for (Events::EventData* event : events->_events)
    if (event != nullptr && !event->triggered_this_project) {
      events->DoEvent(*event);
      return "started " + event->name();
    }
  return "every event of this project has happened";
}

// Shows 10 lines when the count is missing or is not a number. The file is read from start to end
// while the deque holds only the newest lines: with a count of 2, lines a, b, c leave b and c. A
// count of 0 or less leaves nothing.
std::string LogTail(Game& game, const std::vector<std::string>& words) {
  const int count = static_cast<int>(Number(words, 1).value_or(10));
  std::ifstream in(engine::DataFolder(game.options().data_folder) / "studio.log");
  if (!in) return "no log file";
  std::deque<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (static_cast<int>(lines.size()) > count) lines.pop_front();
  }
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::string RunDevCommand(Game& game, std::string_view line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return {};
  // Logged before the command is looked up, so unknown commands are recorded as well.
  engine::Log("[DevConsole] " + std::string(line));
  const std::string& command = words[0];
  if (command == "help") return std::string(kHelp);
  if (command == "coins") return AddCurrency(game, "Coins", words);
  if (command == "gems") return AddCurrency(game, "Gems", words);
  if (command == "edits") return AddCurrency(game, "Edits", words);
  if (command == "days") {
    const auto days = Number(words, 1);
    if (!days || *days <= 0) return "usage: days N";
    // Plays the frames here and now, so the call returns only after the last one. The frame total
    // is worked out once, before the first step.
    for (std::int64_t i = 0, frames = game.FramesForDays(*days); i < frames; ++i) game.Step();
    return fmt::format("played {} days", engine::FormatGeneral(*days));
  }
  if (command == "hire") return Hire(game);
  // "fire" alone passes an empty name, which Fire answers with its usage line.
  if (command == "fire") return Fire(game, Rest(words, 1));
  if (command == "unlock") return Unlock(game);
  if (command == "event") return StartEvent(game);
  if (command == "save") {
    if (game.app().app == nullptr) return "no app";
    game.app().app->Save();
    // The outcome is read from the game's save error, so it has to be checked after Save has run.
    return game.save_error().empty() ? "saved" : "save failed: " + game.save_error();
  }
  if (command == "load") {
    // The reply is returned without waiting to see how the reload turns out.
    game.RequestReload();
    return "playing on from the saves";
  }
  if (command == "log") return LogTail(game, words);
  return "unknown command \"" + command + "\"; " + std::string(kHelp);
}

}  // namespace game
