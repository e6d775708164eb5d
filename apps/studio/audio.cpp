/*
 * Turns OGG Vorbis files into 16-bit clips in one output format and mixes the playing ones for an
 * SDL audio device. SoundBoard decodes and converts while it is built, so playing an event needs
 * just a lookup and a gain. SoundMixer is shared by the threads that start sounds and SDL's audio
 * callback, and its mutex guards the list of voices. A missing file, a failed conversion or an
 * absent device is logged and leads to silence, not to an exception.
 */
#include "audio.hpp"

#define STB_VORBIS_HEADER_ONLY  // the decoder itself is in libstb
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/log.hpp"

namespace studio {

std::optional<SoundClip> DecodeOgg(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    engine::LogWarningf("[Sound] {} is missing", file.string());
    return std::nullopt;
  }
  int channels = 0, rate = 0;
  short* samples = nullptr;
  // The result counts frames, one sample per channel each, so 1000 stereo frames are 2000 samples;
  // a negative result is an error.
  const int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &samples);
  if (frames <= 0 || channels <= 0 || rate <= 0 || samples == nullptr) {
    std::free(samples);
    engine::LogWarningf("[Sound] {} cannot be decoded as OGG Vorbis", file.string());
    return std::nullopt;
  }
  SoundClip clip;
  clip.channels = channels;
  clip.sample_rate = rate;
  clip.samples.assign(samples, samples + std::size_t(frames) * std::size_t(channels));
  std::free(samples);  // stb_vorbis allocates with malloc
  return clip;
}

std::optional<SoundClip> ConvertClip(const SoundClip& clip, int channels, int sample_rate) {
  if (clip.channels == channels && clip.sample_rate == sample_rate) return clip;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels), clip.sample_rate, AUDIO_S16SYS,
                        Uint8(channels), sample_rate) < 0) {
    engine::LogWarningf("[Sound] cannot convert a sound: {}", SDL_GetError());
    return std::nullopt;
  }
  const int bytes = int(clip.samples.size() * sizeof(std::int16_t));
  // SDL converts in place, and intermediate steps may need more room than the input: the buffer
  // must hold len times len_mult bytes.
  std::vector<Uint8> buffer(std::size_t(bytes) * std::size_t(cvt.len_mult));
  std::memcpy(buffer.data(), clip.samples.data(), std::size_t(bytes));
  cvt.len = bytes;
  cvt.buf = buffer.data();
  if (SDL_ConvertAudio(&cvt) != 0) {
    engine::LogWarningf("[Sound] cannot convert a sound: {}", SDL_GetError());
    return std::nullopt;
  }
  SoundClip out;
  out.channels = channels;
  out.sample_rate = sample_rate;
  // len_cvt is the converted length in bytes; the rest of the buffer is left behind.
  out.samples.resize(std::size_t(cvt.len_cvt) / sizeof(std::int16_t));
  std::memcpy(out.samples.data(), buffer.data(), out.samples.size() * sizeof(std::int16_t));
  return out;
}

void SoundMixer::Play(const SoundClip& clip, float gain) {
  if (clip.samples.empty() || gain <= 0) return;
  const std::lock_guard lock(mutex_);
  // The voice points at the clip instead of copying it, so the clip must stay in place, unchanged,
  // until the voice has ended.
  voices_.push_back({&clip, 0, gain});
}

void SoundMixer::Mix(std::int16_t* out, int frames) {
  const std::size_t count = std::size_t(std::max(frames, 0)) * kOutputChannels;
  const std::lock_guard lock(mutex_);
  std::vector<float>& sum = sum_;
  sum.assign(count, 0.0f);  // grows once to the device's buffer, then is reused
  {
    for (Voice& voice : voices_) {
      const std::vector<std::int16_t>& samples = voice.clip->samples;
      // This cannot wrap below zero: Play refuses empty clips, and finished voices are erased
      // under the same lock. A clip that ends within this buffer adds only its remaining samples.
      const std::size_t n = std::min(count, samples.size() - voice.position);
      for (std::size_t i = 0; i < n; ++i) sum[i] += float(samples[voice.position + i]) * voice.gain;
      voice.position += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.clip->samples.size(); });
  }
  // Summing in float and clamping once at the end keeps loud overlaps from wrapping: two samples
  // of 30000 at gain 1 sum to 60000 and come out as 32767. With no voices this writes zeros, which
  // the device needs as silence.
  for (std::size_t i = 0; i < count; ++i)
    out[i] = std::int16_t(std::lround(std::clamp(sum[i], -32768.0f, 32767.0f)));
}

std::size_t SoundMixer::voices() const {
  const std::lock_guard lock(mutex_);
  return voices_.size();
}

SoundBoard::SoundBoard(const engine::ui::SoundTable* table, SoundOutput* output) : output_(output) {
  if (table == nullptr) {
    engine::LogWarning("[Sound] The content has no sound table: the game is silent");
    return;
  }
  for (const auto& [event, sound] : table->sounds) {
    if (output_ == nullptr) {  // silent: nothing is decoded, but the names are known
      clips_.emplace(event, Loaded{SoundClip{}, sound.volume});
      continue;
    }
    std::optional<SoundClip> clip = DecodeOgg(sound.file);
    if (clip) clip = ConvertClip(*clip, kOutputChannels, kOutputRate);
    // A sound that failed to decode or convert gets no entry, so Play reports its event as having
    // no sound.
    if (clip) clips_.emplace(event, Loaded{std::move(*clip), sound.volume});
  }
}

// Returns true only when the sound was handed to the output. An unknown event is logged even when
// muted, since the lookup comes first.
bool SoundBoard::Play(std::string_view event) {
  const auto it = clips_.find(event);
  if (it == clips_.end()) {
    LogOnce(event, "has no sound");
    return false;
  }
  if (output_ == nullptr || settings_.muted) return false;
  const float gain = it->second.volume * settings_.volume;
  if (gain <= 0) return false;
  output_->Play(it->second.clip, gain);
  return true;
}

void SoundBoard::SetVolume(float volume) {
  // NaN and infinities would pass through or distort the clamp, so they count as full volume.
  settings_.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void SoundBoard::LogOnce(std::string_view event, std::string_view what) {
  // The event alone is the key: a second message about the same event is dropped even if its text
  // differs.
  if (std::find(logged_.begin(), logged_.end(), event) != logged_.end()) return;
  logged_.emplace_back(event);
  engine::LogWarningf("[Sound] \"{}\" {}", event, what);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::LogWarningf("[Sound] No audio here ({}): the game is silent", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  // The callback keeps this raw pointer; moving the unique_ptr out to the caller does not change
  // the object's address.
  want.userdata = device.get();
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);  // SDL converts for us
  if (device->device_ == 0) {
    engine::LogWarningf("[Sound] No audio device opens ({}): the game is silent", SDL_GetError());
    // The destructor skips its cleanup when device_ is 0, so the subsystem is released here, once.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens devices paused; the callback begins to run from here.
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // the callback has stopped when this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  // SDL gives the length in bytes: with two channels a frame takes 4, so 4096 bytes are 1024
  // frames.
  const int frames = bytes / int(sizeof(std::int16_t) * kOutputChannels);
  static_cast<SdlAudioDevice*>(self)->mixer_.Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace studio
