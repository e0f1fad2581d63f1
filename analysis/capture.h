// Audio capture: a steady stream of fixed-size sample blocks, handed one at
// a time, in order, to a hand-off routine on the capture thread.
//
// The system captures only: setupAudioFormat(2, 10, 44100, 16, 2), then
// startAudio(2, 0, storeSampleBlock); each block is 1024 frames (4096 bytes).
// Whatever sizes the back end reads in, the hand-off sees whole blocks. When
// the sound server goes away or the source disappears, the capture thread
// re-opens the stream every 2 s; the rest of the system only sees missing
// blocks meanwhile.
#pragma once

#include <atomic>
#include <string>

#include "analysis/audio_backend.h"

namespace lv {

// Result codes of the capture operations.
enum : int {
    audioOk = 0,
    audioOpenFailed = 1,
    audioInvalidParameter = 2,
    audioNotRunning = 3,
    audioAlreadyRunning = 4,
    audioNoFormat = 5,
};

// 1 running; 0 idle or stop requested; -1 stop acknowledged by the capture
// thread.
extern std::atomic<int> captureState;

// 1 while a capture stream is open; 0 while capture is stopped or is
// (re)connecting to its source (the first open of startAudioInBackground, a
// lost stream waiting to be re-opened).
extern std::atomic<int> captureStreamOpen;

// Hand-off routines, by configuration.
using CaptureHandoff = int (*)(const void* input, int byteCount);               // capture only
using PassThroughHandoff = int (*)(const void* input, void* output, int byteCount);
using PlaybackHandoff = int (*)(void* output, int byteCount);                  // playback clocked by capture

// Checks in this order: 4 while running; 2 for exponent outside 8..16,
// bufferCount outside 2..8, bits not 8/16/24/32, channels not 1/2, a rate
// not in the standard list; otherwise stores the format and returns 0.
int setupAudioFormat(int bufferCount, int exponent, int rate, int bits, int channels);

// Device numbers: 0 none, d > 0 device d - 3 (2 = the default device, 3 the
// first). input > 0 and output 0: capture only. input > 0 and output > 0:
// pass-through. input 0 and output > 0: playback clocked by capture from the
// default device. Returns 4 while running, 5 without a format, 1 when a
// stream cannot be opened (or the arguments fit no configuration), else 0.
int startAudio(int input, int output, CaptureHandoff handoff);
int startAudio(int input, int output, PassThroughHandoff handoff);
int startAudio(int input, int output, PlaybackHandoff handoff);

// As startAudio, but the streams are opened by the capture thread, so the
// caller never waits for the sound server. Returns 4 while running, 5
// without a format, 1 when the arguments fit no configuration (nothing is
// started), else 0 at once; the capture thread then opens the streams and,
// while they cannot be opened, tries again every 2 s, as for a lost stream.
// captureStreamOpen says when a stream is open.
int startAudioInBackground(int input, int output, CaptureHandoff handoff);
int startAudioInBackground(int input, int output, PassThroughHandoff handoff);
int startAudioInBackground(int input, int output, PlaybackHandoff handoff);

// 3 when not running; otherwise asks the capture thread to stop, waits for
// its acknowledgement (at most 500 ms: a stream that hangs is abandoned to
// its thread), and returns 0.
int stopAudio();

// Bytes per block of the current format (0 before setupAudioFormat).
int audioBlockBytes();

// Chooses the back end and the source name (a server source, or a file for
// the file back end) for the next startAudio. The default is the platform
// back end with its default source.
void useAudioBackend(const AudioBackend& backend, const std::string& sourceName = {});

// The source name the sound server back end is asked for, from the saved
// "Source" setting: empty (a first start) and "monitor" are the monitor of
// the default output, what the computer plays; "default" is the default
// source (a microphone on most desktops); any other value is that source.
std::string serverSourceFor(const std::string& setting);

// Capture sources of the platform back end.
bool listCaptureSources(std::vector<AudioSource>* sources, std::string* error);

}  // namespace lv
