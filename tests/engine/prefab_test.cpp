/*
 * Checks how prefabs written as JSON become live object trees: values, style lookups, nested
 * prefabs and references between objects, and the errors that wrong content gives. Content goes to
 * disk, is read by an asset registry, finished and bound to the component types, and only then
 * instantiated under a canvas. Two small test types, an asset and a component with reference
 * fields, stand beside the engine's own. The failure tests also check that a broken prefab leaves
 * no half-built tree in the scene.
 */
#include "engine/prefab.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

// An asset without any fields; it exists so that a component field has something to refer to by
// name.
class Sticker : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Sticker";
  template <class Table>
  static void Describe(Table&) {}
};

// A component that points at widgets of its prefab and at an asset.
class Badge : public engine::Component {
 public:
  ui::Text* label = nullptr;
  engine::SceneObject* target = nullptr;
  std::vector<ui::Image*> lights;
  Sticker* sticker = nullptr;
  int count = 0;
  // Written once by Awake, so it records whether the label was already resolved at that moment
  // rather than at the time of the check.
  bool woke_with_label = false;

  template <class Table>
  static void Describe(Table& t) {
    // These names are the JSON keys. In the content a pointer field is given as a string: a path
    // for objects and widgets, an asset name for the sticker.
    t.Field("label", &Badge::label);
    t.Field("target", &Badge::target);
    t.Field("lights", &Badge::lights);
    t.Field("sticker", &Badge::sticker);
    t.Field("count", &Badge::count);
  }
  void Awake() override { woke_with_label = label != nullptr; }
};

// "Panel" uses the path forms the test checks. "/Lights/Second" starts at the prefab's root,
// "Lights/First" at the object that holds the component, "../../Caption" climbs from Second
// through Lights to Panel, and an empty target means the holder itself. "row_height" and "panel"
// are looked up in the style sheet. Second takes over the Light prefab's image, replaces its size
// and adds a Badge.
constexpr const char* kContent = R"({
  "Sticker": { "Star": {} },
  "StyleSheet": { "Style": {
    "colors": { "panel": [0.1, 0.2, 0.3, 1.0] },
    "sizes": { "row_height": 48 },
    "styles": { "caption": { "font_size": 13, "min_font_size": 8, "color": "panel" } } } },
  "Prefab": {
    "Light": { "root": {
      "name": "Light", "rect": { "size_delta": [10, 10] },
      "components": [ { "type": "Image", "color": [1, 0, 0, 1] } ] } },
    "Panel": { "root": {
      "name": "Panel", "tag": "Hud", "layer": 5,
      "rect": { "anchor_min": [0, 1], "anchor_max": [1, 1], "size_delta": [0, "row_height"] },
      "components": [
        { "type": "Image", "color": "panel" },
        { "type": "Badge", "label": "Caption", "target": "/Lights/Second", "sticker": "Star",
          "lights": ["Lights/First", "Lights/Second"], "count": 3 } ],
      "children": [
        { "name": "Caption", "rect": {},
          "components": [ { "type": "Text", "style": "caption", "text": "Day", "font_size": 14 } ] },
        { "name": "Lights", "active": false,
          "components": [ { "type": "HorizontalLayoutGroup", "spacing": 4 } ],
          "children": [
            { "prefab": "Light", "name": "First" },
            { "prefab": "Light", "name": "Second", "rect": { "size_delta": [20, 10] },
              "components": [ { "type": "Badge", "label": "../../Caption", "target": "" } ] } ] },
        { "name": "Model", "position": [1, 2, 3], "scale": [2, 2, 2],
          "components": [ { "type": "Shape", "kind": "Sphere" } ] } ] } }
  }
})";

class PrefabTest : public testing_support::HostTest {
 protected:
  // Component and asset types are registered before any test loads content, since both the loader
  // and the binding look types up by name.
  PrefabTest() {
    engine::RegisterEngineComponents(types);
    types.Register<Badge>("Badge");
    assets.RegisterType<Sticker>();
    assets.RegisterType<engine::StyleSheet>();
    assets.RegisterType<engine::Prefab>();
  }

  // Loads `text` as the content file prefabs.json and binds its prefabs.
  void Load(const std::string& text) {
    const auto file = data_dir() / "prefabs.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile opens the file.
    std::ofstream(file) << text;
    assets.LoadFile(file);
    assets.Finish();
    engine::BindPrefabs(assets, {nullptr, &types, nullptr});
  }

  // Declared before the registry, so it is destroyed after it; the binding is given a pointer to
  // this object.
  engine::ComponentTypes types;
  engine::AssetRegistry assets;
};

