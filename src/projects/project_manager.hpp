#pragma once

// Owns the studio's current project: starts it from the new-project flow's settings, forwards
// the staff's contributions to it, pauses the calendar for the editing prompt, completes it
// (combo discovered, XP to category and genre), and saves and restores the current project, the
// projects on sale and the history of finished ones in the world data set.

#include <memory>
#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"
#include "projects/project_catalogue.hpp"
#include "projects/project_save_data.hpp"

namespace Project {

class ProjectManager : public engine::Component {
 public:
  std::vector<ProjectType*> _valid_types;
  ProjectCategories* _valid_categories = nullptr;
  ProjectCategories* _valid_genres = nullptr;
  ProjectQualities* _valid_qualities = nullptr;
  Utilities::Generic::SharedSpriteList* _reviewer_icons = nullptr;
  TimeManager* _time_manager = nullptr;  // set by the composition
  GameEvent* _project_started = nullptr;
  GameEvent* _project_completed = nullptr;
  GameEvent* _resume_sales = nullptr;
  GameEvent* _prompt_for_editing = nullptr;
  GameEvent* _project_started_analytics = nullptr;
  SharedProject* _current_project = nullptr;
  SharedProjects* _current_sales_projects = nullptr;
  Currency* _edits = nullptr;
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_valid_types", &ProjectManager::_valid_types);
    t.Field("_valid_categories", &ProjectManager::_valid_categories);
    t.Field("_valid_genres", &ProjectManager::_valid_genres);
    t.Field("_valid_qualities", &ProjectManager::_valid_qualities);
    t.Field("_reviewer_icons", &ProjectManager::_reviewer_icons);
    t.Field("_project_started", &ProjectManager::_project_started);
    t.Field("_project_completed", &ProjectManager::_project_completed);
    t.Field("_resume_sales", &ProjectManager::_resume_sales);
    t.Field("_prompt_for_editing", &ProjectManager::_prompt_for_editing);
    t.Field("_project_started_analytics", &ProjectManager::_project_started_analytics);
    t.Field("_current_project", &ProjectManager::_current_project);
    t.Field("_current_sales_projects", &ProjectManager::_current_sales_projects);
    t.Field("_edits", &ProjectManager::_edits);
    t.Field("_user_data_word", &ProjectManager::_user_data_word);
  }

  Project* current_project() const;

  // The payload of the start channel: a ProjectSettings.
  void StartNewProject(const engine::Box& project_settings_object);
  void StartNewProject(const ProjectSettings& settings);
  // The payload of the staff's contribute channel: a ProjectAdjustment.
  void AdjustProject(const engine::Box& project_data);
  void AdjustProject(const ContributionCounts& contributions, const BlockerCounts& blockers);
  void AdjustContribution(const ProjectContribution* contribution, std::int32_t count);
  void AdjustBlocker(const ProjectBlocker* blocker, std::int32_t count);
  void ProjectContributionsFinished();
  void CompleteProject();
  // The player's answer to the editing prompt: true edits, false completes now.
  void ProceedWithEditing(bool status);

  void Save();
  void Load();
  void SaveProject(const Project* project, const std::string& key);
  void SaveProjects(const std::vector<std::shared_ptr<Project>>& projects, const std::string& key);
  void LoadCurrentProject();
  void LoadCurrentSalesProjects();
  // Null when the record cannot describe a project (no settings, or keys matching no asset).
  std::shared_ptr<Project> LoadProject(const ProjectSaveData& project_save_data);
  // The payload of the sales-finished channel: the Project whose sales ended.
  void SaveSalesProjectToPast(const engine::Box& project_object);

  static ProjectSaveData MakeSaveData(const Project* project);
  static ProjectSaveDataSimple MakeHistoryEntry(const Project& project);

  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<Project> MakeProject(const ProjectSettings& settings);
  void Raise(GameEvent* channel, bool started);
  void PauseCalendar(bool paused);
};

}  // namespace Project
