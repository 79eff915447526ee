// Ogg Vorbis decoding and sound creation without an audio device.
#include "raylib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<unsigned char> ReadFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// tone.ogg: 0.25 s of a 440 Hz sine at half amplitude, 22050 Hz mono (made with sox)
TEST(WaveDecode, OggToneDecodesToItsFormatLengthAndPitch)
{
    std::vector<unsigned char> data = ReadFile(PLATFORM_TEST_DATA "/tone.ogg");
    ASSERT_FALSE(data.empty());
    Wave wave = LoadWaveFromMemory(".ogg", data.data(), static_cast<int>(data.size()));
    ASSERT_TRUE(IsWaveValid(wave));
    EXPECT_EQ(wave.sampleRate, 22050u);
    EXPECT_EQ(wave.channels, 1u);
    EXPECT_EQ(wave.sampleSize, 16u);
    EXPECT_NEAR(wave.frameCount, 5512u, 2u);

    const short *samples = static_cast<const short *>(wave.data);
    int peak = 0, crossings = 0;
    for (unsigned int i = 1; i < wave.frameCount; i++) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        if ((samples[i - 1] < 0) != (samples[i] < 0)) crossings++;
    }
    EXPECT_NEAR(peak, 16384, 1500) << "half of full scale";
    double hz = crossings/2.0/(wave.frameCount/22050.0);
    EXPECT_NEAR(hz, 440.0, 10.0);
    UnloadWave(wave);
}

struct BadWaveCase {
    const char *name;
    const char *fileType;
    std::vector<unsigned char> bytes;
};

// Printed by name in test listings
void PrintTo(const BadWaveCase &c, std::ostream *out) { *out << c.name; }

class WaveDecodeRejects : public ::testing::TestWithParam<BadWaveCase> {};

TEST_P(WaveDecodeRejects, ReturnsAnEmptyWave)
{
    const BadWaveCase &c = GetParam();
    Wave wave = LoadWaveFromMemory(c.fileType, c.bytes.empty()? nullptr : c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_FALSE(IsWaveValid(wave));
    EXPECT_EQ(wave.data, nullptr);
    EXPECT_EQ(wave.frameCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveDecodeRejects, ::testing::Values(
    BadWaveCase{ "no_data", ".ogg", {} },
    BadWaveCase{ "not_vorbis", ".ogg", std::vector<unsigned char>(64, 0x5A) },
    BadWaveCase{ "truncated_header", ".ogg", { 'O', 'g', 'g', 'S', 0, 2 } },
    BadWaveCase{ "unsupported_type", ".mp3", std::vector<unsigned char>(64, 0x5A) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WaveDecode, SoundWithoutDeviceKeepsFrameCountAndDoesNothing)
{
    std::vector<unsigned char> data = ReadFile(PLATFORM_TEST_DATA "/tone.ogg");
    Wave wave = LoadWaveFromMemory(".ogg", data.data(), static_cast<int>(data.size()));
    ASSERT_FALSE(IsAudioDeviceReady());
    Sound sound = LoadSoundFromWave(wave);
    UnloadWave(wave);
    EXPECT_EQ(sound.frameCount, wave.frameCount);
    EXPECT_EQ(sound.stream.buffer, nullptr);
    SetSoundVolume(sound, 0.5f);
    PlaySound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));
    UnloadSound(sound);
}

} // namespace
