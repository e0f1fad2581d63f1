// Texts of the window beyond the 91 slots: notices about the serial port,
// the first-start hint, the connection dialog's own words, control values,
// the About title and the help and effect-file messages. Each has a key in
// the language files and a Russian built-in text, as the slots do;
// applyLanguageTexts fills them. "%1" and "%2" in a text stand for what the
// caller puts there (a port name, a number). Main thread only, but for
// extraTextNow.
#pragma once

#include <string>

namespace lv {

enum class ExtraText {
    brightnessHint,     // first start: turn the BRIGHTNESS knob clockwise
    portSending,        // %1 port: opened, frames go out
    portBack,           // %1 port: back after it went away
    portCannotOpen,     // %1 port, %2 the reason
    portGone,           // %1 port: went away
    portOff,            // sending frames is switched off
    statusNoUsb,        // part of the status when something else lights: no USB device
    statusNetOne,       // %1 network outputs sending: plural forms (1, 21 ...;
    statusNetFew,       // 2..4, 22 ...; 5..20 ...); English uses the first two
    statusNetMany,
    portNoneFound,      // the dialog's port list when the probe found none
    portTypeTip,        // "…" beside the port list: a path may be typed
    webPageOff,         // the web page box: the button that turns the page off
    webPageStopped,     // said when it was turned off
    reasonAccess,       // reasons for portCannotOpen
    reasonAbsent,
    reasonBusy,
    reasonNotSerial,
    reasonBadName,
    dialogSerialHeading,   // "-= COM/Bluetooth =-"
    dialogUsbHeading,      // "-= USB =-"
    dialogSendFrames,      // "RS232 enabled"
    dialogOldHeading,      // "-= (ver.<4) =-"
    dialogOldHeadingTip,
    dialogDipBox,          // "DIP(V)/SMD( )"
    dialogDipBoxTip,
    dialogOk,              // "Ok"
    valueBrightness,    // %1 percent
    valueSpeed,         // %1 effect speed
    valueChannel,       // %1 channel number, %2 decibels with sign
    valueMs,            // %1 milliseconds
    aboutTitle,
    helpNotOpened,      // %1 the help file
    helpMissing,
    effectFileReplace,  // %1 file name, %2 working folder: replace?
    effectFileNotCopied,// %1 file, %2 folder, %3 reason
    netSending,         // network output states: frames go out
    netSendingAgain,    // going out again after trouble
    netOff,             // switched off
    netCannotResolve,   // %1 the host name
    netUnreachable,
    netOladNotRunning,
    netRetry,           // %1 the reason: trying again every 2 s
    netCheckName,       // %1 the reason: check the name or give the address
    netStillTrying,     // %1 the reason: still trying
    netNotUnderstood,   // %1 why a settings line cannot be read
    netLineSkipped,     // %1 its key ("Output3"), %2 why
    netOlaStart,        // how to start olad
    netNowAt,           // %1 the new address a name leads to
    netOverlap,         // %1 slots, %2 the other output ("Output3"): the later line's values go out
    netShortStrip,      // %1 pixels, %2 runs shown, %3 pixels needed
    netUniverseWord,    // "universe" in an output's name
    sndMonitor,         // what the lights follow: %1 the output whose sound
    sndDefault,         //   the default recording source, %1 its name
    sndNamed,           //   the chosen source, %1 its name
    sndNoOutput,        // sound capture trouble: no default output
    sndNoDefault,       //   no default recording source
    sndNoSuch,          //   %1 the source asked for does not exist
    sndNeverStarts,     //   the server never starts the stream
    sndCannotReach,     //   %1 why the server cannot be reached
    sndNoAnswer,        //   the server does not answer
    sndGone,            //   %1 the source went away
    count
};

// The text in the current language (or built in).
const std::string& extraText(ExtraText which);
// The language-file key and the built-in text.
const char* extraTextKey(ExtraText which);
const char* builtInExtraText(ExtraText which);
// A copy of the text, safe from any thread (the network threads word their
// states with it while the window may load another language).
std::string extraTextNow(ExtraText which);
// Sets one text (the language loader).
void setExtraText(ExtraText which, std::string text);
// Every text back to its built-in one.
void useBuiltInExtraTexts();

// text with each "%1" replaced by a1 and each "%2" by a2, "%3" by a3.
std::string fillIn(const std::string& text, const std::string& a1, const std::string& a2 = {},
                   const std::string& a3 = {});

}  // namespace lv
