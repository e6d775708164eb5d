#pragma once

namespace Project {

// The per-world saved state of one category or genre (the world data set's
// `category_save_data` table).
struct ProjectCategorySaveData {
  bool discovered = false;  // the category is unlocked

  template <class Table>
  static void Describe(Table& t) {
    t.Field("discovered", &ProjectCategorySaveData::discovered);
  }

  friend bool operator==(const ProjectCategorySaveData&, const ProjectCategorySaveData&) = default;
};

}  // namespace Project
