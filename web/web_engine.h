// The page's side of the engine: commands applied and the controls'
// snapshot made, on the main thread. The server thread hands work over
// with onMainThread and takes the snapshot back with publishControls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web/web_protocol.h"

namespace lv::web {

// Runs f on the main thread (the Qt event loop) soon; never waits.
void onMainThread(std::function<void()> f);

// Main thread: does what the command asks, as the window's same control.
void applyCommand(const Command& command);

// Main thread: a batch of commands in the order they came, as applyCommand
// would apply them one by one, except that of a run of effect choices, or of
// language choices, only the newest that names an entry or a language file
// is applied (with, before a choice of random order, the newest that loads
// an effect): the lights and the saved settings end as after all of them,
// and a burst of choices costs one.
void applyCommands(const std::vector<Command>& batch);

// Main thread: everything the page shows besides the live levels, as one
// JSON message ("t":"controls"), in the current language.
std::string controlsJson();

// The knob angle whose value is `value` for a knob of range lo..hi: the
// middle of the angles that give it (the knob's value steps are uneven at
// the dead zone).
float angleForKnobValue(int value, int lo, int hi);

// The text of one of the page's own words in the current language (read
// from its language file, the English word when the file has none).
std::string pageText(const std::string& key);

}  // namespace lv::web
