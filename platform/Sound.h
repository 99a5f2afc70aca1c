#pragma once

#include <cstdint>
#include <string_view>

// The alert sound, played synchronously through the desktop's sound server (PulseAudio or
// PipeWire). Where no sound server answers, playing returns at once and nothing is heard; no
// server is ever started for it.

// The program's alert wave: a complete RIFF WAVE file, 8-bit unsigned mono PCM at 11025 Hz
// (compiled in from res/alert.wav).
std::string_view AlertWave();

// The format and the samples of a RIFF WAVE file of uncompressed PCM.
struct WaveData {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::string_view samples;  // the "data" chunk, pointing into the file
};

// Reads the "fmt " and "data" chunks. False for anything but 8- or 16-bit PCM with one or two
// channels, and for a file whose chunks run past its end.
bool ReadWave(std::string_view file, WaveData& wave);

// Plays a wave file to its end and returns afterwards. False, without a sound, when the file
// is not playable or no sound server answers.
bool PlayWave(std::string_view file);

// Plays the alert wave to its end.
bool PlayAlertWave();