// One line per object: its path, flags and components, as a reader of the tree would see them.
std::string Dump(const engine::SceneObject& object, const std::string& indent = "") {
  std::string text = indent + object.name() + " tag=" + object.tag() +
                     " layer=" + std::to_string(object.layer()) +
                     (object.active_self() ? "" : " inactive");
  text += " [";
  for (const auto& component : object.components()) {
    const engine::Component* c = component.get();
    // The checks are independent, not a chain, and the words follow the order in which the object
    // holds its components. A component of another type adds nothing to the line.
    if (dynamic_cast<const ui::RectTransform*>(c)) text += "rect ";
    if (dynamic_cast<const ui::Image*>(c)) text += "image ";
    if (dynamic_cast<const ui::Text*>(c)) text += "text ";
    if (dynamic_cast<const ui::HorizontalLayoutGroup*>(c)) text += "row ";
    if (dynamic_cast<const engine::Shape*>(c)) text += "shape ";
    if (dynamic_cast<const Badge*>(c)) text += "badge ";
  }
  text += "]\n";
  for (const auto& child : object.children()) text += Dump(*child, indent + "  ");
  return text;
}

TEST_F(PrefabTest, APrefabBuildsItsTreeWithValuesStylesAndReferences) {
  Load(kContent);
  auto& canvas = ui::CreateCanvas(host(), "Canvas").object();
  engine::SceneObject& panel = assets.Get<engine::Prefab>("Panel").Instantiate(canvas);

  EXPECT_EQ(Dump(panel),
            "Panel tag=Hud layer=5 [rect image badge ]\n"
            "  Caption tag=Untagged layer=0 [rect text ]\n"
            "  Lights tag=Untagged layer=0 inactive [row ]\n"
            "    First tag=Untagged layer=0 [rect image ]\n"
            "    Second tag=Untagged layer=0 [rect image badge ]\n"
            "  Model tag=Untagged layer=0 [shape ]\n");

  const auto& rect = *panel.GetComponent<ui::RectTransform>();
  EXPECT_EQ(rect.anchor_min, glm::vec2(0, 1));
  // The content says [0, "row_height"], and the style sheet sets row_height to 48.
  EXPECT_EQ(rect.size_delta, glm::vec2(0, 48));  // a size of the style sheet
  EXPECT_EQ(panel.GetComponent<ui::Image>()->color, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
  const ui::Text& caption = *panel.FindChild("Caption")->GetComponent<ui::Text>();
  EXPECT_EQ(caption.text, "Day");
  EXPECT_FLOAT_EQ(caption.font_size, 14);     // its own value over the style's
  EXPECT_FLOAT_EQ(caption.min_font_size, 8);  // the style's
  EXPECT_EQ(caption.color, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));

  engine::SceneObject& lights = *panel.FindChild("Lights");
  EXPECT_FLOAT_EQ(lights.GetComponent<ui::HorizontalLayoutGroup>()->spacing, 4);
  engine::SceneObject& second = *lights.FindChild("Second");
  // The nested entry replaces the Light prefab's [10, 10], while the red colour checked next still
  // comes from that prefab.
  EXPECT_EQ(second.GetComponent<ui::RectTransform>()->size_delta, glm::vec2(20, 10));
  EXPECT_EQ(second.GetComponent<ui::Image>()->color, glm::vec4(1, 0, 0, 1));
  engine::SceneObject& model = *panel.FindChild("Model");
  EXPECT_EQ(model.local_position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(model.local_scale(), glm::vec3(2));
  EXPECT_EQ(model.GetComponent<engine::Shape>()->kind, engine::ShapeKind::kSphere);

  // Widget references are compared by address, so a copy or a widget of the same name elsewhere in
  // the tree would fail. Note that "lights" names objects, yet the field receives their Image
  // components.
  const Badge& badge = *panel.GetComponent<Badge>();
  EXPECT_EQ(badge.label, &caption);
  EXPECT_EQ(badge.target, &second);
  ASSERT_EQ(badge.lights.size(), 2u);
  EXPECT_EQ(badge.lights[0], lights.FindChild("First")->GetComponent<ui::Image>());
  EXPECT_EQ(badge.lights[1], second.GetComponent<ui::Image>());
  EXPECT_EQ(badge.sticker, &assets.Get<Sticker>("Star"));
  EXPECT_EQ(badge.count, 3);
  EXPECT_TRUE(badge.woke_with_label);  // references are in place before anything wakes
  const Badge& inner = *second.GetComponent<Badge>();
  EXPECT_EQ(inner.label, &caption);  // ".." climbs out of the nested prefab
  EXPECT_EQ(inner.target, &second);

  // A second instance is a tree of its own.
  engine::SceneObject& again = assets.Get<engine::Prefab>("Panel").Instantiate(canvas);
  EXPECT_EQ(Dump(again), Dump(panel));
  // Compares with the second tree's own caption: references that still pointed into the first
  // instance would pass the dump but fail here.
  EXPECT_EQ(again.GetComponent<Badge>()->label, again.FindChild("Caption")->GetComponent<ui::Text>());
}

TEST_F(PrefabTest, EveryMistakeNamesTheFileTheObjectAndTheFieldAndLeavesNothingBehind) {
  struct Case {
    const char* root;
    const char* message;
  };
  // The messages are matched as substrings; the first spells out the file and asset prefix and the
  // rest only their telling part. The ".." case sits on the prefab's root, so a path cannot climb
  // out into the canvas that receives the instance. In the "B" case the path resolves, but the
  // object found lacks the component type the field needs. The last prefab names itself, the
  // shortest possible loop, apart from the two plain field mistakes after it.
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "Widget"}]})",
       "prefabs.json: asset \"Broken\" (Prefab), object \"A\", field \"Widget\": no component "
       "type named \"Widget\""},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Text", "size": 3}]}]})",
       "object \"A/B\", field \"Text.size\": Text has no such field"},
      {R"({"name": "A", "components": [{"type": "Text", "font_size": "huge"}]})",
       "object \"A\", field \"Text.font_size\": no style value named \"huge\""},
      {R"({"name": "A", "components": [{"type": "Badge", "sticker": "Moon"}]})",
       "object \"A\", field \"Badge.sticker\": no asset named \"Moon\""},
      {R"({"name": "A", "components": [{"type": "Badge", "label": "Missing"}]})",
       "object \"A\", field \"Badge.label\": no object at path \"Missing\""},
      {R"({"name": "A", "components": [{"type": "Badge", "label": ".."}]})",
       "object \"A\", field \"Badge.label\": no object at path \"..\""},
      {R"({"name": "A", "components": [{"type": "Badge", "label": "B"}], "children": [{"name": "B"}]})",
       "object \"A\", field \"Badge.label\": object \"B\" has no Text"},
      {R"({"name": "A", "components": [{"type": "Text", "style": "loud"}]})",
       "object \"A\", field \"Text\": no style named \"loud\""},
      {R"({"name": "A", "children": [{"prefab": "Nowhere"}]})",
       "field \"prefab\": no prefab named \"Nowhere\""},
      {R"({"name": "A", "children": [{"prefab": "Broken"}]})",
       "prefabs name each other in a loop"},
      {R"({"name": "A", "colour": [1, 1, 1, 1]})", "field \"colour\": Object has no such field"},
      {R"({"components": []})", "an object needs a name"},
  };
  auto& canvas = ui::CreateCanvas(host(), "Canvas").object();
  // Each case is a content file of its own, read into a fresh registry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    engine::AssetRegistry registry;
    registry.RegisterType<Sticker>();
    registry.RegisterType<engine::StyleSheet>();
    registry.RegisterType<engine::Prefab>();
    const auto file = data_dir() / "prefabs.json";
    // Opening the stream truncates the file, so no case sees the previous one's text. The three
    // closing braces end "Broken", "Prefab" and the document; the style sheet is empty, so no
    // style name can resolve.
    std::ofstream(file) << std::string(R"({"Sticker": {"Star": {}}, "StyleSheet": {"Style": {}},
        "Prefab": {"Broken": {"root": )") + c.root + "}}}";
    registry.LoadFile(file);
    registry.Finish();
    engine::BindPrefabs(registry, {nullptr, &types, nullptr});
    try {
      // Loading and binding stand outside the try block, so these mistakes have to surface here,
      // when the tree is built.
      registry.Get<engine::Prefab>("Broken").Instantiate(canvas);
      ADD_FAILURE() << "no error";
    } catch (const engine::ContentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // Stepping first makes the count hold whether objects are removed at once or at the next
    // frame.
    host().Step(kStep);
    EXPECT_EQ(canvas.child_count(), 0u);  // the broken tree is gone
  }
}

TEST_F(PrefabTest, CheckingThePrefabsAtStartFindsAMistakeInARowBuiltOnlyLater) {
  Load(R"({"Prefab": {"Row": {"root": {"name": "Row", "components": [{"type": "Badge",
      "label": "Nothing"}]}}}})");
  // Load has already succeeded with the wrong path in place; the check has to find it without a
  // test instantiating the row. The scene had no objects before, so an empty root list afterwards
  // means nothing was left over.
  EXPECT_THROW(engine::CheckPrefabs(host(), assets), engine::ContentError);
  host().Step(kStep);
  EXPECT_TRUE(host().active_scene().roots().empty());
}

TEST_F(PrefabTest, ObjectReferencesOutsideAPrefabAreAnError) {
  Badge badge;
  // The badge stands alone on the stack and belongs to no tree, so there is nothing the path
  // "Caption" could be resolved against.
  EXPECT_THROW(engine::ReadFields(badge, nlohmann::json{{"label", "Caption"}}, assets, "settings"),
               engine::ContentError);
}

}  // namespace
