/*
 * Runs the current project from start to completion and converts projects to and from saved
 * records. StartNewProject puts a project in the shared value and subscribes it to the calendar;
 * staff output arrives through AdjustProject; the project is given callbacks to
 * ProjectContributionsFinished and CompleteProject, which pause the calendar and raise events.
 * ProceedWithEditing carries the answer to the editing prompt. Start clears the shared project and
 * waits for the world data set before Load rebuilds the current and on-sale projects, matching
 * saved keys against the catalogue lists.
 */
#include "projects/project_manager.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace Project {
namespace {

// Returns null for an absent key as well as for an unknown one, so callers need a single check.
// Empty slots in the list are skipped, and the first of several assets with the same key wins.
template <class T>
T* FirstWithKey(const std::vector<T*>& list, const std::optional<std::string>& key) {
  if (!key) return nullptr;
  for (T* item : list)
    if (item != nullptr && item->key == *key) return item;
  return nullptr;
}

// The map sorts by key, so the type's order is lost here and CountsFromKeys has to restore it. Two
// kinds with the same key would share one entry, the later count replacing the earlier.
template <class K>
std::map<std::string, std::int32_t> CountsByKey(const CountList<K>& counts) {
  std::map<std::string, std::int32_t> by_key;
  for (const auto& [kind, count] : counts)
    if (kind != nullptr) by_key[kind->key] = count;
  return by_key;
}

// Saved counts for the kinds the type tracks; keys of unknown kinds are dropped.
template <class K>
CountList<K> CountsFromKeys(const std::map<std::string, std::int32_t>& saved,
                            const std::vector<K*>& kinds) {
  // For kinds [story, art] and saved counts art 4, old 2, story -1, the loop keeps art 4, drops
  // old and raises story to 0; the sort then gives story 0, art 4.
  CountList<K> counts;
  for (const auto& [key, count] : saved) {
    K* kind = FirstWithKey(kinds, std::optional<std::string>(key));
    if (kind == nullptr) continue;
    counts.emplace_back(kind, std::max(count, 0));
  }
  // In the order of the type's list, so that logs and panels list them the same way.
  std::stable_sort(counts.begin(), counts.end(), [&kinds](const auto& a, const auto& b) {
    return std::find(kinds.begin(), kinds.end(), a.first) <
           std::find(kinds.begin(), kinds.end(), b.first);
  });
  return counts;
}

// Returns a reference, so the null case needs an empty list that outlives the call; hence the
// static.
const std::vector<ProjectCategory*>& CategoriesOf(const ProjectCategories* categories) {
  static const std::vector<ProjectCategory*> kNone;
  return categories == nullptr ? kNone : categories->Value();
}

}  // namespace

Project* ProjectManager::current_project() const {
  return _current_project == nullptr ? nullptr : _current_project->Value().get();
}

void ProjectManager::Start() {
  // The shared value can still hold an earlier project, and LoadCurrentProject leaves it untouched
  // when there is no usable record, so it is cleared first.
  if (_current_project != nullptr) _current_project->SetValue(nullptr);
  if (_user_data_word != nullptr) {
    _user_data_word->data.IsLoaded({this, "Load"}, [this] { Load(); });
  } else {
    engine::LogWarning("[" + name() + "] no world data set: projects are not saved");
  }
}

void ProjectManager::OnDestroy() {
  // Must name the same pair that Start registered, because the waiting callback captured this.
  if (_user_data_word != nullptr) _user_data_word->data.StopWaiting({this, "Load"});
  // The projects outlive this component in the shared values; they must not call back into it.
  if (Project* project = current_project()) project->UnsubscribeFromCalendar();
}

void ProjectManager::Raise(GameEvent* channel, bool started) {
  if (channel != nullptr) channel->Raise(name(), started);
}

void ProjectManager::PauseCalendar(bool paused) {
  if (_time_manager != nullptr) _time_manager->Pause(paused);
}

// Both callbacks capture this, and they act on whatever project is current when they run, not on
// the project that called.
std::shared_ptr<Project> ProjectManager::MakeProject(const ProjectSettings& settings) {
  return std::make_shared<Project>(
      settings, TimeManager::GetDateTimeData(), [this] { CompleteProject(); },
      [this] { ProjectContributionsFinished(); });
}

