// lumivexor-window: the skinned window over the engine. `lumivexor` starts
// it where there is a display; it takes no arguments of its own.
#include "ui/window_app.h"

int main(int argc, char** argv) { lv::runWindow(argc, argv); }
