#include "platform/Sound.h"

#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <chrono>
#include <memory>

#include "platform/ApplicationName.h"

namespace {

// How long a sound server may take to accept the connection before the sound is skipped.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

// The functions of the sound library, which is loaded when a sound first plays rather than
// with the program: it brings some thirty libraries of its own, which every start of the
// program (and every run of the check) would otherwise map and link, most often for nothing.
struct PulseLibrary {
    decltype(&pa_mainloop_new) mainloopNew;
    decltype(&pa_mainloop_get_api) mainloopGetApi;
    decltype(&pa_mainloop_prepare) mainloopPrepare;
    decltype(&pa_mainloop_poll) mainloopPoll;
    decltype(&pa_mainloop_dispatch) mainloopDispatch;
    decltype(&pa_mainloop_free) mainloopFree;
    decltype(&pa_context_new) contextNew;
    decltype(&pa_context_connect) contextConnect;
    decltype(&pa_context_get_state) contextGetState;
    decltype(&pa_context_disconnect) contextDisconnect;
    decltype(&pa_context_unref) contextUnref;
    decltype(&pa_simple_new) simpleNew;
    decltype(&pa_simple_write) simpleWrite;
    decltype(&pa_simple_drain) simpleDrain;
    decltype(&pa_simple_free) simpleFree;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Loads the library once and keeps it; null where it is not installed.
const PulseLibrary* Pulse() {
    static const std::unique_ptr<const PulseLibrary> pulse = []() -> std::unique_ptr<PulseLibrary> {
        // The simple interface brings the full library along, whose functions it finds too.
        void* library = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto p = std::make_unique<PulseLibrary>();
        const bool resolved = Resolve(library, "pa_mainloop_new", p->mainloopNew) &&
                              Resolve(library, "pa_mainloop_get_api", p->mainloopGetApi) &&
                              Resolve(library, "pa_mainloop_prepare", p->mainloopPrepare) &&
                              Resolve(library, "pa_mainloop_poll", p->mainloopPoll) &&
                              Resolve(library, "pa_mainloop_dispatch", p->mainloopDispatch) &&
                              Resolve(library, "pa_mainloop_free", p->mainloopFree) &&
                              Resolve(library, "pa_context_new", p->contextNew) &&
                              Resolve(library, "pa_context_connect", p->contextConnect) &&
                              Resolve(library, "pa_context_get_state", p->contextGetState) &&
                              Resolve(library, "pa_context_disconnect", p->contextDisconnect) &&
                              Resolve(library, "pa_context_unref", p->contextUnref) &&
                              Resolve(library, "pa_simple_new", p->simpleNew) &&
                              Resolve(library, "pa_simple_write", p->simpleWrite) &&
                              Resolve(library, "pa_simple_drain", p->simpleDrain) &&
                              Resolve(library, "pa_simple_free", p->simpleFree);
        return resolved ? std::move(p) : nullptr;
    }();
    return pulse.get();
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Connects to the sound server with autospawn off and waits, for a bounded time, until the
// server has accepted the client. The simple API offers neither, so this probe comes first:
// without a server, a daemon is never started and the sound is skipped at once.
bool SoundServerAnswers(const PulseLibrary& pulse) {
    pa_mainloop* loop = pulse.mainloopNew();
    if (!loop)
        return false;
    pa_context* context = pulse.contextNew(pulse.mainloopGetApi(loop), ApplicationName().c_str());
    bool ready = false;
    if (context && pulse.contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
        for (;;) {
            const pa_context_state_t state = pulse.contextGetState(context);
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
            if (pulse.mainloopPrepare(loop, int(left.count())) < 0 ||
                pulse.mainloopPoll(loop) < 0 || pulse.mainloopDispatch(loop) < 0)
                break;
        }
        pulse.contextDisconnect(context);
    }
    if (context)
        pulse.contextUnref(context);
    pulse.mainloopFree(loop);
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
    if (!ReadWave(file, wave))
        return false;
    const PulseLibrary* pulse = Pulse();
    if (!pulse || !SoundServerAnswers(*pulse))
        return false;

    pa_sample_spec spec;
    spec.format = wave.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = wave.sampleRate;
    spec.channels = std::uint8_t(wave.channels);
    int error = 0;
    pa_simple* stream = pulse->simpleNew(nullptr, ApplicationName().c_str(), PA_STREAM_PLAYBACK,
                                         nullptr, "Alert", &spec, nullptr, nullptr, &error);
    if (!stream)
        return false;
    const bool played =
        pulse->simpleWrite(stream, wave.samples.data(), wave.samples.size(), &error) >= 0 &&
        pulse->simpleDrain(stream, &error) >= 0;
    pulse->simpleFree(stream);
    return played;
}

bool PlayAlertWave() {
    return PlayWave(AlertWave());
}
