#pragma once

// The assets that hold the data sets. At start each holds the designer's template (container
// names, default entries, cloud flags, the data key); loading puts the set read from its file in
// its place, and every component reads the set through the asset.

#include <string_view>
#include <utility>

#include "engine/asset.hpp"
#include "persistence/user_data.hpp"

namespace User::Data {

template <class Set>
class UserDataContainer : public engine::Asset {
 public:
  Set data;

  // Puts `next` in place of the held set; callers waiting on the held set keep waiting.
  void Replace(Set next) {
    next.KeepWaitersOf(data);
    data = std::move(next);
  }

  template <class Table>
  static void Describe(Table& t) {
    t.Field("data", &UserDataContainer::data);
  }
};

class UserDataPersistentContainer : public UserDataContainer<UserDataPersistent> {
 public:
  static constexpr std::string_view kTypeName = "UserDataPersistentContainer";
};

class UserDataWorldContainer : public UserDataContainer<UserDataWorld> {
 public:
  static constexpr std::string_view kTypeName = "UserDataWorldContainer";
};

class UserDataServerSideContainer : public UserDataContainer<UserDataServerSide> {
 public:
  static constexpr std::string_view kTypeName = "UserDataServerSideContainer";
};

}  // namespace User::Data
