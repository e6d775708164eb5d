/*
 * Reads JSON content into one list of assets, then links and enables them. LoadDirectory feeds
 * sorted files to LoadFile, which builds each asset, stores it through Add and queues its
 * references. Finish binds the queue, validates, and only then enables. Entries are never removed,
 * so the positions kept in by_name_ stay valid.
 */
#include "engine/asset.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#ifndef STUDIO_CONTENT_DIR
// Used only when the build does not define its own folder.
#define STUDIO_CONTENT_DIR "content"
#endif

namespace engine {

namespace fs = std::filesystem;

fs::path DefaultContentDir() {
  const char* configured = std::getenv("STUDIO_CONTENT_DIR");
  // An empty environment variable counts as unset.
  return configured != nullptr && *configured != '\0' ? fs::path(configured)
                                                      : fs::path(STUDIO_CONTENT_DIR);
}

void AssetRegistry::LoadFile(const fs::path& file) {
  LoadFile(file, file.generic_string());
}

void AssetRegistry::LoadDirectory(const fs::path& folder) {
  // With an error code, is_directory returns false instead of throwing, so a missing folder is
  // reported as a ContentError.
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw ContentError({folder.generic_string(), "", "", ""}, "not a readable folder");
  }
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file() && item.path().extension() == ".json") files.push_back(item.path());
  }
  // Directory iteration has no fixed order. Sorting gives the same load order, and so the same
  // OnEnable order, on each run over the same files.
  std::sort(files.begin(), files.end());

  fs::path base = folder;
  // A trailing slash leaves an empty last part. For "/data/content/" the base becomes
  // "/data/content", and a file a/b.json below it is shown as "content/a/b.json".
  if (base.filename().empty()) base = base.parent_path();
  for (const fs::path& file : files) {
    LoadFile(file, (base.filename() / file.lexically_relative(base)).generic_string());
  }
}

void AssetRegistry::LoadFile(const fs::path& file, const std::string& shown) {
  const FieldLocation in_file{shown, "", "", ""};
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw ContentError(in_file, "cannot read the file");

  // Read in document order, so that assets are enabled in the order designers wrote them.
  nlohmann::ordered_json content;
  try {
    content = nlohmann::ordered_json::parse(stream);
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(in_file, fmt::format("invalid JSON: {}", e.what()));
  }
  if (!content.is_object()) {
    throw ContentError(in_file, "expected an object of asset types, got " +
                                    fields_detail::Shown(nlohmann::json(content)));
  }

  for (const auto& [type_name, assets] : content.items()) {
    const auto type = types_.find(type_name);
    if (type == types_.end()) {
      throw ContentError(in_file, fmt::format("unknown asset type \"{}\"", type_name));
    }
    if (!assets.is_object()) {
      throw ContentError(in_file,
                         fmt::format("type \"{}\": expected an object of assets, got {}", type_name,
                                     fields_detail::Shown(nlohmann::json(assets))));
    }
    for (const auto& [name, fields] : assets.items()) {
      // The asset and its references join the registry only once it is read whole, so a
      // failed read leaves nothing pointing into it.
      std::unique_ptr<Asset> asset = type->second.make();
      std::vector<Pending> references;
      FieldReader reader({shown, name, type_name, ""},
                         [&references](const FieldLocation& where, AssetReference reference) {
                           references.push_back({where, std::move(reference)});
                         });
      // The conversion gives up document order for the fields. Only the assets themselves are kept
      // in the order written.
      type->second.read(reader, nlohmann::json(fields), *asset);
      // Moving the pointer does not move the asset, so references that point into it stay valid. A
      // duplicate name throws here, before any of its references are queued.
      Add(std::move(asset), name, type_name, shown);
      std::move(references.begin(), references.end(), std::back_inserter(pending_));
    }
  }
}

Asset& AssetRegistry::Add(std::unique_ptr<Asset> asset, std::string name, std::string type,
                          std::string file) {
  if (const auto known = by_name_.find(name); known != by_name_.end()) {
    // An empty file marks an asset made in code.
    const std::string& first = entries_[known->second].file;
    throw ContentError({file, name, type, ""},
                       "already defined in " + (first.empty() ? std::string("code") : first));
  }
  asset->set_name(name);
  // The size is read before the entry is appended, so it is the new entry's index: with 3 entries
  // present, the name maps to 3.
  by_name_.emplace(std::move(name), entries_.size());
  entries_.push_back({std::move(asset), std::move(type), std::move(file)});
  // Refers to the asset, not to its entry, because OnEnable may add assets and make the vector
  // move its entries.
  Asset& added = *entries_.back().asset;
  // An asset read from a file after Finish waits for the next Finish, since its references are
  // still pending.
  if (finished_ && entries_.back().file.empty()) {
    entries_.back().enabled = true;
    added.OnEnable();
  }
  return added;
}

void AssetRegistry::Finish() {
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (const Pending& item : pending) Bind(item.where, item.reference);
  for (const Entry& entry : entries_) {
    // Assets made in code and those enabled by an earlier Finish are not validated here.
    if (entry.enabled || entry.file.empty()) continue;
    try {
      entry.asset->Validate();
    } catch (const AssetProblem& problem) {
      throw ContentError({entry.file, entry.asset->name(), entry.type, problem.field},
                         problem.what());
    }
  }
  // Set before the loop, so an asset created inside an OnEnable is enabled at once by Add. The
  // loop then finds it marked and skips it.
  finished_ = true;
  // By index: an OnEnable may create further assets.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].enabled) continue;
    // Marked before the call, so that a nested pass over the entries would not enable it twice.
    entries_[i].enabled = true;
    entries_[i].asset->OnEnable();
  }
}

Asset* AssetRegistry::FindAny(std::string_view name) const {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : entries_[found->second].asset.get();
}

void AssetRegistry::Bind(const FieldLocation& where, const AssetReference& reference) const {
  const auto found = by_name_.find(reference.name);
  if (found == by_name_.end()) {
    throw ContentError(where, fmt::format("no asset named \"{}\"", reference.name));
  }
  const Entry& entry = entries_[found->second];
  // A false result means the asset exists but is not of the type the field accepts.
  if (!reference.bind(entry.asset.get())) {
    throw ContentError(where, fmt::format("asset \"{}\" is a {}, not a {}", reference.name,
                                          entry.type, reference.expected));
  }
}

}  // namespace engine
