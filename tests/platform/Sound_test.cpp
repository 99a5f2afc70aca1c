#include "platform/Sound.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempHome.h"

namespace {

std::uint32_t Word(std::string_view bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

}  // namespace

TEST(SoundTest, AlertWaveIsEightBitMonoPcmWithItsSampleCount) {
    const std::string_view wave = AlertWave();
    ASSERT_EQ(wave.size(), 44u + 12736u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(Word(wave, 4, 4), wave.size() - 8);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Word(wave, 16, 4), 16u);     // fmt chunk size
    EXPECT_EQ(Word(wave, 20, 2), 1u);      // PCM
    EXPECT_EQ(Word(wave, 22, 2), 1u);      // mono
    EXPECT_EQ(Word(wave, 24, 4), 11025u);  // samples per second
    EXPECT_EQ(Word(wave, 28, 4), 11025u);  // bytes per second
    EXPECT_EQ(Word(wave, 32, 2), 1u);      // block alignment
    EXPECT_EQ(Word(wave, 34, 2), 8u);      // bits per sample
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(Word(wave, 40, 4), 12736u);

    WaveData data;
    ASSERT_TRUE(ReadWave(wave, data));
    EXPECT_EQ(data.samples.size(), 12736u);
    // Unsigned samples around the silence level 128: the sound starts and ends without a click.
    for (std::size_t i : {std::size_t(0), data.samples.size() - 1})
        EXPECT_NEAR(static_cast<unsigned char>(data.samples[i]), 128, 1) << "sample " << i;
}

TEST(SoundTest, ReadWaveRejectsWhatCannotBePlayed) {
    const std::string good(AlertWave());
    auto patched = [&](std::size_t offset, std::string bytes) {
        std::string copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 12)},
        {"not RIFF", patched(0, "RIFX")},
        {"not WAVE", patched(8, "AVI ")},
        {"compressed", patched(20, std::string("\x02\x00", 2))},
        {"five channels", patched(22, std::string("\x05\x00", 2))},
        {"12 bits", patched(34, std::string("\x0c\x00", 2))},
        {"data past the end", patched(40, std::string("\xff\xff\x00\x00", 4))},
        {"truncated data", good.substr(0, 1000)},
        {"no data chunk", patched(36, "junk").substr(0, 44)},
    };
    for (const auto& c : cases) {
        WaveData data;
        EXPECT_FALSE(ReadWave(c.file, data)) << c.what;
        EXPECT_FALSE(PlayWave(c.file)) << c.what;
    }
}

// Where no sound server answers, the alert is skipped at once instead of starting a daemon or
// waiting; the temporary home also keeps the sound library's client files away from the user's.
class SoundWithoutServerTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        const char* server = std::getenv("PULSE_SERVER");
        m_hadServer = server != nullptr;
        if (server)
            m_previousServer = server;
        const std::string socket = "unix:" + (Home() / "no-sound-server").string();
        setenv("PULSE_SERVER", socket.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadServer)
            setenv("PULSE_SERVER", m_previousServer.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
        TempHomeTest::TearDown();
    }

private:
    bool m_hadServer = false;
    std::string m_previousServer;
};

// The sound library is loaded for the first sound, not with the program.
TEST_F(SoundWithoutServerTest, PlayingIsSilentAndReturns) {
    EXPECT_FALSE(PlayAlertWave());
    EXPECT_FALSE(PlayAlertWave());
    EXPECT_NE(dlopen("libpulse-simple.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}
