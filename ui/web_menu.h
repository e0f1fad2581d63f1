// The control page in the browser, seen from the window: its commands go
// through the window's own (menu entries, buttons, knobs and sliders, which
// then show the change), and the menu entry "Web page…" turns it on,
// shows its address and offers to turn it off. Main thread only.
#pragma once

namespace lv {

// Points the page's commands at the window's, and starts the page when
// "Web" in the settings asks for it.
void installWebPage();

// The menu entry: starts the page (on "Web", or on port 8080 of this
// machine when none is set, which is then saved) and says where it is, with
// a button that turns it off (turnWebPageOff).
void openWebPage();
// Stops the page and forgets "Web" (saved), so it stays off; says so.
void turnWebPageOff();

}  // namespace lv
