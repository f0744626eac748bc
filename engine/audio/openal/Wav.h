// Reading the WAV clips the game ships (RIFF PCM, 8 or 16 bit, mono or stereo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::al {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples; ///< interleaved, 16-bit whatever the file held
    float seconds() const {
        return channels > 0 && sampleRate > 0
                   ? static_cast<float>(samples.size() / static_cast<size_t>(channels)) /
                         static_cast<float>(sampleRate)
                   : 0.0f;
    }
};

/// Parse a whole file's bytes. False with a reason in `error` for anything that is not a
/// playable PCM WAV. A data chunk that claims more bytes than the file holds is cut to
/// what is there (a half-written file still plays its first part).
bool parseWav(const unsigned char* data, size_t size, WavData& out, std::string& error);

} // namespace engine::al
