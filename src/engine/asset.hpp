#pragma once

// Assets: designer-made objects that live for the whole run, are shared by every scene and may
// carry run-time state. The registry loads them from the JSON files of the content folder.
//
// A content file maps type names to assets of that type, and each asset name to its fields:
//
//   { "GameEvent": { "OnProjectStarted": { "_debugging_on": false }, "OnDayChanged": {} },
//     "DataTriggerIntIntPair": {
//       "Trigger": {
//         "_event_to_listen_for": "OnSomething",
//         "_event_to_fire_trigger_pairs": [
//           { "game_event": "OnProjectStarted", "value": { "item_1": 1, "item_2": 2 } } ] } } }
//
// - Asset names are unique across all types and files.
// - Fields left out keep the type's C++ default; a field the type does not declare is an error.
// - A field holding an asset pointer names the asset (null: none). References are resolved once
//   every file is read, so they may point anywhere, in any order; a field of a base type accepts
//   any asset whose type derives from it.
// - Every mistake throws a ContentError naming the file, the asset and the field. A type whose
//   values must hold together beyond what each field says checks them in Validate.
//
// A type takes part with a name and a field table (see fields.hpp):
//
//   class GameEvent : public engine::Asset {
//    public:
//     static constexpr std::string_view kTypeName = "GameEvent";
//     template <class Table> static void Describe(Table& t) {
//       t.Field("_debugging_on", &GameEvent::_debugging_on);
//     }
//     bool _debugging_on = false;
//   };
//
// A derived type calls its base's Describe first: `Base::Describe(t); t.Field(...);`.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/fields.hpp"

namespace engine {

// A problem Validate finds in an asset's values: the field it is in (a path such as
// `transitions[0].state`, or empty for the asset as a whole) and what is wrong. The registry turns
// it into a ContentError that names the asset's file, name and type as well.
struct AssetProblem : std::runtime_error {
  AssetProblem(std::string field, const std::string& problem)
      : std::runtime_error(problem), field(std::move(field)) {}
  std::string field;
};

// Base of every designer asset.
class Asset {
 public:
  virtual ~Asset() = default;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // Called by Finish once every reference is resolved, before any asset is enabled; throws an
  // AssetProblem when the asset's values do not hold together (the references it follows are
  // already bound, so it may look at other assets).
  virtual void Validate() const {}

  // Called once, after all content is loaded and every reference resolved.
  virtual void OnEnable() {}

 private:
  std::string name_;
};

// The content folder: $STUDIO_CONTENT_DIR when set, otherwise the one the build was made for.
std::filesystem::path DefaultContentDir();

class AssetRegistry {
 public:
  // Lets content files hold assets of type T.
  template <class T>
  void RegisterType();

  // Reads one content file; references stay pending until Finish.
  void LoadFile(const std::filesystem::path& file);
  // Reads every *.json below `folder`, recursively, in sorted path order. Messages name the
  // files from the folder's own name down (content/channels.json).
  void LoadDirectory(const std::filesystem::path& folder);

  // Resolves every pending reference, validates every asset read from content and not yet
  // enabled, then enables those assets, in load order.
  void Finish();

  // The asset of that name when it is a T (or derives from T), else nullptr.
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(FindAny(name));
  }
  // As Find, but a missing asset or one of another type throws a ContentError naming it.
  template <class T>
  T& Get(std::string_view name) const;

  // An asset made in code. It is enabled by Finish, or at once when Finish already ran.
  template <class T>
  T& Create(std::string name);

  // Every asset that is a T, in load order.
  template <class T>
  std::vector<T*> All() const;

  Asset* FindAny(std::string_view name) const;
  // Points a reference at its asset now; throws when it names none or one of the wrong type.
  void Bind(const FieldLocation& where, const AssetReference& reference) const;

 private:
  struct Entry {
    std::unique_ptr<Asset> asset;
    std::string type;
    std::string file;  // empty for assets made in code
    bool enabled = false;
  };
  struct Type {
    std::function<std::unique_ptr<Asset>()> make;
    std::function<void(FieldReader&, const nlohmann::json&, Asset&)> read;
  };
  struct Pending {
    FieldLocation where;
    AssetReference reference;
  };

  void LoadFile(const std::filesystem::path& file, const std::string& shown);
  Asset& Add(std::unique_ptr<Asset> asset, std::string name, std::string type, std::string file);

  std::vector<Entry> entries_;  // in load order
  std::map<std::string, std::size_t, std::less<>> by_name_;
  std::map<std::string, Type, std::less<>> types_;
  std::vector<Pending> pending_;
  bool finished_ = false;
};

// Fills `object` (any type with a Describe, a component for instance) from `fields`, binding
// asset references at once against a finished registry. `context` starts every error message
// (the file and object the values come from).
template <class T>
void ReadFields(T& object, const nlohmann::json& fields, const AssetRegistry& registry,
                std::string_view context) {
  FieldReader reader(FieldLocation{std::string(context), "", "", ""},
                     [&registry](const FieldLocation& where, AssetReference reference) {
                       registry.Bind(where, reference);
                     });
  reader.ReadRecord(fields, object);
}

template <class T>
void AssetRegistry::RegisterType() {
  static_assert(std::is_base_of_v<Asset, T>, "an asset type derives from engine::Asset");
  static_assert(!std::is_abstract_v<T>, "content can only make concrete asset types");
  types_[std::string(T::kTypeName)] =
      Type{[] { return std::make_unique<T>(); },
           [](FieldReader& reader, const nlohmann::json& fields, Asset& asset) {
             reader.ReadRecord(fields, static_cast<T&>(asset));
           }};
}

template <class T>
T& AssetRegistry::Get(std::string_view name) const {
  Asset* asset = FindAny(name);
  const FieldLocation where{"", std::string(name), "", ""};
  if (asset == nullptr) throw ContentError(where, "no such asset");
  T* typed = dynamic_cast<T*>(asset);
  if (typed == nullptr) {
    throw ContentError(
        where, "is a " + entries_[by_name_.find(name)->second].type + ", not a " + TypeLabel<T>());
  }
  return *typed;
}

template <class T>
T& AssetRegistry::Create(std::string name) {
  static_assert(std::is_base_of_v<Asset, T>, "an asset type derives from engine::Asset");
  return static_cast<T&>(Add(std::make_unique<T>(), std::move(name), TypeLabel<T>(), ""));
}

template <class T>
std::vector<T*> AssetRegistry::All() const {
  std::vector<T*> found;
  for (const Entry& entry : entries_)
    if (T* typed = dynamic_cast<T*>(entry.asset.get())) found.push_back(typed);
  return found;
}

}  // namespace engine