void ProjectManager::StartNewProject(const engine::Box& project_settings_object) {
  const auto* settings = project_settings_object.As<ProjectSettings>();
  Project* current = current_project();
  if (current != nullptr && (current->settings.type == nullptr || !current->completed)) return;
  if (settings == nullptr) return;
  StartNewProject(*settings);
}

void ProjectManager::StartNewProject(const ProjectSettings& settings) {
  Project* current = current_project();
  // A finished project may be replaced, but a running one, or one without a type, blocks the
  // start. The test is repeated here because this overload can be called directly.
  if (current != nullptr && (current->settings.type == nullptr || !current->completed)) return;
  if (_current_project == nullptr) {
    engine::LogWarning("[" + name() + "] no shared current project: cannot start one");
    return;
  }
  std::shared_ptr<Project> project = MakeProject(settings);
  _current_project->SetValue(project);
  // Subscribing follows SetValue because the project's callbacks find it through
  // current_project(); a tick before that would act on the previous project or none.
  project->SubscribeToCalendar();
  Raise(_project_started, true);
  Raise(_project_started_analytics, true);
}

void ProjectManager::AdjustProject(const engine::Box& project_data) {
  const auto* adjustment = project_data.As<ProjectAdjustment>();
  if (adjustment == nullptr) return;
  AdjustProject(adjustment->contributions, adjustment->blockers);
}

void ProjectManager::AdjustProject(const ContributionCounts& contributions,
                                   const BlockerCounts& blockers) {
  const Project* current = current_project();
  // Output that arrives here after completion is dropped. AdjustContribution and AdjustBlocker do
  // not make this check themselves, so a direct call bypasses it.
  if (current == nullptr || current->completed) return;
  for (const auto& [contribution, count] : contributions) AdjustContribution(contribution, count);
  for (const auto& [blocker, count] : blockers) AdjustBlocker(blocker, count);
}

void ProjectManager::AdjustContribution(const ProjectContribution* contribution,
                                        std::int32_t count) {
  if (Project* current = current_project()) current->AdjustContribution(contribution, count);
}

void ProjectManager::AdjustBlocker(const ProjectBlocker* blocker, std::int32_t count) {
  Project* current = current_project();
  if (current == nullptr) return;
  // Each blocker staff remove earns one edit, even where the count already stands at 0.
  if (count < 0 && _edits != nullptr) _edits->Add(-static_cast<double>(count), true);
  current->AdjustBlocker(blocker, count);
}

void ProjectManager::ProjectContributionsFinished() {
  Project* current = current_project();
  if (current != nullptr) {
    engine::Log("Project: " + current->settings.name);
    engine::Log("------------------");
    engine::Log("Type: " + (current->settings.type == nullptr
                                ? std::string()
                                : current->settings.type->display_name));
    engine::Log("Contributions: ");
    for (const auto& [contribution, count] : current->project_contributions)
      engine::Log(engine::FormatComposite("{0}: {1}", {contribution->name_text, count}));
    engine::Log("Blockers: ");
    for (const auto& [blocker, count] : current->project_blockers)
      engine::Log(engine::FormatComposite("{0}: {1}", {blocker->name_text, count}));
    engine::Log("------------------");
  }
  // Time stands still while the question about editing is open; ProceedWithEditing resumes it.
  PauseCalendar(true);
  Raise(_prompt_for_editing, true);
}

void ProjectManager::ProceedWithEditing(bool status) {
  // Resuming comes first: when editing is declined, the completion callback pauses the calendar
  // again, and resuming afterwards would undo that pause.
  PauseCalendar(false);
  Project* current = current_project();
  if (current == nullptr || current->completed) return;
  if (status) {
    current->in_editing_stage = true;
  } else {
    current->CompleteProject();
  }
}

void ProjectManager::CompleteProject() {
  PauseCalendar(true);
  Project* current = current_project();
  if (current != nullptr) {
    current->UnsubscribeFromCalendar();
    ProjectCategory* category = current->settings.category;
    ProjectCategory* genre = current->settings.genre;
    // Looks only in the category's own combos; the genre's list is not consulted, and a missing
    // pairing changes nothing.
    if (category != nullptr) category->DiscoverCombo(genre);
    // With 40 contributions and 12 blockers, total is 28, and the genre and the category each
    // receive the full 28 XP rather than a share.
    const float total = static_cast<float>(current->GetTotalContributions()) -
                        static_cast<float>(current->GetTotalBlockers());
    if (genre != nullptr && genre->xp_system != nullptr) genre->xp_system->Add(total);
    if (category != nullptr && category->xp_system != nullptr) category->xp_system->Add(total);
  }
  Raise(_project_started, false);
  Raise(_project_completed, true);
}

