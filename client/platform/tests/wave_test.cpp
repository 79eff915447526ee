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
    double hz = crossings / 2.0 / (wave.frameCount / 22050.0);
    EXPECT_NEAR(hz, 440.0, 10.0);
    UnloadWave(wave);
}

struct BadWaveCase
{
    const char *name;
    const char *fileType;
    std::vector<unsigned char> bytes;
};

// Printed by name in test listings
void PrintTo(const BadWaveCase &c, std::ostream *out)
{
    *out << c.name;
}

class WaveDecodeRejects : public ::testing::TestWithParam<BadWaveCase>
{
};

TEST_P(WaveDecodeRejects, ReturnsAnEmptyWave)
{
    const BadWaveCase &c = GetParam();
    Wave wave =
        LoadWaveFromMemory(c.fileType, c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_FALSE(IsWaveValid(wave));
    EXPECT_EQ(wave.data, nullptr);
    EXPECT_EQ(wave.frameCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveDecodeRejects,
                         ::testing::Values(BadWaveCase{ "no_data", ".ogg", {} },
                                           BadWaveCase{ "not_vorbis", ".ogg", std::vector<unsigned char>(64, 0x5A) },
                                           BadWaveCase{ "truncated_header", ".ogg", { 'O', 'g', 'g', 'S', 0, 2 } },
                                           BadWaveCase{ "unsupported_type", ".mp3",
                                                        std::vector<unsigned char>(64, 0x5A) }),
                         [](const auto &info) { return std::string(info.param.name); });

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page
// with its checksum field zeroed
unsigned OggPageCrc(const unsigned char *page, size_t size)
{
    unsigned crc = 0;
    for (size_t i = 0; i < size; i++) {
        crc ^= static_cast<unsigned>(page[i]) << 24;
        for (int bit = 0; bit < 8; bit++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// tone.ogg with the granule position of its last page, which decoders read as the stream's
// length in frames, replaced by `frames`; the page checksum is made again so the page stays valid
std::vector<unsigned char> ToneClaiming(unsigned long long frames)
{
    std::vector<unsigned char> data = ReadFile(PLATFORM_TEST_DATA "/tone.ogg");
    size_t last = 0;
    for (size_t at = 0; at + 27 <= data.size();) {
        size_t size = 27 + data[at + 26];
        for (int i = 0; i < data[at + 26]; i++) size += data[at + 27 + i];
        last = at;
        at += size;
    }
    const size_t size = data.size() - last;
    for (int i = 0; i < 8; i++) data[last + 6 + i] = static_cast<unsigned char>(frames >> (8 * i));
    for (int i = 0; i < 4; i++) data[last + 22 + i] = 0;
    const unsigned crc = OggPageCrc(&data[last], size);
    for (int i = 0; i < 4; i++) data[last + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return data;
}

// The claimed length sizes the sample buffer before a byte is decoded, so a stream that
// claims more than a game sound can need is refused instead of trusted
TEST(WaveDecode, StreamClaimingMoreThanTheCapIsRefused)
{
    struct Case
    {
        const char *name;
        unsigned long long frames;
        bool loads;
    };
    const Case cases[] = {
        { "its real length", 5512, true },
        { "exactly the cap (mono)", 32ull * 1024 * 1024, true },
        { "one frame over the cap", 32ull * 1024 * 1024 + 1, false },
        { "a billion frames", 1ull << 30, false },
        { "above 32 bits", 1ull << 40, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> data = ToneClaiming(c.frames);
        Wave wave = LoadWaveFromMemory(".ogg", data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(IsWaveValid(wave), c.loads);
        // Whatever the claim, only the samples the stream holds come out (its last packet
        // untrimmed when the claim lies about where the stream ends)
        if (c.loads) {
            EXPECT_GE(wave.frameCount, 5510u);
            EXPECT_LE(wave.frameCount, 8192u);
        } else
            EXPECT_EQ(wave.data, nullptr);
        UnloadWave(wave);
    }
}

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

}  // namespace
