// The PC loudspeaker on the audio device: a square wave at the requested frequency, and a short
// tone for the bell. The device, and the audio library's threads with it (device hot-plug
// watchers), are opened only when a sound is due and closed again when the program waits silent,
// so a waiting program keeps no thread awake. Without an audio device everything stays silent;
// the program's timing does not depend on the sound.
//
// A change of tone is placed on the sound's own timeline: the device plays it kLead_ms after the
// moment it is meant for, at that sample exactly. A program that wakes up late (a busy machine)
// still sounds its tones and pauses at their lengths, as long as it is less than kLead_ms late.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace pc::audio {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  // From at_us on (microseconds of the steady clock; the moment the tone is meant for), a square
  // wave of freq_hz; 0: silence.
  void tone(int freq_hz, std::int64_t at_us);
  void bell();              // a short tone now, mixed over the speaker
  // The program waits for the user: closes the device when it is silent. While a sound still
  // plays, returns the milliseconds after which to call again (the host's wait ends then);
  // otherwise -1.
  int idle();

  static constexpr int kBellFreq_hz = 880;
  static constexpr int kBellLength_ms = 90;
  static constexpr int kLead_ms = 50;
  static std::int64_t now_us();

 private:
  bool open();
  void close();  // the device and the audio subsystem
  static void callback(void* self, std::uint8_t* stream, int len);

  std::uint32_t device_ = 0;
  bool unavailable_ = false;
  bool subsystemUp_ = false;
  std::vector<const char*> madeEnv_;  // settings of the sound client made for the subsystem
  int rate_hz_ = 48000;
  // The timeline: sample 0 of the stream plays at origin_us_ + kLead_ms. The changes of tone wait
  // in changes_ (sample, frequency) until the stream reaches them; the device's lock guards them.
  std::int64_t origin_us_ = 0;
  struct Change {
    std::int64_t sample;
    int freq_hz;
  };
  std::deque<Change> changes_;
  std::int64_t rendered_ = 0;    // samples handed to the device so far
  std::int64_t quietAt_us_ = 0;  // by then everything given to the device has been played
  int freq_hz_ = 0;              // the tone asked for last (the program's side)
  int playing_hz_ = 0;           // the tone being rendered (the device's side)
  std::atomic<int> bellSamples_{0};
  double phase_ = 0, bellPhase_ = 0;
};

}  // namespace pc::audio
