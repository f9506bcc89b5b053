// The PC loudspeaker on the audio device: a square wave at the requested frequency, and a short
// tone for the bell. The device, and the audio library's threads with it (device hot-plug
// watchers), are opened only when a sound is due and closed again when the program waits silent,
// so a waiting program keeps no thread awake. Without an audio device everything stays silent;
// the program's timing does not depend on the sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace pc::audio {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  void tone(int freq_hz);   // 0: silence
  void bell();              // a short tone, mixed over the speaker
  // The program waits for the user: closes the device when it is silent. While a bell still
  // sounds, returns the milliseconds after which to call again (the host's wait ends then);
  // otherwise -1.
  int idle();

  static constexpr int kBellFreq_hz = 880;
  static constexpr int kBellLength_ms = 90;

 private:
  bool open();
  void close();  // the device and the audio subsystem
  static void callback(void* self, std::uint8_t* stream, int len);

  std::uint32_t device_ = 0;
  bool unavailable_ = false;
  bool subsystemUp_ = false;
  std::vector<const char*> madeEnv_;  // settings of the sound client made for the subsystem
  int rate_hz_ = 48000;
  std::atomic<int> freq_hz_{0};
  std::atomic<int> bellSamples_{0};
  double phase_ = 0, bellPhase_ = 0;
};

}  // namespace pc::audio
