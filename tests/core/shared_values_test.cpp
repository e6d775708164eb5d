/*
 * Checks small shared building blocks: observable values with random picks, singletons made on
 * demand, short money amounts and string splitting. The value tests subscribe a lambda to a change
 * list, set values and compare what the lambda recorded, so the order of subscribing and setting
 * decides what is seen. The singleton tests run against a test host and touch static state, which
 * their fixture clears before and after each test. The number and splitting tests are plain calls
 * without a host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display_number_converter.hpp"
#include "core/shared.hpp"
#include "core/singleton.hpp"
#include "core/string_extensions.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::HostTest;
using namespace Utilities;
using namespace Utilities::Generic;

// --- Shared values ---------------------------------------------------------------------------

using SharedValueTest = HostTest;

TEST_F(SharedValueTest, EverySetNotifiesOnceAndOnlyTheBoolPassesItsValue) {
  SharedDouble money;
  // Set before anyone subscribes, so this 5 is not recorded; the 5 in seen comes from the repeated
  // set below.
  money.SetValue(5);
  std::vector<double> seen;
  money.OnValueChanged.Add({nullptr, "Seen"}, [&] { seen.push_back(money.Value()); });
  money.SetValue(5);  // unchanged value: still one notification
  money.SetValue(7.5);
  EXPECT_EQ(seen, (std::vector<double>{5, 7.5}));

  SharedBool flag;
  std::vector<bool> flags;
  // The bool's callback receives the new value as its argument; the other types in this test call
  // back without one, so their listeners read the value from the object.
  flag.OnValueChanged.Add({nullptr, "Seen"}, [&](bool value) { flags.push_back(value); });
  flag.SetValue(true);
  flag.SetValue(true);
  flag.SetValue(false);
  EXPECT_EQ(flags, (std::vector<bool>{true, true, false}));

  SharedFloat rate;
  float read = 0;
  rate.on_value_changed.Add({nullptr, "Seen"}, [&] { read = rate.value(); });
  rate.set_value(0.25f);
  EXPECT_EQ(read, 0.25f);

  SharedStringList names;
  int lists = 0;
  names.OnValueChanged.Add({nullptr, "Seen"}, [&] { ++lists; });
  names.SetValue({"a", "b"});
  names._value.push_back("c");  // a change inside the list is not a set
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(names.Value().size(), 3u);
}

TEST_F(SharedValueTest, DebuggingValuesLogEverySetInGeneralForm) {
  SharedInt count;
  count.set_name("StaffCount");
  SharedVector3 spot;
  spot.set_name("CameraSpot");
  int notified = 0;
  count.OnValueChanged.Add({nullptr, "Seen"}, [&] { notified += count.Value(); });
  spot.OnValueChanged.Add({nullptr, "Seen"}, [&] { ++notified; });

  count.SetValue(3);  // quiet without _debugging
  EXPECT_FALSE(log().Contains("Value Changed"));

  count._debugging = true;
  spot._debugging = true;
  count.SetValue(-12);
  spot.SetValue({1.0f, 2.5f, -0.1f});
  EXPECT_TRUE(log().Contains("StaffCount Value Changed: -12"));
  EXPECT_TRUE(log().Contains("CameraSpot Value Changed: (1, 2.5, -0.1)"));
  // The int listener adds the values themselves, 3 and then -12, and the vector listener adds 1,
  // so the sum of -8 also shows that the set made without _debugging did notify.
  EXPECT_EQ(notified, 3 - 12 + 1);
}

TEST_F(SharedValueTest, GetRandomPicksAnIndexFromTheHostsSource) {
  SharedStringList names;
  SharedList<int> numbers;
  EXPECT_EQ(names.GetRandom(), std::nullopt);
  EXPECT_EQ(numbers.GetRandom(), std::nullopt);

  names.SetValue({"only"});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(names.GetRandom(), "only");

  numbers.sharedList = {10, 20, 30};
  host().random().ScriptInts({2, 0});
  EXPECT_EQ(numbers.GetRandom(), 30);
  EXPECT_EQ(numbers.GetRandom(), 10);

  engine::Random own(1);
  own.ScriptInts({1});
  EXPECT_EQ(numbers.GetRandom(own), 20);
}

TEST_F(SharedValueTest, StringUiShowsTheValueAndStopsListeningWhenDestroyed) {
  SharedStringAdvanced title;
  // Set before the component exists, so "Day 1" can reach the text only if the component reads the
  // value itself rather than waiting for a notification.
  title.SetValue("Day 1");
  engine::SceneObject& object = host().CreateObject("Title");
  auto& text = object.AddComponent<engine::ui::Text>();
  auto& shown = object.AddComponent<SharedStringAdvancedUI>();
  shown._text = &text;
  shown._shared_string = &title;

  StepFrames(1);
  EXPECT_EQ(text.text, "Day 1");
  title.SetValue("Day 2");
  EXPECT_EQ(text.text, "Day 2");

  host().Destroy(object);
  // A callback left in the list would write through _text into a component that went away with its
  // object.
  EXPECT_TRUE(title.OnValueChanged.empty());
  title.SetValue("Day 3");  // must not touch the freed text
}

// --- Singleton -------------------------------------------------------------------------------

class TestDirector : public Singleton<TestDirector> {
 public:
  static constexpr std::string_view kTypeName = "Tests.TestDirector";
};

class PlainService : public Singleton<PlainService> {};

class SingletonTest : public HostTest {
 protected:
  // Static state outlives a test, so a quit or an instance from one test would carry over into the
  // next. This body runs after HostTest's constructor and the destructor's body before HostTest's
  // destructor, so both resets happen while the host exists.
  SingletonTest() {
    TestDirector::ResetStaticState();
    PlainService::ResetStaticState();
  }
  ~SingletonTest() override {
    TestDirector::ResetStaticState();
    PlainService::ResetStaticState();
  }
};

TEST_F(SingletonTest, FindsAnExistingInstanceOrMakesOneKeptAcrossScenes) {
  auto& existing = host().CreateObject("Director").AddComponent<TestDirector>();
  EXPECT_EQ(TestDirector::Instance(), &existing);

  PlainService* made = PlainService::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(PlainService::Instance(), made);
  EXPECT_EQ(made->object().scene().name(), "DontDestroyOnLoad");
  EXPECT_NE(made->object().name().find("PlainService (Singleton)"), std::string::npos);
}

TEST_F(SingletonTest, QuittingHandsOutNothingEvenWithALiveInstance) {
  TestDirector* director = TestDirector::Instance();
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(director->object().name(), "Tests.TestDirector (Singleton)");

  host().NotifyQuit();
  EXPECT_EQ(TestDirector::Instance(), nullptr);
  EXPECT_TRUE(log().Contains(
      "[Singleton] Instance 'Tests.TestDirector' already destroyed. Returning null."));
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplaced) {
  TestDirector* first = TestDirector::Instance();
  host().Destroy(first->object());
  TestDirector* second = TestDirector::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->is_active_and_enabled());
}

// --- Number display --------------------------------------------------------------------------

TEST(DisplayNumberConverterTest, ConvertsAmountsToOneDecimalAndASuffix) {
  // Below 900 an amount is rounded to a whole number (899.9 gives 900); from 900 on it takes the
  // next suffix and is cut, not rounded, to one decimal. So 950 is 0.95k and shows 0.9k, and
  // 899,999 stays at 899.9k while 999,999 becomes 0.9M. A negative amount keeps its sign.
  const struct {
    double input;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {12, "12"},
      {899, "899"},
      {899.9, "900"},
      {12.7, "13"},
      {900, "0.9k"},
      {950, "0.9k"},
      {1e3, "1k"},
      {1.299e3, "1.2k"},
      {1.5e3, "1.5k"},
      {1.5e5, "150k"},
      {8.99999e5, "899.9k"},
      {9.99999e5, "0.9M"},
      {2.5e6, "2.5M"},
      {-1.5e3, "-1.5k"},
      {3e9, "3B"},
      {4e12, "4T"},
      {1e15, "1aa"},
      {2.6e18, "2.6ab"},
      {1e93, "1ba"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayNumberConverter::ConvertNumber(c.input), c.expected) << c.input;
  }
}

TEST(DisplayNumberConverterTest, SuffixesEndAtBzAndBiggerAmountsKeepIt) {
  // The index counts factors of a thousand: 0 has no suffix, 4 is T, and from 5 on come the letter
  // pairs, aa to az (5 to 30) and ba to bz (31 to 56). 1e93 is 1000^31, hence the ba in the table
  // above.
  EXPECT_EQ(DisplayNumberConverter::Suffix(0), "");
  EXPECT_EQ(DisplayNumberConverter::Suffix(4), "T");
  EXPECT_EQ(DisplayNumberConverter::Suffix(5), "aa");
  EXPECT_EQ(DisplayNumberConverter::Suffix(30), "az");
  EXPECT_EQ(DisplayNumberConverter::Suffix(31), "ba");
  EXPECT_EQ(DisplayNumberConverter::Suffix(56), "bz");

  const std::string huge = DisplayNumberConverter::ConvertNumber(1e200);
  // Stops the test before size - 2 could wrap around on a very short text; the third character
  // also leaves stod something to parse.
  ASSERT_GE(huge.size(), 3u);
  EXPECT_EQ(huge.substr(huge.size() - 2), "bz");
  // bz stands for 1e168, so 1e200 leaves about 1e32 in front of it.
  EXPECT_GE(std::stod(huge.substr(0, huge.size() - 2)), 1e31);
}

// --- String splitting ------------------------------------------------------------------------

std::vector<std::string> Collect(const StringParts& parts) {
  std::vector<std::string> out;
  for (const std::string& part : parts) out.push_back(part);
  return out;
}

TEST(StringExtensionsTest, SplitsIntoPartsOfAtMostTheLength) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Collect(StringExtensions::SplitInParts("abcdefg", 3)), (V{"abc", "def", "g"}));
  EXPECT_EQ(Collect(StringExtensions::SplitInParts("abcdef", 3)), (V{"abc", "def"}));
  EXPECT_EQ(Collect(StringExtensions::SplitInParts("ab", 5)), (V{"ab"}));
  EXPECT_EQ(Collect(StringExtensions::SplitInParts("", 4)), V{});
}

TEST(StringExtensionsTest, BadArgumentsFailOnlyWhenIterationBegins) {
  // These stand outside the try blocks, so an error thrown while building them, rather than while
  // Collect walks them, fails the test.
  const StringParts missing = StringExtensions::SplitInParts(std::nullopt, 3);
  const StringParts zero = StringExtensions::SplitInParts("abc", 0);
  const StringParts negative = StringExtensions::SplitInParts("abc", -2);

  try {
    Collect(missing);
    // Reached only when Collect returned normally; without it a missing error would pass
    // unnoticed.
    ADD_FAILURE() << "no error for a missing string";
  } catch (const ArgumentMissingError& e) {
    EXPECT_EQ(e.param_name(), "s");
  }
  for (const StringParts* parts : {&zero, &negative}) {
    try {
      Collect(*parts);
      ADD_FAILURE() << "no error for a part length below one";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.param_name(), "partLength");
      EXPECT_NE(std::string(e.what()).find("Part length has to be positive."), std::string::npos);
    }
  }
}

}  // namespace
