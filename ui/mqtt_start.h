// MQTT in the window: the client's news in the scrolling notice, its
// commands through the window's own (installWebPage fills them first).
#pragma once

namespace lv {

void startWindowMqtt();

}  // namespace lv
