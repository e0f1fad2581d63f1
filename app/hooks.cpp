/*
 * Holds the two hook tables and the helpers that call through them: each helper reads the pointer
 * once, skips it when null, and calls the first table before the page table. Only notices, names
 * and errors reach the page.
 */
#include "app/hooks.h"

namespace lv {

InterfaceHooks hooks;
InterfaceHooks pageHooks;

void notify(const std::string& text, uint32_t rgb) {
    if (auto f = hooks.showNotice) f(text, rgb);
    if (auto f = pageHooks.showNotice) f(text, rgb);
}
void announceName(const std::string& text, uint32_t rgb, int delayMs) {
    if (auto f = hooks.showName) f(text, rgb, delayMs);
    if (auto f = pageHooks.showName) f(text, rgb, delayMs);
}
void showRemoteIndicator(int present) {
    if (auto f = hooks.setRemoteIndicator) f(present);
}
void reportError(const std::string& title, const std::string& text) {
    if (auto f = hooks.errorBox) f(title, text);
    if (auto f = pageHooks.errorBox) f(title, text);
}
void indicate(const int32_t* levels) {
    if (auto f = hooks.refreshIndicator) f(levels);
}
// With no hook set the dialog counts as closed.
int connectionDialogOpen() {
    auto f = hooks.dialogOpen;
    return f ? f() : 0;
}
void setConnectionDialogTitle(const std::string& text) {
    if (auto f = hooks.setDialogTitle) f(text);
}
void setConnectionDialogSlot(int slot, const std::string& text) {
    if (auto f = hooks.setDialogSlotText) f(slot, text);
}

}  // namespace lv
