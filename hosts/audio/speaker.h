// The PC loudspeaker on the audio device: a square wave at the requested frequency, and a short
// tone for the bell. The device is opened only when a sound is due and closed again when the
// program goes idle, so a silent program keeps no audio thread awake. Without an audio device
// everything stays silent; the program's timing does not depend on the sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace pc::audio {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  void tone(int freq_hz);   // 0: silence
  void bell();              // a short tone, mixed over the speaker
  // The program waits for the user: lets a bell finish, then closes the device if silent.
  void idle();

  // For tests: appends to the file at path where each change of the tone starts in what the
  // device received, as a line "sample frequency" (the sample's number counted from the device's
  // opening; each opening writes a line "open rate"). Durations in samples are the device's own
  // clock. The audio thread only notes a change in a small buffer; the lines are written here,
  // on tone() and when the device closes. Without it the callback does no more than it did.
  void logPlayed(const char* path);

  static constexpr int kBellFreq_hz = 880;
  static constexpr int kBellLength_ms = 90;

 private:
  bool open();
  void close();
  static void callback(void* self, std::uint8_t* stream, int len);
  void notePlayed(int freq_hz);  // on the audio thread
  void writePlayed();            // on the program's thread

  std::uint32_t device_ = 0;
  bool unavailable_ = false;
  bool subsystemUp_ = false;
  int rate_hz_ = 48000;
  std::atomic<int> freq_hz_{0};
  std::atomic<int> bellSamples_{0};
  double phase_ = 0, bellPhase_ = 0;

  // The played log: changes noted by the callback (one writer) and written by the program's
  // thread (one reader), without a lock.
  struct Change {
    std::uint64_t sample;
    int freq_hz;
  };
  static constexpr unsigned kChanges = 64;
  std::FILE* playedLog_ = nullptr;  // set before the device opens, never while it runs
  Change changes_[kChanges] = {};
  std::atomic<unsigned> noted_{0}, written_{0};
  std::atomic<bool> overflow_{false};
  std::uint64_t played_ = 0;  // samples the callback gave since the device opened
  int playedFreq_ = 0;        // the frequency of the last sample given
};

}  // namespace pc::audio
