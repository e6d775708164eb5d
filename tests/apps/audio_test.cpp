// The window's sound effects without an audio device: a packaged effect decodes, the content's
// table loads and plays through a recording output, an unknown name logs and plays nothing, and
// the mixer adds voices up and clips them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio.hpp"
#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "engine/ui_look.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

// The content's sound table.
class ContentSounds {
 public:
  // The asset types must be registered before the file that uses them is loaded, and Finish closes
  // the loading before the table is looked up.
  ContentSounds() {
    ui::RegisterLookAssets(registry_);
    registry_.LoadFile(engine::DefaultContentDir() / "ui" / "sounds.json");
    registry_.Finish();
  }
  // The table belongs to the registry, so this object must outlive every board that uses it.
  // front() also requires that the content file defined at least one table.
  const ui::SoundTable& table() const { return *registry_.All<ui::SoundTable>().front(); }

 private:
  engine::AssetRegistry registry_;
};

// Remembers what it was asked to play.
struct RecordingOutput : studio::SoundOutput {
  struct Played {
    std::int64_t frames;
    int channels;
    float gain;
  };
  void Play(const studio::SoundClip& clip, float gain) override {
    // Only the figures are copied, so the record does not depend on how long the clip lives.
    played.push_back({clip.frames(), clip.channels, gain});
  }
  std::vector<Played> played;
};

TEST(Sound, APackagedEffectDecodesAndConvertsToTheOutputsFormat) {
  const ContentSounds sounds;
  const ui::SoundEffect* complete = sounds.table().Find("project_completed");
  ASSERT_NE(complete, nullptr);
  const std::optional<studio::SoundClip> clip = studio::DecodeOgg(complete->file);
  ASSERT_TRUE(clip.has_value());
  EXPECT_GT(clip->frames(), 0);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->sample_rate, 44100);

  // Resampling may change the number of frames, so the check below compares frames divided by
  // rate, which is the length in seconds, and not the frame counts.
  const auto converted =
      studio::ConvertClip(*clip, studio::kOutputChannels, studio::kOutputRate);
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(converted->channels, studio::kOutputChannels);
  // The same length in seconds, to within SDL's filter.
  EXPECT_NEAR(double(converted->frames()) / studio::kOutputRate,
              double(clip->frames()) / clip->sample_rate, 0.01);
}

TEST(Sound, AMissingOrBrokenFileDecodesToNothingAndSaysSo) {
  testing_support::TempDir folder;
  const std::filesystem::path broken = folder.path() / "broken.oga";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // decoding. It starts with the Ogg page marker, so looking at the first four bytes is not enough
  // to reject it.
  std::ofstream(broken) << "OggS but not really";
  const struct {
    std::filesystem::path file;
    const char* logged;
  } cases[] = {{folder.path() / "absent.oga", "is missing"},
               {broken, "cannot be decoded as OGG Vorbis"}};
  for (const auto& c : cases) {
    // A capture per case keeps one file's message from satisfying the check for the other.
    engine::LogCapture log;
    EXPECT_FALSE(studio::DecodeOgg(c.file).has_value()) << c.file;
    EXPECT_TRUE(log.Contains(c.logged)) << c.file;
  }
}

TEST(Sound, TheTablePlaysItsEffectsAtTheirVolumeAndAnUnknownNameLogsOnce) {
  const ContentSounds sounds;
  RecordingOutput output;
  // The board is given plain pointers, so the table and the output are declared before it and
  // outlive it.
  studio::SoundBoard board(&sounds.table(), &output);
  for (const char* event : {"tap", "coins", "project_completed", "level_up", "notice"})
    EXPECT_TRUE(board.Has(event)) << event;

  ASSERT_TRUE(board.Play("tap"));
  ASSERT_EQ(output.played.size(), 1u);
  EXPECT_GT(output.played[0].frames, 0);
  EXPECT_EQ(output.played[0].channels, studio::kOutputChannels);
  EXPECT_FLOAT_EQ(output.played[0].gain, sounds.table().Find("tap")->volume);

  {
    engine::LogCapture log;
    EXPECT_FALSE(board.Play("fanfare"));
    EXPECT_FALSE(board.Play("fanfare"));
    EXPECT_EQ(log.Count("\"fanfare\" has no sound"), 1);
  }
  EXPECT_EQ(output.played.size(), 1u);

  // The settings: the volume scales every sound (kept between 0 and 1); muted plays nothing.
  board.SetVolume(0.5f);
  ASSERT_TRUE(board.Play("tap"));
  EXPECT_FLOAT_EQ(output.played.back().gain, sounds.table().Find("tap")->volume * 0.5f);
  // A volume of 7 is clamped to 1, not refused.
  board.SetVolume(7.0f);
  EXPECT_FLOAT_EQ(board.settings().volume, 1.0f);
  board.SetMuted(true);
  EXPECT_FALSE(board.Play("tap"));
  // Two sounds reached the output in the whole test: the first tap and the one at half volume. The
  // unknown name and the muted tap added none.
  EXPECT_EQ(output.played.size(), 2u);
}

TEST(Sound, ASilentBoardKnowsItsNamesButPlaysNothing) {
  const ContentSounds sounds;
  // A null output is a valid setup: names are still found, but Play returns false.
  studio::SoundBoard board(&sounds.table(), nullptr);
  EXPECT_TRUE(board.Has("tap"));
  EXPECT_FALSE(board.Play("tap"));
}

// In the first frame the left samples add up to 20000 + 20000 + 500 = 40500 and clip to 32767, and
// the right ones to -39500 and clip to -32768. The soft clip has one frame, so the second frame
// sums to 40000 and -40000, which clip the same way.
TEST(Sound, TheMixerAddsVoicesUpClipsThemAndEndsThemWithTheirClip) {
  studio::SoundClip loud{studio::kOutputChannels, studio::kOutputRate,
                         {20000, -20000, 20000, -20000}};
  studio::SoundClip soft{studio::kOutputChannels, studio::kOutputRate, {1000, 1000}};
  studio::SoundMixer mixer;
  mixer.Play(loud, 1.0f);
  mixer.Play(loud, 1.0f);
  mixer.Play(soft, 0.5f);
  std::int16_t out[6] = {};
  // Three frames are asked for but the longest clip has two, so the last frame must be silent and
  // all voices must have ended.
  mixer.Mix(out, 3);
  const std::int16_t expected[6] = {32767, -32768, 32767, -32768, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
  EXPECT_EQ(mixer.voices(), 0u);
}

}  // namespace
