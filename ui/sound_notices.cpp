/*
 * Turns capture notices from the audio side into worded text and shows them on the main thread.
 * installSoundNotices points the hook at onSoundNotice, which drops out-of-range codes and queues
 * soundNoticeText and showNoticeOnce onto the application's thread. It also replays the last
 * notice stored before the hook was set.
 */
#include "ui/sound_notices.h"

#include <QCoreApplication>

#include "analysis/audio_notices.h"
#include "app/extra_texts.h"
#include "app/hooks.h"
#include "ui/port_status.h"

namespace lv {

namespace {

ExtraText textFor(AudioNotice what) {
    switch (what) {
    case AudioNotice::capturingMonitor: return ExtraText::sndMonitor;
    case AudioNotice::capturingDefault: return ExtraText::sndDefault;
    case AudioNotice::capturingNamed: return ExtraText::sndNamed;
    case AudioNotice::noDefaultOutput: return ExtraText::sndNoOutput;
    case AudioNotice::noDefaultSource: return ExtraText::sndNoDefault;
    case AudioNotice::noSuchSource: return ExtraText::sndNoSuch;
    case AudioNotice::neverStarts: return ExtraText::sndNeverStarts;
    case AudioNotice::cannotReach: return ExtraText::sndCannotReach;
    case AudioNotice::noAnswer: return ExtraText::sndNoAnswer;
    case AudioNotice::sourceGone:
    case AudioNotice::count: break;
    }
    // sourceGone and count both fall through the switch to the gone text.
    return ExtraText::sndGone;
}

// The capture thread: worded and shown on the main thread.
void onSoundNotice(int what, const std::string& a1, const std::string&) {
    // Checked before queueing, so a bad code never reaches the cast in soundNoticeText.
    if (what < 0 || what >= static_cast<int>(AudioNotice::count)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The lambda captures what and a1 by copy, so the queued call owns its strings after the
    // caller returns; the second string is never used.
    QMetaObject::invokeMethod(
        app, [what, a1] { showNoticeOnce(soundNoticeText(what, a1)); }, Qt::QueuedConnection);
}

}  // namespace

std::string soundNoticeText(int what, const std::string& a1) {
    if (what < 0 || what >= static_cast<int>(AudioNotice::count)) return {};
    return fillIn(extraText(textFor(static_cast<AudioNotice>(what))), a1);
}

void installSoundNotices() {
    hooks.soundNotice = onSoundNotice;
    // Capture starts with the frames, before the window is up: what it
    // said meanwhile is shown now.
    AudioNotice what;
    std::string a1, a2;
    if (lastAudioNotice(&what, &a1, &a2)) onSoundNotice(static_cast<int>(what), a1, a2);
}

}  // namespace lv
