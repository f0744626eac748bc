/*
 * Walks the chunk list of a RIFF file once, noting the format values and where the sample bytes
 * lie, and only then checks them and converts the samples to signed 16-bit. The output is cleared
 * first and filled after the last check, so a failed parse leaves it empty with the reason in the
 * error string.
 */
#include "engine/audio/openal/Wav.h"

namespace engine::al {

namespace {
// Built byte by byte, lowest first, so neither the host's byte order nor the pointer's alignment
// matters: 10 27 00 00 in hex gives 10000.
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
bool tag(const unsigned char* p, const char* t) {
    return p[0] == t[0] && p[1] == t[1] && p[2] == t[2] && p[3] == t[3];
}
} // namespace

bool parseWav(const unsigned char* data, size_t size, WavData& out, std::string& error) {
    out = {};
    if (!data || size < 12 || !tag(data, "RIFF") || !tag(data + 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return false;
    }
    // A format of -1 means no format chunk has been met yet; a 16-bit value read from the file
    // can't be negative.
    int format = -1, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* h = data + pos;
        const size_t len = u32(h + 4);
        const size_t body = pos + 8;
        const size_t avail = size - body;
        if (tag(h, "fmt ")) {
            // The reads below reach 16 bytes into the body, so a shorter or cut-off chunk must
            // stop here.
            if (len < 16 || len > avail) {
                error = "damaged format chunk";
                return false;
            }
            format = u16(h + 8);
            channels = u16(h + 10);
            rate = u32(h + 12);
            bits = u16(h + 22);
            if (format == 0xFFFE && len >= 40) format = u16(h + 8 + 24); // extensible: the sub-format
        } else if (tag(h, "data")) {
            pcm = data + body;
            pcmBytes = len <= avail ? len : avail;
            // If the data came before the format, the walk goes on to look for the format chunk.
            if (format >= 0) break;
        }
        if (len > avail) break;
        // A 5-byte body advances 6 bytes. The check above keeps the body inside the file, so a
        // false length can't carry the walk away.
        pos = body + len + (len & 1); // chunks are padded to even sizes
    }
    if (format < 0) {
        error = "no format chunk";
        return false;
    }
    if (format != 1) {
        error = "unsupported encoding " + std::to_string(format) + " (only PCM plays)";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (only mono or stereo play)";
        return false;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples (only 8 or 16 bit play)";
        return false;
    }
    if (rate < 1000 || rate > 192000) {
        error = "sample rate " + std::to_string(rate) + " out of range";
        return false;
    }
    if (!pcm) {
        error = "no data chunk";
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
    // The division drops a trailing partial frame: 10 bytes of 16-bit stereo make 2 frames of 4
    // bytes, hence 4 samples.
    const size_t frames = pcmBytes / frameBytes;
    if (frames == 0) {
        error = "no samples";
        return false;
    }
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(frames * static_cast<size_t>(channels));
    // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = bits == 16 ? static_cast<int16_t>(u16(pcm + i * 2))
                                    : static_cast<int16_t>((static_cast<int>(pcm[i]) - 128) * 256);
    return true;
}

} // namespace engine::al
