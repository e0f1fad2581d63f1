// The About window, window 85: borderless, 320 x 240, centred on the screen
// and kept above the other windows, its picture gadget 480 playing the video
// "Files/Video/About.mpg" (relative to the working directory). Timer 200
// plays the video again every 24 s once it has stopped. It takes the
// keyboard when shown; Escape or a click on it closes it. Its title is the
// language's ("about_title"). Without the file, or without the
// plugins that decode it, the window stays empty. Main thread only.
#pragma once

class QMediaPlayer;

namespace lv {

constexpr int aboutWindowNumber = 85;
constexpr int aboutVideoGadget = 480;
constexpr int aboutWidth = 320, aboutHeight = 240;
constexpr int aboutReplayTimer = 200;   // object name "timer200" on the window
constexpr int aboutReplayMs = 24000;
inline constexpr char aboutVideoFile[] = "Files/Video/About.mpg";

// Opens the About window (replacing one that is open) and starts its video.
void openAboutWindow();
bool aboutWindowOpen();
// Stops the video and closes the window; nothing when none is open.
void closeAboutWindow();

// Timer 200's rule: play the video again only when the window is open, a
// video is loaded and it has stopped.
bool aboutShouldReplay(bool windowOpen, bool movieLoaded, bool movieStopped);
// Timer 200's handler.
void aboutReplayTick();

// The About window's player; null when no video was loaded.
QMediaPlayer* aboutMovie();

}  // namespace lv
