// Whether a machine can play sound, read from the places that show it.
#include "platform_internal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using brasswick::platform::HasSoundOutput;
using brasswick::platform::SoundPlaces;

struct OutputCase
{
    const char *name;
    std::vector<const char *> files;  // made under the scratch directory
    bool serverNamed;
    bool expected;
};

class SoundOutput : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(SoundOutput, IsSeenWhereTheMachineShowsIt)
{
    const OutputCase &c = GetParam();
    // The directory name carries the process id and the case name, so cases and parallel runs
    // never share a root, and removing it first clears anything left by an earlier run with the
    // same id.
    const fs::path root = fs::temp_directory_path() / ("bw-sound-output-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    // These three directories exist in every case, so a case with no files tests empty places
    // rather than missing ones.
    for (const char *dir : { "snd", "run", "home" }) fs::create_directories(root / dir);
    for (const char *file : c.files) {
        fs::create_directories((root / file).parent_path());
        // Each file holds only a newline, so the cases differ only in which paths exist.
        std::ofstream(root / file).put('\n');
    }

    SoundPlaces places;
    places.devices = (root / "snd").string();
    places.runtimeDir = (root / "run").string();
    places.home = (root / "home").string();
    // The ALSA configuration is a file directly under the root, and only the
    // machine_alsa_configuration case creates it.
    places.alsaConfig = (root / "asound.conf").string();
    // This flag alone is enough for true, as the server_or_backend_named case shows with no files
    // at all.
    places.serverNamed = c.serverNamed;
    EXPECT_EQ(HasSoundOutput(places), c.expected);
    fs::remove_all(root);
}

// Node names ending in c, the control node and the timer give false, while a node ending in p
// gives true, even beside a control node.
INSTANTIATE_TEST_SUITE_P(
    Places, SoundOutput,
    ::testing::Values(
        OutputCase{ "nothing", {}, false, false },
        OutputCase{ "capture_and_control_nodes_only", { "snd/pcmC0D0c", "snd/controlC0", "snd/timer" }, false, false },
        OutputCase{ "playback_node", { "snd/controlC0", "snd/pcmC0D3p" }, false, true },
        OutputCase{ "pulseaudio_socket", { "run/pulse/native" }, false, true },
        OutputCase{ "pipewire_socket", { "run/pipewire-0" }, false, true },
        OutputCase{ "user_alsa_configuration", { "home/.asoundrc" }, false, true },
        OutputCase{ "machine_alsa_configuration", { "asound.conf" }, false, true },
        OutputCase{ "server_or_backend_named", {}, true, true }),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
