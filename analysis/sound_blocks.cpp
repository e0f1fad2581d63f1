/*
 * Streams an audio file through libsndfile to a callback, in fixed 1024-frame blocks converted to
 * interleaved 16-bit stereo. The path is opened as a regular file descriptor and handed to
 * libsndfile, which closes it together with the SNDFILE. The sample rate and channel count are
 * checked before any block is read, and a read error is reported only after the blocks before it
 * have been delivered.
 */
#include "analysis/sound_blocks.h"

#include <sndfile.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "analysis/audio_file.h"
#include "analysis/sample_handoff.h"

namespace lv {

namespace {
// Deleter that closes the SNDFILE on every return path after a successful open.
struct CloseFile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
}  // namespace

SoundFileStatus readStereoBlocks(const std::string& path, int requiredRate,
                                 const std::function<void(const int16_t* frames)>& onBlock, std::string& error) {
    SF_INFO info{};
    const int fd = openRegularFile(path, &error);   // a FIFO would hold up the open for ever
    if (fd < 0) {
        error = "cannot read '" + path + "': " + error;
        return soundFileUnreadable;
    }
    std::unique_ptr<SNDFILE, CloseFile> file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    if (!file) {
        close(fd);
        // A null handle makes sf_strerror report the error of the last failed open.
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return soundFileUnreadable;
    }
    if (info.samplerate != requiredRate) {
        error = "'" + path + "' has a sample rate of " + std::to_string(info.samplerate) + " Hz; " +
                std::to_string(requiredRate) + " Hz is needed";
        return soundFileWrongRate;
    }
    if (info.channels < 1) {
        error = "'" + path + "' has no channels";
        return soundFileUnreadable;
    }
    const int channels = info.channels;
    std::vector<int16_t> raw(static_cast<size_t>(blockFrames) * channels);
    std::vector<int16_t> stereo(static_cast<size_t>(blockFrames) * 2);
    // Any short read ends the loop, so a partial final block is dropped; end of file and a read
    // error both stop here, and sf_error below tells them apart.
    while (sf_readf_short(file.get(), raw.data(), blockFrames) == blockFrames) {
        for (int i = 0; i < blockFrames; ++i) {
            const int16_t* frame = raw.data() + static_cast<size_t>(i) * channels;
            stereo[2 * i] = frame[0];
            // A mono file repeats its only channel on the right.
            stereo[2 * i + 1] = channels > 1 ? frame[1] : frame[0];
        }
        onBlock(stereo.data());
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = "reading '" + path + "' failed: " + sf_strerror(file.get());
        return soundFileUnreadable;
    }
    return soundFileOk;
}

}  // namespace lv
