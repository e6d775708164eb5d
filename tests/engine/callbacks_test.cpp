// Callback lists: order, duplicates, and changes made by callbacks while the list runs.
#include "engine/callbacks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::CallbackList;

// Callbacks A, B and C in that order; one of them removes others while the list runs.
TEST(CallbackListTest, CallbacksRemovedDuringARunAreSkippedAndNobodyRunsTwice) {
  struct Case {
    const char* label;
    const char* remover;
    std::vector<const char*> removed;
    std::vector<std::string> expected;
    std::vector<std::string> expected_next;
  };
  const std::vector<Case> cases = {
      {"first removes the last", "A", {"C"}, {"A", "B"}, {"A", "B"}},
      {"last removes the first", "C", {"A"}, {"A", "B", "C"}, {"B", "C"}},
      {"middle removes both", "B", {"A", "C"}, {"A", "B"}, {"B"}},
      {"first removes itself", "A", {"A"}, {"A", "B", "C"}, {"B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CallbackList<> list;
    std::vector<std::string> journal;
    bool removing = true;
    for (const char* name : {"A", "B", "C"}) {
      const std::string me = name;
      list.Add({nullptr, me}, [&, me] {
        journal.push_back(me);
        if (!removing || me != c.remover) return;
        for (const char* other : c.removed) list.Remove({nullptr, other});
      });
    }
    list.Invoke();
    EXPECT_EQ(journal, c.expected);
    removing = false;
    journal.clear();
    list.Invoke();
    EXPECT_EQ(journal, c.expected_next);
  }
}

TEST(CallbackListTest, AddedDuringARunWaitsForTheNextAndNestedRunsSeeTheSameList) {
  CallbackList<int> list;
  std::vector<std::string> journal;
  bool first = true;
  list.Add({nullptr, "A"}, [&](int depth) {
    journal.push_back("A" + std::to_string(depth));
    if (!first) return;
    first = false;
    list.Add({nullptr, "D"}, [&](int d) { journal.push_back("D" + std::to_string(d)); });
    list.Invoke(1);  // the nested run is a run of its own: it calls the new one
  });
  list.Add({nullptr, "B"}, [&](int depth) {
    journal.push_back("B" + std::to_string(depth));
    if (depth == 1) list.Remove({nullptr, "A"});
  });
  list.Invoke(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"A0", "A1", "B1", "D1", "B0"}));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.FirstName(), "B");
}

}  // namespace
