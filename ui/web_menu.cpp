#include "ui/web_menu.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/parameters.h"
#include "app/state.h"
#include "app/web_address.h"
#include "effects/effect_state.h"
#include "ui/hotkey_window.h"
#include "ui/knob.h"
#include "ui/menu_commands.h"
#include "ui/panel_buttons.h"
#include "ui/popup_menu.h"
#include "ui/registry.h"
#include "ui/slider.h"
#include "ui/source_menu.h"
#include "ui/window_commands.h"
#include "web/web.h"
#include "web/web_engine.h"

namespace lv {

namespace {

constexpr const char* firstWebPort = "8080";

void chooseLanguageNamed(const std::string& name) {
    for (int id = firstLanguageItem; id < languageItemEnd; ++id)
        if (menuItemText(id).toStdString() == name) {
            chooseLanguage(id);
            return;
        }
}

// Knobs and sliders the page moved: the window shows them as they now stand.
void showControls() {
    setKnobAngle(10, knobAngleLeft);
    setKnobAngle(11, knobAngleRight);
    redrawAllSliders();
    showRepeatCount(effectRepeats.load());
}

QString withValue(const std::string& text, const std::string& value) {
    return QString::fromStdString(text).replace("%s", QString::fromStdString(value));
}

QMessageBox* say(QMessageBox::Icon icon, const QString& text) {
    // No parent: the skinned main window's colours are not for a message box.
    auto* box = new QMessageBox(icon, "Lumivexor", text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->show();
    return box;
}

bool start(const std::string& listen, std::string* error) {
    return !web::webPageAddress().empty() || web::startWebServer(listen, error);
}

}  // namespace

void installWebPage() {
    web::WebLinks& l = web::links();
    l.chooseMode = [](int mode) { handleMenuEvent(firstModeItem + mode); };
    l.stepModeOrEffect = [](int direction) {
        if (!requestEffectStep(direction)) stepMode(direction);
    };
    l.chooseEffect = [](int index) { handleMenuEvent(firstEffectItem + index); };
    l.chooseLanguage = chooseLanguageNamed;
    l.setAllChannelsOff = [](int on) {
        if ((allChannelsOff.load() != 0) != (on != 0)) toggleAllChannelsOff();
    };
    l.battery = [](int down) {
        if (down)
            batteryRequest();
        else
            frameTail.store(0);
    };
    l.resetChannels = [] { ui::resetChannelSliders(); };
    l.keyIntervalChanged = restartHotkeyTimer;
    l.controlsChanged = showControls;
    l.chooseSource = chooseSoundSource;
    menuLinks.openWebPage = openWebPage;
    if (webAddress.get().empty()) return;
    std::string error;
    if (!start(webAddress.get(), &error)) reportError("Lumivexor", error);
}

void turnWebPageOff() {
    web::stopWebServer();
    // Off, and so it stays at the next start; the address is kept for
    // turning it on again.
    if (!webAddress.get().empty()) webAddressOff.set(webAddress.get());
    webAddress.set("");
    saveWindowSettings();
    say(QMessageBox::Information, QString::fromStdString(extraText(ExtraText::webPageStopped)));
}

void openWebPage() {
    std::string error;
    // Off: where it was before it was turned off, else the first port;
    // saved as "Web" only once the page listens there.
    const bool wasOff = webAddress.get().empty();
    const std::string listen = !wasOff ? webAddress.get() : !webAddressOff.get().empty() ? webAddressOff.get() : firstWebPort;
    if (!start(listen, &error)) {
        say(QMessageBox::Warning, QString::fromStdString(error));
        return;
    }
    if (wasOff) {
        webAddress.set(listen);
        webAddressOff.set("");
        saveWindowSettings();
    }
    QString text = withValue(web::pageText("web_menu_on"), web::webPageAddress());
    const std::string others = web::webNetworkAddresses();
    if (others.empty())
        text += "\n\n" + QString::fromStdString(web::pageText("web_menu_local"));
    else
        text += "\n\n" + withValue(web::pageText("web_menu_phone"), "\n" + others);
    // Where it is, and the way to turn it off again.
    QMessageBox* box = say(QMessageBox::Information, text);
    box->setObjectName(QStringLiteral("webPageBox"));
    QPushButton* off = box->addButton(QString::fromStdString(extraText(ExtraText::webPageOff)), QMessageBox::DestructiveRole);
    off->setObjectName(QStringLiteral("webPageOff"));
    QObject::connect(off, &QPushButton::clicked, box, [] { turnWebPageOff(); });
}

}  // namespace lv
