// Square-wave loudspeaker and bell on SDL's audio device.
#include "hosts/audio/speaker.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pc::audio {

namespace {

// Audio back ends report a missing device on standard error, which would land in the middle of
// a full-screen terminal; the host tells what matters itself (nothing: it stays silent).
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO), ::close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) ::dup2(saved_, STDERR_FILENO), ::close(saved_);
  }

 private:
  int saved_;
};

// The sound server's client library (PulseAudio's, under SDL directly or under ALSA's plug-in)
// makes what it is missing: a runtime folder (under the user's configuration folder, linked to a
// new folder in the temporary folder, or under XDG_RUNTIME_DIR) and an authentication cookie.
// Where the runtime folder does not exist, no server of this user listens there and none should be
// started for a beep: the client gets a runtime path that cannot be made, so it neither makes one
// nor starts a server. Where no cookie file exists, the client would write a new random one that no
// server knows: it reads one from /dev/zero instead. A setting the user made is left alone, and
// where the folders exist nothing changes. The settings hold while the audio subsystem is up (its
// threads read them): made before it starts, taken back after it has stopped (close()). Returns
// the names it set.
std::vector<const char*> keepSoundClientsOffTheDisk() {
  std::vector<const char*> made;
  const auto set = [&](const char* name, const char* value) {
    if (::setenv(name, value, 0) == 0) made.push_back(name);
  };
  auto exists = [](const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  };
  const char* home = std::getenv("HOME");
  const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string configDir = xdgConfig && *xdgConfig ? std::string(xdgConfig) + "/pulse"
                                : home && *home         ? std::string(home) + "/.config/pulse"
                                                        : std::string();
  if (!std::getenv("PULSE_RUNTIME_PATH")) {
    std::string runtimeDir;
    if (const char* xdgRuntime = std::getenv("XDG_RUNTIME_DIR"); xdgRuntime && *xdgRuntime) {
      runtimeDir = std::string(xdgRuntime) + "/pulse";
    } else if (!configDir.empty()) {
      std::string machineId;
      for (const char* f : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (std::FILE* in = std::fopen(f, "re")) {
          char buf[64] = {};
          if (std::fgets(buf, sizeof buf, in)) machineId.assign(buf, std::strcspn(buf, "\n"));
          std::fclose(in);
        }
        if (!machineId.empty()) break;
      }
      if (!machineId.empty()) runtimeDir = configDir + "/" + machineId + "-runtime";
    }
    if (runtimeDir.empty() || !exists(runtimeDir)) set("PULSE_RUNTIME_PATH", "/dev/null/pulse");
  }
  if (!std::getenv("PULSE_COOKIE")) {
    const bool cookie = (!configDir.empty() && exists(configDir + "/cookie")) ||
                        (home && *home && exists(std::string(home) + "/.pulse-cookie"));
    if (!cookie) set("PULSE_COOKIE", "/dev/zero");
  }
  return made;
}

}  // namespace

Speaker::~Speaker() { close(); }

bool Speaker::open() {
  if (device_) return true;
  if (unavailable_) return false;
  QuietStderr quiet;
  if (!subsystemUp_) {
    madeEnv_ = keepSoundClientsOffTheDisk();
    subsystemUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystemUp_) {
      unavailable_ = true;
      close();
      return false;
    }
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 192;  // 4 ms: a tone starts and stops within that of its time
  want.callback = &Speaker::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    unavailable_ = true;
    close();
    return false;
  }
  rate_hz_ = have.freq;
  phase_ = bellPhase_ = 0;
  origin_us_ = now_us();
  rendered_ = 0;
  changes_.clear();
  playing_hz_ = 0;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  // The subsystem goes too: its device watchers would wake the process while it waits.
  if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemUp_ = false;
  for (const char* name : madeEnv_) ::unsetenv(name);
  madeEnv_.clear();
}

std::int64_t Speaker::now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The device plays what it was given a buffer or so after it was given: a sound is over this long
// after its last sample is due.
constexpr std::int64_t kTail_us = 40000;

void Speaker::tone(int freq_hz, std::int64_t at_us) {
  freq_hz_ = freq_hz;
  const bool opening = !device_;
  if (freq_hz > 0 ? !open() : !device_) return;
  SDL_LockAudioDevice(device_);
  if (opening) origin_us_ = std::min(origin_us_, at_us);  // the stream starts with this tone
  // A change meant for a moment the stream has passed already (the program woke up later than
  // the lead) plays at once.
  changes_.push_back({(at_us - origin_us_) * rate_hz_ / 1000000, freq_hz});
  SDL_UnlockAudioDevice(device_);
  quietAt_us_ = std::max(quietAt_us_, at_us + kLead_ms * 1000 + kTail_us);
}

void Speaker::bell() {
  if (!open()) return;
  SDL_LockAudioDevice(device_);
  bellSamples_ = rate_hz_ * kBellLength_ms / 1000;
  SDL_UnlockAudioDevice(device_);
  quietAt_us_ = std::max(quietAt_us_, now_us() + kBellLength_ms * 1000 + kTail_us);
}

int Speaker::idle() {
  if (!device_ || freq_hz_ > 0) return -1;
  SDL_LockAudioDevice(device_);
  const bool pending = !changes_.empty() || bellSamples_ > 0;
  SDL_UnlockAudioDevice(device_);
  const std::int64_t left_us = quietAt_us_ - now_us();
  if (left_us > 0) return static_cast<int>(left_us / 1000) + 1;
  // A device behind its time: soon again, for a second at most (one that plays nothing goes).
  if (pending && left_us > -1000000) return 10;
  close();
  return -1;
}

void Speaker::callback(void* self, std::uint8_t* stream, int len) {
  auto* s = static_cast<Speaker*>(self);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int n = len / 2;
  int bell = s->bellSamples_;
  constexpr std::int16_t kLevel = 6000;
  // Sample k of the stream is due kLead_ms after the moment k samples past the origin.
  const std::int64_t lead = std::int64_t{kLead_ms} * s->rate_hz_ / 1000;
  for (int i = 0; i < n; ++i, ++s->rendered_) {
    while (!s->changes_.empty() && s->changes_.front().sample + lead <= s->rendered_) {
      s->playing_hz_ = s->changes_.front().freq_hz;
      s->changes_.pop_front();
    }
    const int f = s->playing_hz_;
    int v = 0;
    if (f > 0) {
      v += s->phase_ < 0.5 ? kLevel : -kLevel;
      s->phase_ += static_cast<double>(f) / s->rate_hz_;
      if (s->phase_ >= 1) s->phase_ -= 1;
    }
    if (bell > 0) {
      v += s->bellPhase_ < 0.5 ? kLevel : -kLevel;
      s->bellPhase_ += static_cast<double>(kBellFreq_hz) / s->rate_hz_;
      if (s->bellPhase_ >= 1) s->bellPhase_ -= 1;
      --bell;
    }
    out[i] = static_cast<std::int16_t>(v);
  }
  s->bellSamples_ = bell;
}

}  // namespace pc::audio