// --- Saving ----------------------------------------------------------------------------------

ProjectSaveData ProjectManager::MakeSaveData(const Project* project) {
  ProjectSaveData record;
  // A missing or untyped project gives a record without settings, which the loading code skips.
  if (project == nullptr || project->settings.type == nullptr) return record;
  const ProjectSettings& settings = project->settings;
  ProjectSettingsSaveData saved_settings;
  // With any pick missing, the settings are stored without keys, and LoadProject then rejects the
  // record because no type can be found.
  if (settings.genre != nullptr && settings.category != nullptr && settings.quality != nullptr) {
    saved_settings.name = settings.name;
    saved_settings.type_key = settings.type->key;
    saved_settings.category_key = settings.category->key;
    saved_settings.genre_key = settings.genre->key;
    saved_settings.quality_key = settings.quality->key;
  }
  record.settings = saved_settings;
  record.project_contributions = CountsByKey(project->project_contributions);
  record.project_blockers = CountsByKey(project->project_blockers);
  if (project->reviews) {
    for (const ProjectReview& review : project->reviews->list) {
      ProjectReviewSaveData saved{review.score, review.text, std::nullopt};
      if (!review.reviewer_icon.empty()) saved.reviewer_icon_key = review.reviewer_icon;
      record.reviews.list.push_back(std::move(saved));
    }
    record.reviews.average_review_score = project->reviews->average_review_score;
  }
  record.sales = project->sales;
  record.completed = project->completed;
  record.completion_percentage = project->completion_percentage;
  record.start_date_time = project->start_date_time();
  record.finish_date_time = project->finish_date_time();
  record.in_editing_stage = project->in_editing_stage;
  return record;
}

ProjectSaveDataSimple ProjectManager::MakeHistoryEntry(const Project& project) {
  const ProjectSettings& settings = project.settings;
  ProjectSaveDataSimple entry;
  entry.name = settings.name;
  if (settings.type != nullptr) entry.type_key = settings.type->key;
  if (settings.category != nullptr) entry.category_key = settings.category->key;
  if (settings.genre != nullptr) entry.genre_key = settings.genre->key;
  if (settings.quality != nullptr) entry.quality_key = settings.quality->key;
  // A project without reviews or sales data enters the history with 0 for the figure concerned.
  entry.rating = project.reviews ? project.reviews->average_review_score : 0.0f;
  entry.sales = project.sales ? project.sales->GetTotalRevenue() : 0.0f;
  entry.start_date_time = project.start_date_time();
  entry.finish_date_time = project.finish_date_time();
  return entry;
}

void ProjectManager::SaveProject(const Project* project, const std::string& key) {
  if (_user_data_word == nullptr) return;
  std::string record_key = key;
  if (record_key.empty() && project != nullptr) record_key = project->settings.name;
  // Records are stored as lists, so a single project becomes a list of one; a null project
  // replaces the earlier record with a blank one.
  _user_data_word->data.projects.Set(record_key, {MakeSaveData(project)});
}

void ProjectManager::SaveProjects(const std::vector<std::shared_ptr<Project>>& projects,
                                  const std::string& key) {
  if (_user_data_word == nullptr) return;
  std::vector<ProjectSaveData> records;
  records.reserve(projects.size());
  for (const auto& project : projects) records.push_back(MakeSaveData(project.get()));
  _user_data_word->data.projects.Set(key, std::move(records));
}

void ProjectManager::Save() {
  SaveProject(current_project(), "current_project");
  static const std::vector<std::shared_ptr<Project>> kNone;
  // Both arms name existing lists, so the reference binds without a copy; kNone covers both a
  // missing asset and a list not yet made.
  const auto& on_sale = _current_sales_projects != nullptr && _current_sales_projects->Value()
                            ? *_current_sales_projects->Value()
                            : kNone;
  SaveProjects(on_sale, "current_sales_projects");
}

// --- Loading ---------------------------------------------------------------------------------

