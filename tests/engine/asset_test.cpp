/*
 * Checks how JSON content becomes typed, linked objects, and how mistakes in it are reported. The
 * asset types here list their fields in a static Describe, which the registry uses to fill them by
 * name. The order is to register types, load files, then call Finish; after that, references
 * between files are bound and each asset's OnEnable has run. The OnEnable overrides write to one
 * shared list, which lets the tests see the order. Bad content ends in a ContentError carrying
 * file, asset and field.
 */
#include "engine/asset.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace engine {
namespace {

enum class Mood { kCalm, kBusy };
// Without an EnumNames specialization the content gives the underlying number, so 2 reads as
// kHigh. The uint8_t base sets the accepted range: 256 is refused with "from 0 to 255".
enum class Level : std::uint8_t { kLow = 1, kHigh = 2 };  // read by number

}  // namespace

// An explicit specialization has to sit in a namespace enclosing its template, which is why the
// unnamed namespace is closed before it and reopened after.
template <>
struct EnumNames<Mood> {
  // These strings are what content must write, and their order here is the order in which the
  // error message lists the choices.
  static constexpr std::pair<Mood, std::string_view> kNames[] = {{Mood::kCalm, "Calm"},
                                                                 {Mood::kBusy, "Busy"}};
};

namespace {

// A function-local static shared by every test in the process, so the fixture empties it before
// each one.
std::vector<std::string>& EnableOrder() {
  static std::vector<std::string> order;
  return order;
}

// A nested record without a type name or asset name of its own. A field left out keeps its
// default, so { "low": 3 } gives low 3 and high 10.
struct Span {
  int low = 0;
  int high = 10;

  // The strings are the keys used in content, and they also build the path in errors, such as
  // spans[1].hgh. A key not listed here is refused.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("low", &Span::low);
    t.Field("high", &Span::high);
  }
};

class Signal : public Asset {
 public:
  static constexpr std::string_view kTypeName = "Signal";
  bool loud = false;
  int volume = 5;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("loud", &Signal::loud).Field("volume", &Signal::volume);
  }
  // Records the asset's name at the moment it is enabled; the tests compare the resulting
  // sequence.
  void OnEnable() override { EnableOrder().push_back(name()); }
};

// An abstract base with fields of its own.
class Trigger : public Asset {
 public:
  std::string label = "unnamed";
  // Content gives an asset name, which is turned into a pointer once loading finishes. It stays
  // null when the field is left out.
  Signal* fires = nullptr;

  // Pure virtual, so no plain Trigger can exist; a Trigger* field or lookup has to work with
  // derived assets.
  virtual int Kind() const = 0;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("label", &Trigger::label);
    t.Field("fires", &Trigger::fires);
  }
  void OnEnable() override { EnableOrder().push_back(name()); }
};

// Carries one member of each kind the reader is tested on: lists, maps, optionals, both enum
// styles, vectors, narrow integers and references.
class SpanTrigger : public Trigger {
 public:
  static constexpr std::string_view kTypeName = "SpanTrigger";
  std::vector<Span> spans;
  std::map<std::string, Signal*> by_key;
  std::optional<float> threshold;
  // Has a value by default so a test can tell an explicit null, which empties it, from a missing
  // key, which leaves {1, 2}.
  std::optional<Span> limit = Span{1, 2};
  Mood mood = Mood::kCalm;
  Level level = Level::kLow;
  glm::vec3 offset{0.0f};
  // The glm constructor takes w first, so this is the identity rotation.
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<bool> flags;
  std::int8_t small = 0;
  std::uint16_t count = 0;
  double money = 0;
  std::map<std::string, int> stock;

