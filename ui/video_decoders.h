// Whether the media back end can play the About video. Qt Multimedia plays
// it through GStreamer; with only the GStreamer core installed, loading a
// video crashes inside the library, so a video is only loaded when the
// plugins that decode an MPEG-1 program stream are there. The check looks
// for the plugin files in GStreamer's own search folders (GStreamer itself
// is not linked); it costs a few file look-ups. Main thread only.
#pragma once

#include <QStringList>

namespace lv {

// The folders GStreamer searches for plugins, as it chooses them:
// GST_PLUGIN_PATH_1_0 (or GST_PLUGIN_PATH), then GST_PLUGIN_SYSTEM_PATH_1_0
// (or GST_PLUGIN_SYSTEM_PATH) when set, else the user's plugin folder and
// the system's.
QStringList gstreamerPluginFolders();

// True when every plugin needed to play an MPEG-1 program stream into a
// video widget is in one of `folders`: playback, type finding, video
// conversion and scaling, the program-stream demuxer, the video parser and
// an MPEG-1 video decoder (libav or mpeg2dec).
bool mpegDecodersIn(const QStringList& folders);

// mpegDecodersIn(gstreamerPluginFolders()), checked once and remembered.
bool mpegDecodersPresent();
// Forgets the remembered answer; the next mpegDecodersPresent() checks again.
void forgetMpegDecoderCheck();

}  // namespace lv