void ProjectManager::Load() {
  LoadCurrentProject();
  LoadCurrentSalesProjects();
}

void ProjectManager::LoadCurrentProject() {
  if (_user_data_word == nullptr || _current_project == nullptr) return;
  const auto records = _user_data_word->data.projects.Get("current_project", {});
  if (records.empty() || !records.front().settings) return;
  std::shared_ptr<Project> project = LoadProject(records.front());
  if (project == nullptr) return;
  _current_project->SetValue(project);
  // A completed project becomes current again but gets no calendar subscription and no start
  // event; StartNewProject can replace it.
  if (project->completed) return;
  project->SubscribeToCalendar();
  Raise(_project_started, true);
}

void ProjectManager::LoadCurrentSalesProjects() {
  if (_current_sales_projects == nullptr) return;
  // The list is made and emptied before the data is checked, so it exists even without a save. It
  // is filled in place, which does not invoke OnValueChanged; _resume_sales is the signal that the
  // projects are back.
  auto& list = _current_sales_projects->Ensure();
  list.clear();
  if (_user_data_word == nullptr) return;
  const auto records = _user_data_word->data.projects.Get("current_sales_projects", {});
  if (records.empty()) return;
  for (const ProjectSaveData& record : records) {
    if (!record.settings) continue;
    if (std::shared_ptr<Project> project = LoadProject(record)) list.push_back(std::move(project));
  }
  Raise(_resume_sales, true);
}

std::shared_ptr<Project> ProjectManager::LoadProject(const ProjectSaveData& record) {
  if (!record.settings) return nullptr;
  const ProjectSettingsSaveData& saved = *record.settings;
  ProjectSettings settings;
  settings.name = saved.name.value_or("");
  settings.type = FirstWithKey(_valid_types, saved.type_key);
  settings.genre = FirstWithKey(CategoriesOf(_valid_genres), saved.genre_key);
  settings.category = FirstWithKey(CategoriesOf(_valid_categories), saved.category_key);
  if (_valid_qualities != nullptr)
    settings.quality = FirstWithKey(_valid_qualities->Value(), saved.quality_key);
  // A project without its catalogue entries could never be worked on, reviewed or sold; and a
  // current project without a type would block every new start.
  if (settings.type == nullptr || settings.genre == nullptr || settings.category == nullptr ||
      settings.quality == nullptr) {
    engine::LogWarning("[" + name() + "] LoadProject: skipping \"" + settings.name +
                       "\", its type, category, genre or quality is not in the catalogue");
    return nullptr;
  }

  ProjectReviews reviews;
  reviews.average_review_score = record.reviews.average_review_score;
  for (const ProjectReviewSaveData& saved_review : record.reviews.list) {
    ProjectReview review{saved_review.score, saved_review.text, {}};
    if (saved_review.reviewer_icon_key && _reviewer_icons != nullptr) {
      const auto& icons = _reviewer_icons->Value();
      // An icon that is not in the list is dropped, while the review keeps its score and text.
      if (std::find(icons.begin(), icons.end(), *saved_review.reviewer_icon_key) != icons.end())
        review.reviewer_icon = *saved_review.reviewer_icon_key;
    }
    reviews.list.push_back(std::move(review));
  }

  // Refers to the catalogue asset rather than to settings, so it stays valid when settings is
  // moved from.
  const ProjectType& type = *settings.type;
  return std::make_shared<Project>(
      std::move(settings), record.start_date_time, record.finish_date_time, std::move(reviews),
      record.sales, CountsFromKeys(record.project_contributions, type.valid_contributions),
      CountsFromKeys(record.project_blockers, type.valid_blockers), record.completed,
      record.in_editing_stage, record.completion_percentage, [this] { CompleteProject(); },
      [this] { ProjectContributionsFinished(); });
}

void ProjectManager::SaveSalesProjectToPast(const engine::Box& project_object) {
  const auto* project = project_object.As<Project>();
  if (project == nullptr || _user_data_word == nullptr) return;
  auto& history = _user_data_word->data.projects_past;
  // Works on a copy and hands it back through SetValue, instead of changing the stored list
  // directly.
  auto entries = history.Value();
  entries.push_back(MakeHistoryEntry(*project));
  history.SetValue(std::move(entries));
}

}  // namespace Project