  int Kind() const override { return 1; }
  template <class Table>
  static void Describe(Table& t) {
    // Base fields are not picked up by inheritance; without this call "label" and "fires" would be
    // unknown keys for a SpanTrigger.
    Trigger::Describe(t);
    t.Field("spans", &SpanTrigger::spans);
    t.Field("by_key", &SpanTrigger::by_key);
    t.Field("threshold", &SpanTrigger::threshold);
    t.Field("limit", &SpanTrigger::limit);
    t.Field("mood", &SpanTrigger::mood);
    t.Field("level", &SpanTrigger::level);
    t.Field("offset", &SpanTrigger::offset);
    t.Field("turn", &SpanTrigger::turn);
    t.Field("flags", &SpanTrigger::flags);
    t.Field("small", &SpanTrigger::small);
    t.Field("count", &SpanTrigger::count);
    t.Field("money", &SpanTrigger::money);
    t.Field("stock", &SpanTrigger::stock);
  }
};

class Board : public Asset {
 public:
  static constexpr std::string_view kTypeName = "Board";
  Trigger* main = nullptr;
  std::vector<Trigger*> triggers;
  // Captured inside OnEnable, so it tells whether references were already bound when the asset was
  // enabled, not just afterwards.
  bool resolved_when_enabled = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("main", &Board::main);
    t.Field("triggers", &Board::triggers);
  }
  void OnEnable() override {
    EnableOrder().push_back(name());
    resolved_when_enabled = main != nullptr;
  }
};

// Designer values of a component: a plain record, not an asset.
struct DeskValues {
  std::string title = "Desk";
  Signal* on_sit = nullptr;
  std::vector<Span> seats;
  Mood mood = Mood::kCalm;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("title", &DeskValues::title);
    t.Field("on_sit", &DeskValues::on_sit);
    t.Field("seats", &DeskValues::seats);
    t.Field("mood", &DeskValues::mood);
  }
};

class AssetRegistryTest : public ::testing::Test {
 protected:
  // Types have to be registered before any load, since an unregistered type name in content is an
  // error.
  AssetRegistryTest() {
    registry.RegisterType<Signal>();
    registry.RegisterType<SpanTrigger>();
    registry.RegisterType<Board>();
    EnableOrder().clear();
  }

  std::filesystem::path content() const { return temp_.path() / "content"; }
  // Writes one content file. Parent folders are created first because ofstream does not make them,
  // and the temporary stream closes at the end of its statement, so the text is on disk before a
  // load.
  void Write(const std::string& relative, const std::string& text) {
    const auto file = content() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // Finish comes after all files are read, which is what lets one file refer to an asset defined
  // in another.
  void LoadAll() {
    registry.LoadDirectory(content());
    registry.Finish();
  }

  AssetRegistry registry;

 private:
  testing_support::TempDir temp_;
};

TEST_F(AssetRegistryTest, LoadsResolvesAcrossFilesAndEnablesInLoadOrder) {
  Write("channels.json", R"({ "Signal": { "Start": { "loud": true }, "Quiet": {} } })");
  Write("triggers/board.json", R"({
    "Board": { "Main": { "main": "Span", "triggers": ["Span", null] } },
    "SpanTrigger": { "Span": { "fires": "Start", "label": "hi" } } })");
  // This text is not valid JSON, so the load succeeds only if files of other kinds are passed
  // over.
  Write("notes.txt", "not content");
  // Created before the files are loaded, so it comes first in the enabling order.
  registry.Create<Signal>("Made");
  LoadAll();

  // Start precedes Quiet as written in the file, not alphabetically, and Main precedes Span
  // although it refers to it: dependencies do not change the order.
  EXPECT_EQ(EnableOrder(), (std::vector<std::string>{"Made", "Start", "Quiet", "Main", "Span"}));
  const auto& start = registry.Get<Signal>("Start");
  EXPECT_TRUE(start.loud);
  EXPECT_EQ(start.volume, 5);  // left out: the C++ default
  EXPECT_FALSE(registry.Get<Signal>("Quiet").loud);

  auto& span = registry.Get<SpanTrigger>("Span");
  EXPECT_EQ(span.name(), "Span");
  EXPECT_EQ(span.fires, &start);
  EXPECT_EQ(span.label, "hi");
  const auto& board = registry.Get<Board>("Main");
  EXPECT_EQ(board.main, &span);  // an abstract-base field holding a derived asset
  // A null entry keeps its place in the list instead of being dropped.
  EXPECT_EQ(board.triggers, (std::vector<Trigger*>{&span, nullptr}));
  EXPECT_TRUE(board.resolved_when_enabled);

