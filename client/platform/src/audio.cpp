/**********************************************************************************************
*
*   audio.cpp - sound decoding (stb_vorbis) and playback (OpenAL Soft)
*
*   Decoding never needs a device: LoadWaveFromMemory works on a machine without sound. When
*   InitAudioDevice finds no output device, IsAudioDeviceReady stays false, LoadSoundFromWave
*   returns a sound with its frame count but no device buffer, and the playback calls on it do
*   nothing. Each sound owns one OpenAL source and buffer; PlaySound restarts it.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <AL/al.h>
#include <AL/alc.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

//----------------------------------------------------------------------------------
// Defines
//----------------------------------------------------------------------------------
// The decoded length a stream may claim, in samples over all channels: 32 Mi samples
// (64 MiB of 16-bit output, about six minutes of 48 kHz stereo). The claim is the
// stream's own word and sizes the buffer, so a stream claiming more is refused
#define WAVE_MAX_DECODED_SAMPLES (32u * 1024u * 1024u)

//----------------------------------------------------------------------------------
// Types and globals
//----------------------------------------------------------------------------------
struct rAudioBuffer
{
    ALuint source;
    ALuint buffer;
};

namespace brasswick::platform {
namespace {

struct AudioState
{
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    float masterVolume = 1.0f;
    bool nullOutput = false;  // no sound output: the null backend stands in
};

AudioState gAudio;

// OpenAL Soft takes its backend list from ALSOFT_DRIVERS when it first starts, so the
// variable is set around the first open only (a user's own choice is left as it is)
ALCdevice *OpenNullOutput()
{
    const bool chosen = (setenv("ALSOFT_DRIVERS", "null", 0) == 0);
    ALCdevice *device = alcOpenDevice(nullptr);
    if (chosen && (std::strcmp(std::getenv("ALSOFT_DRIVERS"), "null") == 0)) unsetenv("ALSOFT_DRIVERS");
    if (device != nullptr) {
        gAudio.nullOutput = true;
        TraceLog(LOG_INFO, "AUDIO: No sound output on this machine: sounds play into OpenAL's null output");
    }
    return device;
}

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------

// Samples as OpenAL takes them: 8-bit unsigned or 16-bit signed; 32-bit floats are converted
bool ToAlFormat(const Wave &wave, ALenum &format, std::vector<short> &converted, const void *&data, ALsizei &bytes)
{
    const size_t samples = static_cast<size_t>(wave.frameCount) * wave.channels;
    data = wave.data;
    if (wave.sampleSize == 8)
        bytes = static_cast<ALsizei>(samples);
    else if (wave.sampleSize == 16)
        bytes = static_cast<ALsizei>(samples * 2);
    else if (wave.sampleSize == 32) {
        converted.resize(samples);
        const float *f = static_cast<const float *>(wave.data);
        for (size_t i = 0; i < samples; i++)
            converted[i] = static_cast<short>(std::clamp(f[i], -1.0f, 1.0f) * 32767.0f);
        data = converted.data();
        bytes = static_cast<ALsizei>(samples * 2);
    } else
        return false;
    bool wide = wave.sampleSize != 8;
    if (wave.channels == 1)
        format = wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    else if (wave.channels == 2)
        format = wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    else
        return false;
    return true;
}

}  // namespace
}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Device
//----------------------------------------------------------------------------------

// Open the default output device. A machine without any sound output gets OpenAL's null
// output instead, quietly: sounds load and play into nothing. When even that fails, audio
// stays off and nothing fails
void InitAudioDevice(void)
{
    if (gAudio.context != nullptr) {
        TraceLog(LOG_WARNING, "AUDIO: Device already initialized");
        return;
    }
    if (HasSoundOutput(SoundPlacesOfThisMachine()))
        gAudio.device = alcOpenDevice(nullptr);
    else
        gAudio.device = OpenNullOutput();
    if (gAudio.device == nullptr) {
        TraceLog(LOG_WARNING, "AUDIO: Failed to initialize playback device");
        return;
    }
    gAudio.context = alcCreateContext(gAudio.device, nullptr);
    if ((gAudio.context == nullptr) || (alcMakeContextCurrent(gAudio.context) == ALC_FALSE)) {
        TraceLog(LOG_WARNING, "AUDIO: Failed to initialize playback device");
        if (gAudio.context != nullptr) alcDestroyContext(gAudio.context);
        alcCloseDevice(gAudio.device);
        gAudio.context = nullptr;
        gAudio.device = nullptr;
        gAudio.nullOutput = false;
        return;
    }
    alListenerf(AL_GAIN, gAudio.masterVolume);
    // OpenAL complains on the terminal about a device still open when the process ends
    static const bool closeAtExit = (std::atexit(CloseAudioDevice) == 0);
    (void)closeAtExit;
    if (!gAudio.nullOutput)
        TraceLog(LOG_INFO, "AUDIO: Device initialized successfully (%s)",
                 alcGetString(gAudio.device, ALC_DEVICE_SPECIFIER));
}

// Close the device; sounds must be unloaded before
void CloseAudioDevice(void)
{
    if (gAudio.context == nullptr) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(gAudio.context);
    alcCloseDevice(gAudio.device);
    gAudio.context = nullptr;
    gAudio.device = nullptr;
    gAudio.nullOutput = false;
}

// Output device open
bool IsAudioDeviceReady(void)
{
    return gAudio.context != nullptr;
}

// Global volume, 0..1
void SetMasterVolume(float volume)
{
    gAudio.masterVolume = volume;
    if (gAudio.context != nullptr) alListenerf(AL_GAIN, volume);
}

// Global volume
float GetMasterVolume(void)
{
    return gAudio.masterVolume;
}

//----------------------------------------------------------------------------------
// Waves
//----------------------------------------------------------------------------------

// Decode Ogg Vorbis data to 16-bit interleaved samples
Wave LoadWaveFromMemory(const char *fileType, const unsigned char *fileData, int dataSize)
{
    Wave wave{};
    if ((fileData == nullptr) || (dataSize <= 0)) return wave;
    if ((fileType == nullptr) || (strcasecmp(fileType, ".ogg") != 0)) {
        TraceLog(LOG_WARNING, "WAVE: Data format not supported");
        return wave;
    }
    int error = 0;
    stb_vorbis *ogg = stb_vorbis_open_memory(fileData, dataSize, &error, nullptr);
    if (ogg == nullptr) {
        TraceLog(LOG_WARNING, "WAVE: Failed to load OGG data");
        return wave;
    }
    stb_vorbis_info info = stb_vorbis_get_info(ogg);
    unsigned int frames = stb_vorbis_stream_length_in_samples(ogg);
    if ((info.channels <= 0) || (frames == 0)) {
        stb_vorbis_close(ogg);
        TraceLog(LOG_WARNING, "WAVE: Failed to load OGG data");
        return wave;
    }
    const unsigned long long claimed = static_cast<unsigned long long>(frames) * static_cast<unsigned>(info.channels);
    if (claimed > WAVE_MAX_DECODED_SAMPLES) {
        stb_vorbis_close(ogg);
        TraceLog(LOG_WARNING, "WAVE: OGG stream claims %llu samples, more than %u", claimed, WAVE_MAX_DECODED_SAMPLES);
        return wave;
    }
    short *samples = static_cast<short *>(std::calloc(static_cast<size_t>(claimed), sizeof(short)));
    if (samples == nullptr) {
        stb_vorbis_close(ogg);
        return wave;
    }
    int decoded = stb_vorbis_get_samples_short_interleaved(ogg, info.channels, samples, static_cast<int>(claimed));
    stb_vorbis_close(ogg);

    wave.frameCount = static_cast<unsigned int>(std::min<long long>(decoded, frames));
    wave.sampleRate = info.sample_rate;
    wave.sampleSize = 16;
    wave.channels = static_cast<unsigned int>(info.channels);
    wave.data = samples;
    return wave;
}

// Wave has samples and a format
bool IsWaveValid(Wave wave)
{
    return (wave.data != nullptr) && (wave.frameCount > 0) && (wave.sampleRate > 0) && (wave.sampleSize > 0) &&
           (wave.channels > 0);
}

// Free wave samples
void UnloadWave(Wave wave)
{
    std::free(wave.data);
}

//----------------------------------------------------------------------------------
// Sounds
//----------------------------------------------------------------------------------

// Copy a wave into the device; without a device the sound keeps its format but plays nothing
Sound LoadSoundFromWave(Wave wave)
{
    Sound sound{};
    if (!IsWaveValid(wave)) return sound;
    sound.frameCount = wave.frameCount;
    sound.stream.sampleRate = wave.sampleRate;
    sound.stream.sampleSize = wave.sampleSize;
    sound.stream.channels = wave.channels;
    if (gAudio.context == nullptr) return sound;

    ALenum format = 0;
    std::vector<short> converted;
    const void *data = nullptr;
    ALsizei bytes = 0;
    if (!ToAlFormat(wave, format, converted, data, bytes)) {
        TraceLog(LOG_WARNING, "SOUND: Wave format not supported (%u bits, %u channels)", wave.sampleSize,
                 wave.channels);
        return sound;
    }
    rAudioBuffer *buffer = static_cast<rAudioBuffer *>(std::calloc(1, sizeof(rAudioBuffer)));
    if (buffer == nullptr) return sound;
    alGetError();
    alGenBuffers(1, &buffer->buffer);
    alBufferData(buffer->buffer, format, data, bytes, static_cast<ALsizei>(wave.sampleRate));
    alGenSources(1, &buffer->source);
    alSourcei(buffer->source, AL_BUFFER, static_cast<ALint>(buffer->buffer));
    if (alGetError() != AL_NO_ERROR) {
        TraceLog(LOG_WARNING, "SOUND: Failed to create buffer");
        alDeleteSources(1, &buffer->source);
        alDeleteBuffers(1, &buffer->buffer);
        std::free(buffer);
        return sound;
    }
    sound.stream.buffer = buffer;
    return sound;
}

// Stop and release a sound
void UnloadSound(Sound sound)
{
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer == nullptr) return;
    if (gAudio.context != nullptr) {
        alSourceStop(buffer->source);
        alDeleteSources(1, &buffer->source);
        alDeleteBuffers(1, &buffer->buffer);
    }
    std::free(buffer);
}

// Play from the start (restarts a sound that is playing)
void PlaySound(Sound sound)
{
    if ((sound.stream.buffer == nullptr) || (gAudio.context == nullptr)) return;
    alSourcePlay(sound.stream.buffer->source);
}

// Stop playing
void StopSound(Sound sound)
{
    if ((sound.stream.buffer == nullptr) || (gAudio.context == nullptr)) return;
    alSourceStop(sound.stream.buffer->source);
}

// Sound is playing now
bool IsSoundPlaying(Sound sound)
{
    if ((sound.stream.buffer == nullptr) || (gAudio.context == nullptr)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(sound.stream.buffer->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Volume of one sound, 0..1 (multiplied by the master volume)
void SetSoundVolume(Sound sound, float volume)
{
    if ((sound.stream.buffer == nullptr) || (gAudio.context == nullptr)) return;
    alSourcef(sound.stream.buffer->source, AL_GAIN, volume);
}
