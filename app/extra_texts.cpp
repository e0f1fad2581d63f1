/*
 * Keeps two tables in ExtraText order: the fixed key and built-in text pairs, and a heap-held
 * array of current texts that is filled from the built-in texts on first use. extraText returns a
 * reference into the current array without locking. extraTextNow, setExtraText and
 * useBuiltInExtraTexts each hold one mutex while they read or write, so a copy taken on another
 * thread never sees a string halfway through assignment. Any value outside the enum falls back to
 * the first entry. fillIn fills a text's %1..%3 with the caller's words.
 */
#include "app/extra_texts.h"

#include <array>
#include <mutex>

namespace lv {

namespace {

// key names the text in the language files; text is the built-in wording that useBuiltInExtraTexts
// restores.
struct Entry {
    const char* key;
    const char* text;
};

// The entries array and the texts array are both sized from this value, so a new enum value needs
// its row added at the matching position in entries.
constexpr int textCount = static_cast<int>(ExtraText::count);

// In the order of ExtraText.
const Entry entries[textCount] = {
    {"note_brightness", "Поверните ручку ЯРКОСТЬ по часовой стрелке, чтобы свет стал ярче"},
    {"port_sending", "Порт %1 открыт: кадры отправляются"},
    {"port_back", "Порт %1 снова на месте: кадры отправляются"},
    {"port_cannot_open", "Порт %1 не открывается: %2"},
    {"port_gone", "Порт %1 пропал; новая попытка каждые 2 с"},
    {"port_off", "Отправка кадров выключена"},
    {"status_no_usb", "нет USB-светильника"},
    {"status_net_one", "%1 сетевой выход передаёт"},
    {"status_net_few", "%1 сетевых выхода передают"},
    {"status_net_many", "%1 сетевых выходов передают"},
    {"port_none_found", "последовательный порт не найден"},
    {"port_type_tip", "Введите путь к последовательному порту, например /dev/rfcomm0"},
    {"web_page_off", "Выключить страницу"},
    {"web_page_stopped", "Страница управления выключена"},
    {"reason_access", "нет доступа (группа dialout)"},
    {"reason_absent", "нет такого устройства"},
    {"reason_busy", "занят другой программой"},
    {"reason_not_serial", "это не последовательный порт"},
    {"reason_bad_name", "это не имя порта"},
    {"dialog_serial", "-= COM/Bluetooth =-"},
    {"dialog_usb", "-= USB =-"},
    {"dialog_send", "RS232 enabled"},
    {"dialog_old", "-= (ver.<4) =-"},
    {"dialog_old_tip", "USB-устройства до версии 4: платы вкл/выкл"},
    {"dialog_dip", "DIP(V)/SMD( )"},
    {"dialog_dip_tip", "Отмечено: платы со светодиодами DIP; не отмечено: SMD"},
    {"dialog_ok", "Ok"},
    {"value_brightness", "Яркость %1 %"},
    {"value_speed", "Скорость эффектов %1"},
    {"value_channel", "Канал %1 %2 дБ"},
    {"value_ms", "%1 мс"},
    {"about_title", "О программе Lumivexor"},
    {"help_not_opened", "Справка не открылась: нет программы для %1"},
    {"help_missing", "Файлы справки не найдены"},
    {"file_replace", "В папке %2 уже есть другой файл %1. Заменить его?"},
    {"file_not_copied", "Файл %1 не скопирован в %2: %3"},
    {"net_sending", "отправка"},
    {"net_sending_again", "снова отправка"},
    {"net_off", "выключен"},
    {"net_cannot_resolve", "не найдено имя «%1»"},
    {"net_unreachable", "недоступен"},
    {"net_olad_not_running", "olad не запущен"},
    {"net_retry", "%1; новая попытка каждые 2 с"},
    {"net_check_name", "%1; проверьте имя или укажите адрес; новая попытка каждые 2 с"},
    {"net_still_trying", "%1; попытки продолжаются"},
    {"net_not_understood", "не понято: %1"},
    {"net_line_skipped", "%1 в settings.ini пропущен: %2"},
    {"net_ola_start", "запустите его командой «sudo systemctl start olad» (или запустите «olad» от своего имени)"},
    {"net_now_at", "теперь по адресу %1"},
    {"net_overlap", "каналы %1 задаёт и %2: действуют значения строки, что ниже"},
    {"net_short_strip", "на %1 пикселях видно только %2 из 18 полос (нужно %3 пикселей): остальные каналы не показаны"},
    {"net_universe_word", "вселенная"},
    {"snd_monitor", "Свет следует за тем, что играет %1"},
    {"snd_default", "Свет следует за источником записи по умолчанию: %1"},
    {"snd_named", "Свет следует за источником %1"},
    {"snd_no_output",
     "У звукового сервера нет выхода по умолчанию, слушать нечего (на PipeWire: запущен ли WirePlumber?); "
     "новая попытка каждые 2 с"},
    {"snd_no_default",
     "У звукового сервера нет источника записи по умолчанию: выберите источник в меню, пункт «Источник звука»; "
     "новая попытка каждые 2 с"},
    {"snd_no_such", "Источника звука «%1» нет: выберите другой в меню, пункт «Источник звука»; новая попытка каждые 2 с"},
    {"snd_never_starts", "Звуковой сервер работает, но не запускает запись: запущен ли WirePlumber? Свет ждёт"},
    {"snd_cannot_reach",
     "Звуковой сервер недоступен (%1): запущен ли PulseAudio или PipeWire для этого пользователя? "
     "Новая попытка каждые 2 с"},
    {"snd_no_answer", "Звуковой сервер не отвечает: пока он молчит, свет ведёт себя как в тишине"},
    {"snd_gone", "Источник звука «%1» пропал; свет ждёт его возвращения"},
};

// Held while a text is set, and while extraTextNow copies one.
// Both are made once and never destroyed: the network sender threads are
// detached and may still ask for a text while the process exits.
std::mutex& textLock() {
    // Allocated with new and never deleted, so no static destructor destroys the mutex while
    // detached threads may still lock it at exit.
    static std::mutex& m = *new std::mutex;
    return m;
}

std::array<std::string, textCount>& texts() {
    // The lambda runs once, on the first call from any thread, since a function-local static is
    // initialised only once; it copies every built-in text into the new array.
    static std::array<std::string, textCount>& t = *[] {
        auto* a = new std::array<std::string, textCount>;
        for (int i = 0; i < textCount; ++i) (*a)[i] = entries[i].text;
        return a;
    }();
    return t;
}

// Maps out-of-range values, including count itself, to 0, so a bad value yields the brightness
// hint instead of reading past either table.
int index(ExtraText which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < textCount ? i : 0;
}

}  // namespace

// The reference stays valid because the array is never destroyed. Its contents change whenever
// setExtraText runs, which is why other threads use extraTextNow instead.
const std::string& extraText(ExtraText which) { return texts()[index(which)]; }
const char* extraTextKey(ExtraText which) { return entries[index(which)].key; }
const char* builtInExtraText(ExtraText which) { return entries[index(which)].text; }
// Returns a copy made under the lock, so the caller keeps a whole string even if a language load
// replaces the text right afterwards.
std::string extraTextNow(ExtraText which) {
    std::lock_guard<std::mutex> g(textLock());
    return texts()[index(which)];
}

void setExtraText(ExtraText which, std::string text) {
    std::lock_guard<std::mutex> g(textLock());
    texts()[index(which)] = std::move(text);
}

void useBuiltInExtraTexts() {
    std::lock_guard<std::mutex> g(textLock());
    for (int i = 0; i < textCount; ++i) texts()[i] = entries[i].text;
}

// Scans once: a '%' followed by 1, 2 or 3 is replaced by a1, a2 or a3 and both characters are
// consumed. Any other '%' stays, as in "100%" or "%4". Inserted arguments are not scanned again,
// so an argument that contains "%2" stays as it is. Example: fillIn("Порт %1 не открывается: %2",
// "ttyUSB0", "busy") gives "Порт ttyUSB0 не открывается: busy".
std::string fillIn(const std::string& text, const std::string& a1, const std::string& a2, const std::string& a3) {
    std::string out;
    // This is only a size hint; a3 is left out of it, and the string grows past it when it needs
    // to.
    out.reserve(text.size() + a1.size() + a2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3') {
            out += text[i + 1] == '1' ? a1 : text[i + 1] == '2' ? a2 : a3;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lv
