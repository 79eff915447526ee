// Audio through OpenAL Soft, each case in a child process so each picks its own backend.
#include "platform_internal.h"
#include "raylib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

Sound LoadTone()
{
    std::ifstream in(PLATFORM_TEST_DATA "/tone.ogg", std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
    Wave wave = LoadWaveFromMemory(".ogg", data.data(), static_cast<int>(data.size()));
    Sound sound = LoadSoundFromWave(wave);
    UnloadWave(wave);
    return sound;
}

// No usable output backend, as on a machine without sound: nothing fails, nothing plays
TEST(DeviceAudio, WithoutADeviceSoundCallsDoNothing)
{
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            InitAudioDevice();
            bool ok = !IsAudioDeviceReady();
            SetMasterVolume(0.3f);
            Sound sound = LoadTone();
            ok = ok && (sound.frameCount > 0) && (sound.stream.buffer == nullptr);
            SetSoundVolume(sound, 1.0f);
            PlaySound(sound);
            ok = ok && !IsSoundPlaying(sound);
            UnloadSound(sound);
            CloseAudioDevice();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A machine that shows no sound output gets the null output without probing a backend: sounds
// play, and nothing reaches the terminal, neither at the start nor when the process ends
TEST(DeviceAudio, WithoutSoundOutputTheNullOutputStandsInQuietly)
{
    if (brasswick::platform::HasSoundOutput(brasswick::platform::SoundPlaces{})) {
        GTEST_SKIP() << "this machine has a sound device or an ALSA configuration";
    }
    EXPECT_EXIT(
        {
            for (const char *name : { "ALSOFT_DRIVERS", "PULSE_SERVER" }) unsetenv(name);
            setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
            setenv("HOME", "/nonexistent", 1);
            InitAudioDevice();
            Sound sound = LoadTone();
            PlaySound(sound);
            const bool ok = IsAudioDeviceReady() && IsSoundPlaying(sound) && (std::getenv("ALSOFT_DRIVERS") == nullptr);
            std::exit(ok ? 0 : 1);  // the device is left open, as the program leaves it
        },
        ::testing::ExitedWithCode(0), "^$");
}

// OpenAL Soft's null backend mixes without hardware: a played sound is playing until stopped
TEST(DeviceAudio, WithADeviceSoundsPlayAndStop)
{
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            InitAudioDevice();
            if (!IsAudioDeviceReady()) std::exit(2);
            SetMasterVolume(0.3f);
            Sound sound = LoadTone();
            bool ok = (sound.stream.buffer != nullptr) && (sound.frameCount > 0) && !IsSoundPlaying(sound);
            SetSoundVolume(sound, 0.5f);
            PlaySound(sound);
            ok = ok && IsSoundPlaying(sound);
            StopSound(sound);
            ok = ok && !IsSoundPlaying(sound);
            UnloadSound(sound);
            CloseAudioDevice();
            ok = ok && !IsAudioDeviceReady();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
