// Audio back ends: one small function table per source of sound, one file
// each. The capture module (capture.cpp) drives whichever table is chosen;
// it owns the capture thread, the re-blocking and the recovery, so a back
// end only opens, reads, writes and closes streams.
#pragma once

#include <string>
#include <vector>

namespace lv {

// PCM format of a stream: interleaved frames, little-endian samples.
struct AudioFormat {
    int rate = 0;        // frames per second
    int bits = 0;        // 8 (unsigned), 16, 24 (packed in 3 bytes) or 32
    int channels = 0;    // 1 or 2
    int blockFrames = 0; // frames per block the capture hands on (a hint for
                         // the back end's fragment size)
    int frameBytes() const { return channels * bits / 8; }
};

// One capture source of the sound server.
struct AudioSource {
    std::string name;
    std::string description;
    bool isDefault = false;
    bool isMonitor = false;
    std::string monitorOf;   // a monitor: the description of the output it monitors
};

struct AudioBackend {
    const char* name;
    // Opens a capture stream. device: -1 the default source, n >= 0 the n-th
    // source; a non-empty name (source name, file path) takes precedence.
    // Returns an opaque stream or null.
    void* (*openCapture)(const AudioFormat& format, int device, const std::string& name);
    // Reads at most maxBytes into buffer. Returns the bytes read (> 0), 0 when
    // nothing came within about 100 ms, or -1 when the stream is lost.
    int (*read)(void* stream, void* buffer, int maxBytes);
    // Playback (may be null: the back end cannot play). device as above.
    void* (*openPlayback)(const AudioFormat& format, int device);
    // Writes a whole buffer; 0 on success, -1 when the stream is lost.
    int (*write)(void* stream, const void* buffer, int bytes);
    // Closes a stream of either kind.
    void (*close)(void* stream);
    // Lists the capture sources (may be null). Returns false with a reason
    // in error when the list could not be had.
    bool (*listSources)(std::vector<AudioSource>* sources, std::string* error);
};

// The platform's sound server (chosen in analysis/capture.cmake).
const AudioBackend& platformAudioBackend();
// An audio file read through libsndfile, paced in real time; after its end
// the input stays silent.
const AudioBackend& fileAudioBackend();
// Raw s16le stereo 44100 Hz on standard input, paced in real time; after its
// end the input stays silent.
const AudioBackend& stdinAudioBackend();
// No input: capture runs and never delivers a block.
const AudioBackend& noAudioBackend();

}  // namespace lv
