#pragma once

// The studio's user base: users per user type, each type with its own appetite for a project of
// a given review score, and the marketing campaigns that grow it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/shared.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/asset.hpp"
#include "engine/random.hpp"
#include "persistence/user_data_containers.hpp"

namespace Marketing {

class MarketingUserType : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "MarketingUserType";
  std::string display_name;
  std::string key;   // the save key of this type's count
  std::string icon;  // a sprite name
  MinMaxFloat chance_to_purchase;
  MinMaxFloat chance_to_purchase_multiple;
  AnimationCurveSO* chance_to_purchase_ac = nullptr;
  AnimationCurveSO* chance_to_purchase_multiple_ac = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &MarketingUserType::display_name);
    t.Field("key", &MarketingUserType::key);
    t.Field("icon", &MarketingUserType::icon);
    t.Field("chance_to_purchase", &MarketingUserType::chance_to_purchase);
    t.Field("chance_to_purchase_multiple", &MarketingUserType::chance_to_purchase_multiple);
    t.Field("chance_to_purchase_ac", &MarketingUserType::chance_to_purchase_ac);
    t.Field("chance_to_purchase_multiple_ac", &MarketingUserType::chance_to_purchase_multiple_ac);
  }

  float GetPercentUsersPurchased(float review_score, float max_review_score) const;
  float GetPercentUsersPurchasedMultiple(float review_score, float max_review_score) const;
};

// Users (or amounts) per type, in insertion order.
using UserCounts = std::vector<std::pair<MarketingUserType*, float>>;

// The player's users; kept in the persistent data set, so prestige and worlds keep them.
class CurrentUserBase : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "CurrentUserBase";
  UserCounts dictionary;
  User::Data::UserDataPersistentContainer* _user_data_persistent = nullptr;
  std::vector<MarketingUserType*> _marketing_user_types;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_user_data_persistent", &CurrentUserBase::_user_data_persistent);
    t.Field("_marketing_user_types", &CurrentUserBase::_marketing_user_types);
  }

  void OnEnable() override { Setup(); }
  void Setup();
  void Load();
  void Save();
  float GetCount() const;
  float CountOf(const MarketingUserType* type) const;
  void Add(const UserCounts& results);
  float GetUnitsSold(float average_review_score) const;
};

struct MarketingAcquisitionChance {
  AnimationCurveSO* chance_to_acquire = nullptr;
  MinMaxFloat amount_to_acquire;
  MarketingUserType* marketing_user_type = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("chance_to_acquire", &MarketingAcquisitionChance::chance_to_acquire);
    t.Field("amount_to_acquire", &MarketingAcquisitionChance::amount_to_acquire);
    t.Field("marketing_user_type", &MarketingAcquisitionChance::marketing_user_type);
  }

  std::int32_t GetResult(engine::Random& random) const;
};

// One kind of campaign.
class MarketingOption : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "MarketingOption";
  std::string key;
  std::string display_name;
  std::string icon;
  float power = 0;  // shown as hype
  float cost = 0;
  std::int32_t duration_seconds = 0;
  std::vector<MarketingAcquisitionChance> marketing_acquisition_chances;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("key", &MarketingOption::key);
    t.Field("display_name", &MarketingOption::display_name);
    t.Field("icon", &MarketingOption::icon);
    t.Field("power", &MarketingOption::power);
    t.Field("cost", &MarketingOption::cost);
    t.Field("duration_seconds", &MarketingOption::duration_seconds);
    t.Field("marketing_acquisition_chances", &MarketingOption::marketing_acquisition_chances);
  }

  // Users won per type; a later chance for the same type replaces the earlier value.
  UserCounts GetResults(engine::Random& random) const;
  MinMaxFloat GetAudienceRange() const;
  std::string HypeText() const;  // "<b>+5</b> \n Hype"
};

class MarketingOptions : public Utilities::Generic::Shared<std::vector<MarketingOption*>> {
 public:
  static constexpr std::string_view kTypeName = "MarketingOptions";
};

// The payload of the results channel.
struct MarketingResults {
  std::string date;  // "year.month.week"
  MarketingOption* marketing_option = nullptr;
  UserCounts results;
};

}  // namespace Marketing