  // Find gives null both for an asset of another type and for an unknown name; Get throws in both
  // cases.
  EXPECT_EQ(registry.Find<Signal>("Span"), nullptr);
  EXPECT_EQ(registry.Find<Trigger>("Span"), &span);
  EXPECT_EQ(registry.Find<Signal>("Nobody"), nullptr);
  // A query by base type returns the derived assets as well.
  EXPECT_EQ(registry.All<Trigger>(), (std::vector<Trigger*>{&span}));
  EXPECT_EQ(registry.All<Signal>().size(), 3u);
  // The inner catch checks the text and rethrows, so the outer macro can still confirm that a
  // ContentError was thrown.
  EXPECT_THROW(
      {
        try {
          registry.Get<Signal>("Main");
        } catch (const ContentError& e) {
          EXPECT_STREQ(e.what(), "asset \"Main\": is a Board, not a Signal");
          throw;
        }
      },
      ContentError);
  EXPECT_THROW(registry.Get<Signal>("Nobody"), ContentError);

  // Made in code after start-up: enabled at once, and names stay unique.
  registry.Create<Signal>("Late");
  EXPECT_EQ(EnableOrder().back(), "Late");
  try {
    // Names are unique across types: the existing Start is a Signal, yet a Board may not take the
    // name either. The error points to the file of the first definition.
    registry.Create<Board>("Start");
    ADD_FAILURE() << "a duplicate name was accepted";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "asset \"Start\" (Board): already defined in content/channels.json");
  }
}

