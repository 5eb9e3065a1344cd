// The window's beep (platform/Beep.h) through SDL's audio.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/Beep.h"
#include "platform/sdl/SdlPlatform.h"

namespace platform::sdl {
namespace {

constexpr int beepSampleRate = 44100;
constexpr std::int16_t beepAmplitude = 4000;

// Runs `work` with the process's stderr sent to /dev/null. The sound
// libraries print lines such as ALSA's "cannot find card '0'" there on a
// machine without a sound device; a beep that cannot sound is no news to the
// user, and everything else the program says must stay readable.
template <typename Work>
void withoutStderr(Work work) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    work();
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    if (null >= 0) ::close(null);
}

}  // namespace

void SdlPlatform::beep() {
    if (!audioTried_) {
        audioTried_ = true;
        withoutStderr([this] {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
            SDL_AudioSpec wanted{};
            wanted.freq = beepSampleRate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = 1;
            wanted.samples = 1024;
            SDL_AudioSpec obtained{};
            // No changes allowed: SDL converts to whatever the device really plays.
            audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (audioDevice_ == 0)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            else
                SDL_PauseAudioDevice(audioDevice_, 0);
        });
    }
    if (audioDevice_ == 0) return;
    static const std::vector<std::int16_t> tone =
        squareTone(beepSampleRate, beepFrequency_Hz, beepDuration_ms, beepAmplitude);
    const auto bytes = static_cast<Uint32>(tone.size() * sizeof(std::int16_t));
    // Beeps in quick succession queue up to a few tones, not without end.
    if (SDL_GetQueuedAudioSize(audioDevice_) > 2 * bytes) return;
    SDL_QueueAudio(audioDevice_, tone.data(), bytes);
}

}  // namespace platform::sdl
