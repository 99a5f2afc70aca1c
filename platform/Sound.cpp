#include "platform/Sound.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <chrono>

#include "platform/ApplicationName.h"

namespace {

// How long a sound server may take to accept the connection before the sound is skipped.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

std::uint32_t LittleEndian(std::string_view bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Connects to the sound server with autospawn off and waits, for a bounded time, until the
// server has accepted the client. The simple API offers neither, so this probe comes first:
// without a server, a daemon is never started and the sound is skipped at once.
bool SoundServerAnswers() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), ApplicationName().c_str());
    bool ready = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return ready;
}

}  // namespace

bool ReadWave(std::string_view file, WaveData& wave) {
    wave = WaveData{};
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t offset = 12;
    while (file.size() - offset >= 8) {
        const std::string_view id = file.substr(offset, 4);
        const std::uint32_t size = LittleEndian(file, offset + 4, 4);
        offset += 8;
        if (size > file.size() - offset)
            return false;
        if (id == "fmt ") {
            if (size < 16 || LittleEndian(file, offset, 2) != 1)
                return false;  // PCM only
            wave.channels = std::uint16_t(LittleEndian(file, offset + 2, 2));
            wave.sampleRate = LittleEndian(file, offset + 4, 4);
            wave.bitsPerSample = std::uint16_t(LittleEndian(file, offset + 14, 2));
            haveFormat = true;
        } else if (id == "data") {
            wave.samples = file.substr(offset, size);
            haveData = true;
        }
        offset += size + (size & 1);  // chunks are padded to an even length
        if (offset > file.size())
            break;
    }
    const bool supported = (wave.channels == 1 || wave.channels == 2) && wave.sampleRate > 0 &&
                           (wave.bitsPerSample == 8 || wave.bitsPerSample == 16);
    return haveFormat && haveData && supported;
}

bool PlayWave(std::string_view file) {
    WaveData wave;
    if (!ReadWave(file, wave) || !SoundServerAnswers())
        return false;

    pa_sample_spec spec;
    spec.format = wave.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = wave.sampleRate;
    spec.channels = std::uint8_t(wave.channels);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, ApplicationName().c_str(), PA_STREAM_PLAYBACK,
                                      nullptr, "Alert", &spec, nullptr, nullptr, &error);
    if (!stream)
        return false;
    const bool played =
        pa_simple_write(stream, wave.samples.data(), wave.samples.size(), &error) >= 0 &&
        pa_simple_drain(stream, &error) >= 0;
    pa_simple_free(stream);
    return played;
}

bool PlayAlertWave() {
    return PlayWave(AlertWave());
}
