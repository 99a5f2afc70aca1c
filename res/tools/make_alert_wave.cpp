// Writes the alert sound: a RIFF WAVE file of 8-bit unsigned mono PCM at 11025 Hz with exactly
// 12736 samples (about 1.16 s). Two soft bell-like chimes, a fifth apart, each with a short
// raised-cosine attack and an exponential decay; the whole sound fades to silence at the end,
// so it starts and stops without a click. The output depends on nothing but this code.
//
// Usage: make_alert_wave [output path]   (default: alert.wav)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 11025;
constexpr int kSampleCount = 12736;
constexpr double kPi = 3.14159265358979323846;

struct Chime {
    double start;      // seconds
    double frequency;  // Hz
    double level;
};

// A bell-like partial mix: the fundamental with two quiet overtones.
double ChimeValue(const Chime& chime, double t) {
    const double local = t - chime.start;
    if (local < 0)
        return 0;
    constexpr double attack = 0.012;
    constexpr double decay = 0.22;
    const double rise = local < attack ? 0.5 - 0.5 * std::cos(kPi * local / attack) : 1.0;
    const double envelope = rise * std::exp(-local / decay);
    const double phase = 2 * kPi * chime.frequency * local;
    const double tone =
        std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase + 0.5);
    return chime.level * envelope * tone;
}

std::vector<double> Synthesise() {
    const Chime chimes[] = {{0.0, 880.0, 1.0}, {0.34, 1318.51, 0.85}};
    constexpr double fadeOut = 0.05;
    const double length = double(kSampleCount) / kSampleRate;
    std::vector<double> signal(kSampleCount);
    for (int i = 0; i < kSampleCount; ++i) {
        const double t = double(i) / kSampleRate;
        double value = 0;
        for (const Chime& chime : chimes)
            value += ChimeValue(chime, t);
        const double left = length - t;
        if (left < fadeOut)
            value *= 0.5 - 0.5 * std::cos(kPi * left / fadeOut);
        signal[i] = value;
    }
    return signal;
}

std::vector<std::uint8_t> Quantise(const std::vector<double>& signal) {
    double peak = 0;
    for (double value : signal)
        peak = std::max(peak, std::fabs(value));
    const double scale = peak > 0 ? 0.6 / peak : 0;  // a soft sound, well below full scale
    std::vector<std::uint8_t> samples(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const long level = 128 + std::lround(127 * scale * signal[i]);
        samples[i] = std::uint8_t(std::clamp(level, 0L, 255L));
    }
    return samples;
}

void PutTag(std::string& out, const char* tag) {
    out.append(tag, 4);
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string WaveFile(const std::vector<std::uint8_t>& samples) {
    const auto dataSize = std::uint32_t(samples.size());
    std::string out;
    PutTag(out, "RIFF");
    PutLittleEndian(out, 36 + dataSize, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);            // PCM
    PutLittleEndian(out, 1, 2);            // mono
    PutLittleEndian(out, kSampleRate, 4);  // samples per second
    PutLittleEndian(out, kSampleRate, 4);  // bytes per second
    PutLittleEndian(out, 1, 2);            // block alignment
    PutLittleEndian(out, 8, 2);            // bits per sample
    PutTag(out, "data");
    PutLittleEndian(out, dataSize, 4);
    out.append(samples.begin(), samples.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "alert.wav";
    const std::string temporary = path + ".tmp";
    const std::string bytes = WaveFile(Quantise(Synthesise()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "make_alert_wave: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror("make_alert_wave: rename");
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
