/*
 * Writes 16-bit WAV files through libsndfile and turns a text spec into sections for writeMusic,
 * which renders them one at a time into one file. Chord and beat time counts every earlier
 * section, silences included, so music after a silence resumes on the running beat.
 */
#include "tools/test_music.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace lv::media {

bool writePcm16(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Frames are whole: with 2 channels, 5 samples make 2 frames and the fifth sample is not
    // written.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

bool writeMusic(const std::string& path, const std::vector<Section>& sections) {
    constexpr int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // C, Am, F, G.
    const double chords[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6},
                                 {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    std::vector<short> frames;
    bool ok = true;
    long done = 0;
    for (const Section& s : sections) {
        const long n = std::lround(s.seconds * rate);
        frames.assign(static_cast<size_t>(2 * n), 0);
        for (long i = 0; i < n && s.music; ++i) {
            const double t = double(done + i) / rate;
            // Chords change every half second (t = 1.3 gives index 2). The envelope restarts every
            // quarter second and decays from 1 to about 0.52.
            const auto& c = chords[static_cast<int>(t * 2) % 4];
            const double beat = std::fmod(t, 0.25);
            const double env = 0.5 + 0.5 * std::exp(-beat * 12);
            double l = 0, r = 0;
            for (int k = 0; k < 3; ++k) {
                const double v = std::sin(2 * M_PI * c[k] * t) * env / 4;
                l += v;
                r += k == 1 ? v * 0.6 : v;
            }
            const double bass = std::sin(2 * M_PI * 55 * t) * std::exp(-beat * 20) * 0.2;
            const double hat = std::sin(2 * M_PI * 6000 * t) * std::exp(-beat * 60) * 0.1;
            // The peak sum is 3 × 0.25 + 0.2 + 0.1 = 1.05, scaled by 0.9 to 0.945 of full scale,
            // so the cast never overflows.
            frames[2 * i] = static_cast<short>(std::lround((l + bass + hat) * 32767 * 0.9));
            frames[2 * i + 1] = static_cast<short>(std::lround((r + bass - hat) * 32767 * 0.9));
        }
        ok = ok && sf_writef_short(f, frames.data(), n) == n;
        done += n;
    }
    sf_close(f);
    return ok;
}

bool parseSections(const std::string& text, std::vector<Section>* sections) {
    std::vector<Section> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        if (part.size() < 2 || (part[0] != 'm' && part[0] != 's')) return false;
        char* end = nullptr;
        const double seconds = std::strtod(part.c_str() + 1, &end);
        // strtod must consume the whole rest of the part, and seconds must lie in (0, 3600];
        // !(seconds > 0) also rejects NaN. An empty part from ",," fails, and sections changes
        // only on success.
        if (*end != '\0' || !(seconds > 0) || seconds > 3600) return false;
        out.push_back({seconds, part[0] == 'm'});
    }
    if (out.empty()) return false;
    *sections = std::move(out);
    return true;
}

}  // namespace lv::media
