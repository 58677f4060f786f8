// SDL2 audio output (see frontend_audio.h).
#include "app/frontend/frontend_audio.h"

#include <SDL.h>

#include <cstdio>

namespace frontend {

AudioOut::~AudioOut() { close(); }

bool AudioOut::open() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "sound: no audio device (%s); the game plays silent\n", SDL_GetError());
        return false;
    }
    std::fprintf(stderr, "sound: %d Hz, 16-bit stereo on %s\n", have.freq, SDL_GetCurrentAudioDriver());
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioOut::pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioOut::push(std::vector<int16_t>& samples) {
    if (device_ == 0 || samples.size() < 2) return;
    if (watch) before_ = samples;
    apply_gain(samples.data(), samples.size(), volume.load());
    if (watch) watch(before_, samples);
    const double queued = double(SDL_GetQueuedAudioSize(device_)) / 4.0;
    out_.clear();
    resampler_.run(samples.data(), samples.size() / 2, rate_bend(queued, 3 * kFieldPairs), out_);
    if (!out_.empty() && SDL_QueueAudio(device_, out_.data(), uint32_t(out_.size() * 2)) == 0)
        pushed_ += out_.size() / 2;
}

}  // namespace frontend
