// Audio through OpenAL Soft, each case in a child process so each picks its own backend.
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
    EXPECT_EXIT({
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
        std::exit(ok? 0 : 1);
    }, ::testing::ExitedWithCode(0), "");
}

// OpenAL Soft's null backend mixes without hardware: a played sound is playing until stopped
TEST(DeviceAudio, WithADeviceSoundsPlayAndStop)
{
    EXPECT_EXIT({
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
        std::exit(ok? 0 : 1);
    }, ::testing::ExitedWithCode(0), "");
}

} // namespace
