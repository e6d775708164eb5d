#pragma once

// The window's sound effects: OGG files decoded with stb_vorbis, converted once to the output's
// format, mixed by a tiny mixer and played through an SDL audio device. Headless and offscreen
// runs open no device and stay silent.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui_look.hpp"

namespace studio {

// Decoded sound: interleaved 16-bit samples.
struct SoundClip {
  int channels = 0;
  int sample_rate = 0;
  std::vector<std::int16_t> samples;

  std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

// The OGG Vorbis file decoded whole; empty (and logged) when it is missing or not one.
std::optional<SoundClip> DecodeOgg(const std::filesystem::path& file);

// The clip in another channel count and rate (SDL's converter); empty when SDL cannot convert.
std::optional<SoundClip> ConvertClip(const SoundClip& clip, int channels, int sample_rate);

// What the mixer plays into.
inline constexpr int kOutputChannels = 2;
inline constexpr int kOutputRate = 48000;

// Adds up the voices under way into an output buffer, clipped to 16 bits. A voice ends with its
// clip. Thread-safe: the audio thread mixes while the game's thread starts voices.
class SoundMixer {
 public:
  // Starts `clip` (already in the output's format, kept alive by the caller) at `gain`.
  void Play(const SoundClip& clip, float gain);
  // Fills `frames` frames of kOutputChannels samples.
  void Mix(std::int16_t* out, int frames);
  std::size_t voices() const;

 private:
  struct Voice {
    const SoundClip* clip;
    std::size_t position;  // the next sample
    float gain;
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> sum_;  // the mix before clipping
};

// Where the sound board sends a sound: the device, or nothing.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void Play(const SoundClip& clip, float gain) = 0;
};

// The player's sound settings. There is no settings file yet, so they live for the run only.
struct SoundSettings {
  float volume = 1.0f;  // 0 to 1, times each sound's own volume
  bool muted = false;
};

// The sound effects of the content's table by event name, decoded when the board is made, and
// the settings. Playing a name the table does not have, or whose file could not be read, logs
// once and plays nothing.
class SoundBoard {
 public:
  // `output` null: a silent board (it still answers what it would play).
  SoundBoard(const engine::ui::SoundTable* table, SoundOutput* output);

  // Plays the sound of `event`; false when nothing was played (unknown, unreadable, muted,
  // silent).
  bool Play(std::string_view event);
  bool Has(std::string_view event) const { return clips_.contains(std::string(event)); }

  const SoundSettings& settings() const { return settings_; }
  void SetVolume(float volume);
  void SetMuted(bool muted) { settings_.muted = muted; }

 private:
  struct Loaded {
    SoundClip clip;
    float volume;
  };
  void LogOnce(std::string_view event, std::string_view what);

  SoundOutput* output_;
  std::map<std::string, Loaded, std::less<>> clips_;
  std::vector<std::string> logged_;
  SoundSettings settings_;
};

// An SDL audio device pulling from a mixer. Opening fails (logged) when SDL has no audio here:
// the caller then has no output and stays silent.
class SdlAudioDevice : public SoundOutput {
 public:
  static std::unique_ptr<SdlAudioDevice> Open();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void Play(const SoundClip& clip, float gain) override { mixer_.Play(clip, gain); }

 private:
  SdlAudioDevice() = default;
  static void Callback(void* self, Uint8* stream, int bytes);

  SoundMixer mixer_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace studio
