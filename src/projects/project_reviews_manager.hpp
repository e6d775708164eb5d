/*
 * Declares the review generator's tuning data and its entry points.
 * GenerateReviewsForCurrentProject resolves the shared project and hands it to GenerateReviews,
 * which can also be called directly and combines the three scoring methods. The curves, icon list
 * and shared project are raw pointers that start null, and the code checks each before use.
 */
#pragma once

// Writes a project's reviews when it completes: each critic scores the work put in, the blockers
// they find and the category-genre combo, then picks a fitting text and a reviewer image.

#include <cstdint>
#include <string>
#include <vector>

#include "core/shared.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "projects/project.hpp"

namespace Project {

// A review text and the closed score range it fits.
struct ReviewText {
  std::string text;
  // The default bounds span the full clamped score range, so an entry that keeps them fits every
  // review.
  float lower_bound_review_score = 0;
  float upper_bound_review_score = 10;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("text", &ReviewText::text);
    t.Field("lower_bound_review_score", &ReviewText::lower_bound_review_score);
    t.Field("upper_bound_review_score", &ReviewText::upper_bound_review_score);
  }
};

class ProjectReviewsManager : public engine::Component {
 public:
  SharedProject* _current_project = nullptr;
  AnimationCurveSO* _contribution_score_curve = nullptr;
  // Sampled at the number of blockers a critic found, not at the project's total.
  AnimationCurveSO* _blocker_penalty_curve = nullptr;
  // Sampled at the numeric value of the combo rating; the result multiplies the score.
  AnimationCurveSO* _project_combo_rating_bonus_curve = nullptr;
  // The two multipliers span the random range around the curve value: 0.5 and 1.5 turn 6 into a
  // draw between 3 and 9. At the default of 1 both ends coincide and there is no spread.
  float _contribution_lower_bound_multiplier = 1;
  float _contribution_upper_bound_multiplier = 1;
  // Chance that a critic notices one blocker, tested separately for each.
  float _find_blocker_probability = 0.5f;
  float _penalty_lower_bound_multiplier = 1;
  float _penalty_upper_bound_multiplier = 1;
  Utilities::Generic::SharedSpriteList* _reviewer_icons = nullptr;
  std::vector<ReviewText> _review_text_options;
  // Below 1, the project gets an empty review list and keeps the initial average.
  std::int32_t _reviews_to_do = 4;
  engine::Random* _random = nullptr;  // none: the host's

  // Lists the fields by name; _random is left out and has to be set from code.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &ProjectReviewsManager::_current_project);
    t.Field("_contribution_score_curve", &ProjectReviewsManager::_contribution_score_curve);
    t.Field("_blocker_penalty_curve", &ProjectReviewsManager::_blocker_penalty_curve);
    t.Field("_project_combo_rating_bonus_curve",
            &ProjectReviewsManager::_project_combo_rating_bonus_curve);
    t.Field("_contribution_lower_bound_multiplier",
            &ProjectReviewsManager::_contribution_lower_bound_multiplier);
    t.Field("_contribution_upper_bound_multiplier",
            &ProjectReviewsManager::_contribution_upper_bound_multiplier);
    t.Field("_find_blocker_probability", &ProjectReviewsManager::_find_blocker_probability);
    t.Field("_penalty_lower_bound_multiplier",
            &ProjectReviewsManager::_penalty_lower_bound_multiplier);
    t.Field("_penalty_upper_bound_multiplier",
            &ProjectReviewsManager::_penalty_upper_bound_multiplier);
    t.Field("_reviewer_icons", &ProjectReviewsManager::_reviewer_icons);
    t.Field("_review_text_options", &ProjectReviewsManager::_review_text_options);
    t.Field("_reviews_to_do", &ProjectReviewsManager::_reviews_to_do);
  }

  void GenerateReviewsForCurrentProject();
  void GenerateReviews(Project& project);
  float GetScoreFromTotalContributions(float total_contributions);
  float GetScoreFromTotalBlockers(float total_blockers);
  // Draws no random number, and its result is not yet clamped.
  float AdjustReviewScoreForCategoryAndGenre(float review_score, const Project& project) const;

 private:
  engine::Random& random();
};

}  // namespace Project
