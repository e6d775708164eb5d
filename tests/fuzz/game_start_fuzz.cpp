// Fuzz target: a whole start of the game from a world file. The input is the plain text of the
// first world's save; it is scrambled like a save and put in an empty data folder, and the game
// starts headless there, plays a few frames and quits (which saves). Nothing may crash or throw,
// and every file the game wrote must read back as its set.
#include "fuzz_support.hpp"
#include "game/game.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  static constexpr int kFrames = 30;
  fuzz::EmptyScratchFolder();
  fuzz::WriteBytes(fuzz::ScratchFolder() / "velk_world_1.json",
                   fuzz::SaveFileBytes(fuzz::AsText(data, size)));
  {
    game::GameOptions options;
    options.data_folder = fuzz::ScratchFolder();
    options.step = 1.0f / 10.0f;
    game::Game game(options);
    for (int frame = 0; frame < kFrames; ++frame) game.Step();
    game.Quit();
  }
  const fuzz::DataRun keys;  // names the files to check; loads nothing
  fuzz::CheckSavedFilesReadBack(keys);
  return 0;
}