// Reads "Full", with nearly every field given, and "Plain", with almost none, to separate parsed
// values from defaults. The narrow integers sit on their limits, -128 and 65535, which must still
// be accepted.
TEST_F(AssetRegistryTest, ReadsEveryFieldKind) {
  Write("all.json", R"({
    "Signal": { "A": {}, "B": {} },
    "SpanTrigger": {
      "Full": { "spans": [ { "low": 3 }, { "low": -1, "high": 4 } ],
                "by_key": { "first": "A", "none": null },
                "threshold": 0.5, "limit": null, "mood": "Busy", "level": 2,
                "offset": [1, 2.5, -3], "turn": [0, 0.6, 0, 0.8], "flags": [true, false, true],
                "small": -128, "count": 65535, "money": 1e12, "stock": { "chairs": 4 } },
      "Plain": { "threshold": null } } })");
  LoadAll();

  const auto& full = registry.Get<SpanTrigger>("Full");
  // Stops the test on a wrong size, since the lines below index into the list.
  ASSERT_EQ(full.spans.size(), 2u);
  EXPECT_EQ(full.spans[0].low, 3);
  EXPECT_EQ(full.spans[0].high, 10);
  EXPECT_EQ(full.spans[1].low, -1);
  EXPECT_EQ(full.spans[1].high, 4);
  EXPECT_EQ(full.by_key, (std::map<std::string, Signal*>{{"first", &registry.Get<Signal>("A")},
                                                         {"none", nullptr}}));
  EXPECT_EQ(full.threshold, 0.5f);
  // The explicit null removed the default {1, 2}.
  EXPECT_FALSE(full.limit.has_value());
  EXPECT_EQ(full.mood, Mood::kBusy);
  EXPECT_EQ(full.level, Level::kHigh);
  EXPECT_EQ(full.offset, glm::vec3(1.0f, 2.5f, -3.0f));
  // The content [0, 0.6, 0, 0.8] has w last, while the glm constructor wants it first, so 0.8
  // moves to the front.
  EXPECT_EQ(full.turn, glm::quat(0.8f, 0.0f, 0.6f, 0.0f));  // content writes x, y, z, w
  EXPECT_EQ(full.flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(full.small, -128);
  EXPECT_EQ(full.count, 65535);
  EXPECT_EQ(full.money, 1e12);
  EXPECT_EQ(full.stock, (std::map<std::string, int>{{"chairs", 4}}));
  EXPECT_EQ(full.label, "unnamed");

  const auto& plain = registry.Get<SpanTrigger>("Plain");
  EXPECT_FALSE(plain.threshold.has_value());
  // "Plain" does not mention limit, so its default survives, in contrast to the null in "Full".
  ASSERT_TRUE(plain.limit.has_value());
  EXPECT_EQ(plain.limit->high, 2);
  EXPECT_EQ(plain.mood, Mood::kCalm);
  EXPECT_EQ(plain.turn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Content in a.json (and b.json, when given) that must be refused.
struct BadContent {
  const char* a;
  // Null when one file is enough. When given, a.json is valid and the mistake is expected in
  // b.json.
  const char* b;
  // Empty when the mistake lies outside any single asset, as with an unknown type or broken JSON.
  const char* asset;
  // The full path to the value, with list index or map key, as in triggers[1]; empty when no field
  // is at fault.
  const char* field;
  const char* message;  // a part of what()
};

TEST_F(AssetRegistryTest, EveryMistakeNamesFileAssetAndField) {
  // Valid content for the two-file cases, giving b.json something to refer to with the wrong type
  // or to collide with by name.
  const char* kKnown = R"({"Signal": {"Start": {}}, "SpanTrigger": {"Span": {}}})";
  // clang-format off
  const std::vector<BadContent> cases = {
      {R"({"Signal": {"OnDayChanged": {"loud": "yes"}}})", nullptr, "OnDayChanged", "loud",
       R"(content/a.json: asset "OnDayChanged" (Signal), field "loud": )"
       R"(expected a bool, got "yes")"},
      {R"({"Signal": {"X": {"lowd": true}}})", nullptr, "X", "lowd", "Signal has no such field"},
      {R"({"Signal": {"X": {"volume": 1.5}}})", nullptr, "X", "volume",
       "expected an integer from -2147483648 to 2147483647, got 1.5"},
      {R"({"SpanTrigger": {"X": {"small": 300}}})", nullptr, "X", "small",
       "expected an integer from -128 to 127, got 300"},
      {R"({"SpanTrigger": {"X": {"count": -1}}})", nullptr, "X", "count",
       "expected an integer from 0 to 65535, got -1"},
      {R"({"SpanTrigger": {"X": {"spans": [{"low": 1}, {"hgh": 2}]}}})", nullptr, "X",
       "spans[1].hgh", "Span has no such field"},
      {R"({"SpanTrigger": {"X": {"spans": {"low": 1}}}})", nullptr, "X", "spans",
       R"(expected an array, got {"low":1})"},
      {R"({"SpanTrigger": {"X": {"by_key": {"a": 3}}}})", nullptr, "X", R"(by_key["a"])",
       "expected an asset name, got 3"},
      {R"({"SpanTrigger": {"X": {"mood": "Angry"}}})", nullptr, "X", "mood",
       R"(expected one of "Calm", "Busy", got "Angry")"},
      {R"({"SpanTrigger": {"X": {"level": 256}}})", nullptr, "X", "level",
       "expected an integer from 0 to 255"},
      {R"({"SpanTrigger": {"X": {"offset": [1, 2]}}})", nullptr, "X", "offset",
       "expected an array of 3 numbers, got [1,2]"},
      {R"({"SpanTrigger": {"X": {"turn": [0, 0, "w", 1]}}})", nullptr, "X", "turn[2]",
       "expected a number"},
      {R"({"SpanTrigger": {"X": {"threshold": 1e300}}})", nullptr, "X", "threshold",
       "expected a smaller number, got 1e+300"},
      {R"({"SpanTrigger": {"X": {"fires": "Nobody"}}})", nullptr, "X", "fires",
       R"(no asset named "Nobody")"},
      {kKnown, R"({"Board": {"B": {"main": "Start"}}})", "B", "main",
       R"(asset "Start" is a Signal, not a Trigger)"},
      {kKnown, R"({"Board": {"B": {"triggers": ["Span", "Ghost"]}}})", "B", "triggers[1]",
       R"(no asset named "Ghost")"},
      {kKnown, R"({"Board": {"Start": {}}})", "Start", "",
       R"(content/b.json: asset "Start" (Board): already defined in content/a.json)"},
      {R"({"Signal": {"X": 3}})", nullptr, "X", "", "expected an object, got 3"},
      {R"({"Sgnal": {}})", nullptr, "", "", R"(content/a.json: unknown asset type "Sgnal")"},
      {R"({"Signal": []})", nullptr, "", "", R"(type "Signal": expected an object of assets)"},
      {"[1]", nullptr, "", "", "expected an object of asset types"},
      {R"({"Signal": {)", nullptr, "", "",
       "content/a.json: invalid JSON: [json.exception.parse_error"},
  };
  // clang-format on
  for (const BadContent& bad : cases) {
    SCOPED_TRACE(bad.message);
    // Clears the previous case's files; a leftover b.json would otherwise be loaded along with the
    // new a.json.
    std::filesystem::remove_all(content());
    Write("a.json", bad.a);
    if (bad.b != nullptr) Write("b.json", bad.b);
    // Each case gets its own registry because most of them reuse the name "X", which would count
    // as a duplicate.
    AssetRegistry fresh;
    fresh.RegisterType<Signal>();
    fresh.RegisterType<SpanTrigger>();
    fresh.RegisterType<Board>();
    try {
      // Both calls belong inside the try: malformed values can be refused while loading, but a
      // missing or mistyped reference can be known only once all files are read.
      fresh.LoadDirectory(content());
      fresh.Finish();
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
      // The blamed file is the one holding the mistake, so a duplicate name is reported against
      // b.json, the later definition.
      EXPECT_EQ(e.file, bad.b != nullptr ? "content/b.json" : "content/a.json");
      EXPECT_EQ(e.asset, bad.asset);
      EXPECT_EQ(e.field, bad.field);
    }
  }

  try {
    registry.LoadFile(content() / "missing.json");
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.json: cannot read the file"), std::string::npos);
  }
}

// ReadFields has no later Finish step, so the assets it refers to must already be loaded when it
// is called.
TEST_F(AssetRegistryTest, ReadFieldsFillsAPlainRecordAndBindsAtOnce) {
  Write("a.json", R"({"Signal": {"Start": {}}})");
  LoadAll();

  DeskValues desk;
  // The last argument is the text placed before any error message, here naming the scene and
  // object instead of a content file and asset.
  ReadFields(desk, nlohmann::json::parse(R"({"on_sit": "Start", "seats": [{"low": 2}],
                                             "mood": "Busy"})"),
             registry, "scenes/office.json: object \"Desk\"");
  EXPECT_EQ(desk.title, "Desk");
  EXPECT_EQ(desk.on_sit, &registry.Get<Signal>("Start"));
  ASSERT_EQ(desk.seats.size(), 1u);
  EXPECT_EQ(desk.seats[0].low, 2);
  EXPECT_EQ(desk.mood, Mood::kBusy);

  try {
    ReadFields(desk, nlohmann::json::parse(R"({"on_sit": "Ghost"})"), registry,
               "scenes/office.json: object \"Desk\"");
    ADD_FAILURE() << "an unknown asset was accepted";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(),
                 R"(scenes/office.json: object "Desk": field "on_sit": no asset named "Ghost")");
  }
}

TEST(DefaultContentDirTest, PrefersTheEnvironment) {
  const char* before = std::getenv("STUDIO_CONTENT_DIR");
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the environment.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("STUDIO_CONTENT_DIR", "/elsewhere/content", 1);
  EXPECT_EQ(DefaultContentDir(), std::filesystem::path("/elsewhere/content"));
  ::unsetenv("STUDIO_CONTENT_DIR");
  // With the variable gone, the fallback is the bare STUDIO_CONTENT_DIR, a value known to the
  // program and not the variable of the same name.
  EXPECT_EQ(DefaultContentDir(), std::filesystem::path(STUDIO_CONTENT_DIR));
  // Restores the environment for later tests. If the variable was not set before, the unset above
  // already left it that way.
  if (before != nullptr) ::setenv("STUDIO_CONTENT_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace engine
