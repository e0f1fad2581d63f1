/*
 * Remembers the last notice the capture gave and passes each new one to a hook that can be changed
 * at run time. audioNotice turns the notice into words and compares them with the last words under
 * the lock. An identical notice returns early, so a retry loop reports its reason once.
 * lastAudioNotice lets a reader that comes later get that last notice even if no hook took it.
 * audioNoticeWords gives the English text, and audioNoticeIsTrouble tells the three capturing
 * notices from the rest.
 */
#include "analysis/audio_notices.h"

#include <atomic>
#include <mutex>

namespace lv {

namespace {

std::atomic<AudioNoticeHook> noticeHook{nullptr};

// The last notice. Made once and never destroyed: a capture thread may
// still give one while the process exits.
struct Last {
    std::mutex lock;
    bool given = false;
    std::string text;
    AudioNotice what = AudioNotice::count;
    std::string a1, a2;
};
Last& last() {
    static Last& l = *new Last;
    return l;
}

}  // namespace

void setAudioNoticeHook(AudioNoticeHook hook) { noticeHook.store(hook); }

void audioNotice(AudioNotice what, const std::string& a1, const std::string& a2) {
    {
        const std::string text = audioNoticeWords(what, a1, a2);
        Last& l = last();
        std::lock_guard<std::mutex> g(l.lock);
        // The comparison is on the worded text, so the same kind of notice with a different a1,
        // such as another missing source name, is passed on again.
        if (l.given && text == l.text) return;
        l.given = true;
        l.text = text;
        l.what = what;
        l.a1 = a1;
        l.a2 = a2;
    }
    // The hook is called after the lock is released, so a hook that calls lastAudioNotice does not
    // block on the same non-recursive mutex.
    if (const AudioNoticeHook hook = noticeHook.load()) hook(what, a1, a2);
}

bool lastAudioNotice(AudioNotice* what, std::string* a1, std::string* a2) {
    Last& l = last();
    std::lock_guard<std::mutex> g(l.lock);
    if (!l.given) return false;
    *what = l.what;
    *a1 = l.a1;
    *a2 = l.a2;
    return true;
}

std::string audioNoticeWords(AudioNotice what, const std::string& a1, const std::string& a2) {
    switch (what) {
    case AudioNotice::capturingMonitor: return "capturing what " + a1 + " plays (" + a2 + ")";
    case AudioNotice::capturingDefault: return "capturing from the default source, " + a1;
    case AudioNotice::capturingNamed: return "capturing from " + a1;
    case AudioNotice::noDefaultOutput:
        return "the sound server has no default output to capture what the computer plays from "
               "(on PipeWire: is WirePlumber running?); trying again every 2 s";
    case AudioNotice::noDefaultSource: return "the sound server has no default source; trying again every 2 s";
    case AudioNotice::noSuchSource:
        return "there is no sound source '" + a1 + "' (lumivexor --list-sources lists them); trying again every 2 s";
    case AudioNotice::neverStarts:
        return "the sound server runs but never starts the stream: is WirePlumber running? (waiting for it)";
    case AudioNotice::cannotReach:
        return "cannot reach the sound server (" + a1 +
               "); trying again every 2 s. Is PulseAudio or PipeWire running for this user?";
    case AudioNotice::noAnswer: return "the sound server does not answer; the lights show silence until it does";
    case AudioNotice::sourceGone: return "the sound source '" + a1 + "' went away; waiting for it to come back";
    case AudioNotice::count: break;
    }
    // For count, or any value the switch does not list, the result is an empty string.
    return {};
}

bool audioNoticeIsTrouble(AudioNotice what) {
    // Everything except the three capturing kinds counts as trouble, count included.
    return what != AudioNotice::capturingMonitor && what != AudioNotice::capturingDefault &&
           what != AudioNotice::capturingNamed;
}

}  // namespace lv
