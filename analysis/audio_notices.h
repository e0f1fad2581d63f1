// What the capture tells the user about its source: the source in use, a
// source that does not exist, a sound server that cannot be reached. The
// back ends call audioNotice from the capture thread; the program words
// them where it shows them (the headless engine in English on standard
// error, the window in the user's language). A notice equal to the one
// before is not passed on again, so a retry every 2 s says its reason once.
#pragma once

#include <string>

namespace lv {

enum class AudioNotice {
    capturingMonitor,   // a1 the output's description, a2 its monitor source
    capturingDefault,   // a1 the default source
    capturingNamed,     // a1 the source
    noDefaultOutput,    // the server has no default output (no monitor)
    noDefaultSource,
    noSuchSource,       // a1 the source asked for
    neverStarts,        // the server runs but never starts the stream
    cannotReach,        // a1 the server's reason
    noAnswer,           // the server does not answer (hung)
    sourceGone,         // a1 the source that went away
    count
};

using AudioNoticeHook = void (*)(AudioNotice what, const std::string& a1, const std::string& a2);

// Where the notices go from now on (null: nowhere, the default).
void setAudioNoticeHook(AudioNoticeHook hook);

// Any thread.
void audioNotice(AudioNotice what, const std::string& a1 = {}, const std::string& a2 = {});

// The last notice given, whether or not anybody took it then (a window
// that comes up after capture started shows it): false when none yet.
bool lastAudioNotice(AudioNotice* what, std::string* a1, std::string* a2);

// The notice in English words, as the terminal shows it.
std::string audioNoticeWords(AudioNotice what, const std::string& a1, const std::string& a2);

// Whether the notice tells of trouble (else it names the source in use).
bool audioNoticeIsTrouble(AudioNotice what);

}  // namespace lv
