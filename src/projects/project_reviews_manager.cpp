/*
 * Fills a project's review list and average score, rebuilding both on each run. GenerateReviews
 * reads the contribution and blocker totals once, then for every review draws a fresh score from
 * them, scales it by the combo rating, clamps it and uses the result to choose a text. Random
 * draws all go through random(), so their order affects the outcome when a seeded generator is
 * set.
 */
#include "projects/project_reviews_manager.hpp"

#include <algorithm>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace Project {
namespace {
// A missing curve counts as 0. In the score sum that drops one term, but for the combo curve,
// which multiplies, it brings the whole score to 0.
float At(const AnimationCurveSO* curve, float t) {
  return curve == nullptr ? 0.0f : curve->Evaluate(t);
}
}  // namespace

engine::Random& ProjectReviewsManager::random() {
  return _random != nullptr ? *_random : host().random();
}

void ProjectReviewsManager::GenerateReviewsForCurrentProject() {
  if (_current_project == nullptr || _current_project->Value() == nullptr) {
    engine::LogWarning("[ProjectReviewsManager] no current project to review");
    return;
  }
  GenerateReviews(*_current_project->Value());
}

void ProjectReviewsManager::GenerateReviews(Project& project) {
  // Starts from an empty record, so earlier reviews are dropped even when the early return below
  // leaves the list empty.
  project.reviews = ProjectReviews{};
  ProjectReviews& reviews = *project.reviews;
  const auto contributions = static_cast<float>(project.GetTotalContributions());
  const auto blockers = static_cast<float>(project.GetTotalBlockers());
  // With no reviews asked for there is nothing to average; the score stays 0.
  if (_reviews_to_do < 1) return;
  const std::vector<std::string> no_icons;
  const auto& icons = _reviewer_icons == nullptr ? no_icons : _reviewer_icons->Value();
  float sum = 0;
  std::vector<const ReviewText*> candidates;
  for (std::int32_t i = 0; i < _reviews_to_do; ++i) {
    // Both parts are redrawn per review, so critics of one project can disagree. The blocker part
    // is added, so it lowers the score only where its curve is negative.
    float score =
        GetScoreFromTotalContributions(contributions) + GetScoreFromTotalBlockers(blockers);
    score = AdjustReviewScoreForCategoryAndGenre(score, project);
    // Clamping comes after the combo factor: a sum of 8 with factor 1.5 gives 12 and is stored as
    // 10.
    score = std::clamp(score, 0.0f, 10.0f);
    ProjectReview review;
    review.score = score;
    if (!icons.empty())
      review.reviewer_icon =
          icons[static_cast<std::size_t>(random().Range(0, static_cast<int>(icons.size())))];
    candidates.clear();
    // Both bounds are inclusive, so a score of 5 fits a 0 to 5 text and a 5 to 10 text alike, and
    // either may be drawn.
    for (const ReviewText& option : _review_text_options)
      if (option.lower_bound_review_score <= score && score <= option.upper_bound_review_score)
        candidates.push_back(&option);
    // Without a fitting text the review is still added, with its text left unset, and still counts
    // in the average.
    if (candidates.empty()) {
      engine::Log("[ProjectReviewsManager] Couldn't find an applicable ReviewText option");
    } else {
      review.text = candidates[static_cast<std::size_t>(
                                   random().Range(0, static_cast<int>(candidates.size())))]
                        ->text;
    }
    reviews.list.push_back(std::move(review));
    sum += score;
  }
  // Every pass adds exactly one review, so the divisor equals the list size: 6, 8, 7 and 7 sum to
  // 28 and average 7.
  reviews.average_review_score = sum / static_cast<float>(_reviews_to_do);
}

float ProjectReviewsManager::GetScoreFromTotalContributions(float total_contributions) {
  const float v = At(_contribution_score_curve, total_contributions);
  return random().Range(v * _contribution_lower_bound_multiplier,
                        v * _contribution_upper_bound_multiplier);
}

float ProjectReviewsManager::GetScoreFromTotalBlockers(float total_blockers) {
  int found = 0;
  // One draw per blocker. With 3 blockers, probability 0.5 and draws 0.2, 0.7 and 0.5, two are
  // found, and the curve is sampled at 2.
  for (int trials = 0; static_cast<float>(trials) < total_blockers; ++trials)
    if (random().Value() <= _find_blocker_probability) ++found;
  const float v = At(_blocker_penalty_curve, static_cast<float>(found));
  return random().Range(v * _penalty_lower_bound_multiplier, v * _penalty_upper_bound_multiplier);
}

float ProjectReviewsManager::AdjustReviewScoreForCategoryAndGenre(float review_score,
                                                                  const Project& project) const {
  const ProjectCategory* category = project.settings.category;
  const ProjectCategoryComboRating rating = category == nullptr
                                                ? ProjectCategoryComboRating::Nothing
                                                : category->GetComboRating(project.settings.genre);
  return At(_project_combo_rating_bonus_curve, static_cast<float>(rating)) * review_score;
}

}  // namespace Project
