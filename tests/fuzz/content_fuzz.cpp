// Fuzz target: a content file. The input is one JSON content file; it is read into an asset
// registry that knows every asset type of the game, and the references are resolved. A bad file
// may only fail with the content error that names the file, the asset and the field; any other
// way out (a crash, another exception) is a finding.
#include "engine/asset.hpp"
#include "fuzz_support.hpp"
#include "game/content.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  fuzz::EmptyScratchFolder();
  const std::filesystem::path file = fuzz::ScratchFolder() / "content.json";
  fuzz::WriteBytes(file, fuzz::AsText(data, size));
  engine::AssetRegistry registry;
  game::RegisterAssetTypes(registry);
  try {
    registry.LoadFile(file);
    registry.Finish();
  } catch (const engine::ContentError&) {
    // The sound way to turn a bad file down.
  }
  return 0;
}
