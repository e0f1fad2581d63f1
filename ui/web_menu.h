// The control page in the browser, seen from the window: its commands go
// through the window's own (menu entries, buttons, knobs and sliders, which
// then show the change), and the menu entry "Web page…" turns it on and
// shows its address. Main thread only.
#pragma once

namespace lv {

// Points the page's commands at the window's, and starts the page when
// "Web" in the settings asks for it.
void installWebPage();

// The menu entry: starts the page (on "Web", or on port 8080 of this
// machine when none is set, which is then saved) and says where it is.
void openWebPage();

}  // namespace lv
