// The audio-file input (fileAudioBackend): what a user is told about a file
// before it is played, and whether it plays once or over and over.
#pragma once

#include <string>

namespace lv {

// Opens the file as the back end will and says whether it can be played at
// `rate`: false with a reason for the user when it is missing, no regular
// file, not a sound file libsndfile reads, empty, or at a sample rate that
// cannot be converted (more than 256 times above or below `rate`).
bool checkAudioFile(const std::string& path, int rate, std::string* error);

// Opens path for reading only when it is a regular file, without ever
// waiting for a writer (a FIFO is refused at once, as are devices and
// folders); -1 otherwise, with the reason in words.
int openRegularFile(const std::string& path, std::string* error);

// Files opened from now on start again at their end (true) or go silent
// (false, the default).
void setFileInputLoop(bool loop);

}  // namespace lv
