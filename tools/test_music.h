// Test media: generated music with chords, beats and digital silence, for
// the end-to-end tests and the benchmarks.
#pragma once

#include <string>
#include <vector>

namespace lv::media {

// One section of a generated piece.
struct Section {
    double seconds;
    bool music;   // false: digital silence (all samples 0)
};

// Writes a 44100 Hz 16-bit stereo WAV: four chords that change every half
// second, a bass beat and a hi-hat on every quarter second; silence where a
// section says so. False when the file cannot be written.
bool writeMusic(const std::string& path, const std::vector<Section>& sections);

// Writes interleaved 16-bit samples as a WAV of this rate and channel
// count. False when the file cannot be written.
bool writePcm16(const std::string& path, int rate, int channels, const std::vector<short>& samples);

// Parses "m3,s1.2,m2" (m = music, s = silence, seconds) into sections.
// False for anything else.
bool parseSections(const std::string& text, std::vector<Section>* sections);

}  // namespace lv::media
