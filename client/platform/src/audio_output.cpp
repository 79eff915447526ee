/**********************************************************************************************
*
*   audio_output.cpp - whether this machine can play sound at all
*
*   OpenAL Soft tries its backends in turn when asked for the default device, and ALSA prints
*   a screen of errors to the terminal when it has no card to open. A headless machine (CI, a
*   server, a container) shows that it has no output before anything is opened: no playback
*   node in /dev/snd, no PulseAudio or PipeWire socket, no ALSA configuration of its own.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace brasswick::platform {
namespace {

bool Exists(const std::string &path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

// ALSA names playback PCM nodes pcmC<card>D<device>p
bool HasPlaybackNode(const std::string &devices)
{
    std::error_code failed;
    std::filesystem::directory_iterator entries(devices, failed);
    if (failed) return false;
    for (const auto &entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return (value != nullptr) ? value : "";
}

}  // namespace

SoundPlaces SoundPlacesOfThisMachine()
{
    SoundPlaces places;
    places.runtimeDir = Environment("XDG_RUNTIME_DIR");
    places.home = Environment("HOME");
    places.serverNamed = !Environment("PULSE_SERVER").empty() || !Environment("ALSOFT_DRIVERS").empty();
    return places;
}

bool HasSoundOutput(const SoundPlaces &places)
{
    if (places.serverNamed || HasPlaybackNode(places.devices)) return true;
    if (!places.runtimeDir.empty() &&
        (Exists(places.runtimeDir + "/pulse/native") || Exists(places.runtimeDir + "/pipewire-0")))
        return true;
    if (!places.home.empty() && Exists(places.home + "/.asoundrc")) return true;
    return Exists(places.alsaConfig);
}

}  // namespace brasswick::platform
