/*
 * Builds the sound source submenu and keeps it current. addSoundSourceMenu overrides the built-in
 * words with the language file's, starts the source watch, sets listChanged as its hook, adds the
 * submenu and fills it, then refills it before each showing. fill rebuilds the actions from
 * soundSourceEntries in one exclusive group. Each action queues chooseSoundSource, which changes
 * and saves the capture setting and refills.
 */
#include "ui/source_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include "analysis/source_watch.h"
#include "app/engine_start.h"
#include "app/state.h"
#include "app/system_tools.h"
#include "ui/port_status.h"
#include "ui/window_commands.h"

namespace lv {

namespace {

// The submenu's words in the language of the menu.
struct Words {
    QString title = "Источник звука";
    QString computer = "Что играет компьютер";
    QString output = "Что играет %1";
    QString defaultInput = "Источник записи по умолчанию (микрофон)";
    QString noServer = "Звуковой сервер не найден";
    std::string noMixer =
        "pavucontrol не установлен: источник звука выбирается в меню, пункт «Источник звука»";
} words;

// A QPointer, so fill does nothing once the menu holding the submenu has deleted it.
QPointer<QMenu> submenu;

QString word(const LanguageFile& file, const char* key, const QString& builtIn) {
    return QString::fromStdString(languageText(file, key, builtIn.toStdString()));
}

// Fills the submenu from the watch's list; the entry of the setting in use
// is checked.
void fill() {
    if (!submenu) return;
    submenu->clear();
    std::vector<AudioSource> sources;
    const bool reached = watchedSources(&sources);
    auto* group = new QActionGroup(submenu);
    // The setting "monitor" maps to the empty value of the first entry, so that entry is checked
    // for it.
    const std::string current = captureSource.get() == "monitor" ? std::string() : captureSource.get();
    bool inputs = false;
    for (const SourceEntry& e : soundSourceEntries(sources)) {
        // A line between the monitors and the inputs.
        if (e.input && !inputs) submenu->addSeparator();
        inputs = inputs || e.input;
        QAction* a = submenu->addAction(e.text);
        a->setCheckable(true);
        a->setChecked(e.value == current);
        group->addAction(a);
        const std::string value = e.value;
        QObject::connect(a, &QAction::triggered, [value] {
            // Queued rather than called at once, so fill's clear() does not delete this action
            // while its own triggered signal is still being delivered.
            QMetaObject::invokeMethod(qApp, [value] { chooseSoundSource(value); }, Qt::QueuedConnection);
        });
    }
    // When the watch could not reach the server, a disabled line says so below whatever entries
    // were built.
    if (!reached) submenu->addAction(words.noServer)->setEnabled(false);
}

void listChanged() {
    // Queues the refill on qApp's thread instead of touching the menu from wherever the hook is
    // called.
    QMetaObject::invokeMethod(qApp, [] { fill(); }, Qt::QueuedConnection);
}

}  // namespace

std::vector<SourceEntry> soundSourceEntries(const std::vector<AudioSource>& sources) {
    // Two passes keep every monitor ahead of every input whatever the watch's order; e.g. sources
    // [mic, monitor of A] give computer, A's monitor, mic, default.
    std::vector<SourceEntry> entries{{words.computer, "", false}};
    for (const AudioSource& s : sources)
        if (s.isMonitor) entries.push_back({words.output.arg(QString::fromStdString(s.monitorOf)), s.name, false});
    for (const AudioSource& s : sources)
        if (!s.isMonitor)
            entries.push_back({QString::fromStdString(s.description.empty() ? s.name : s.description), s.name, true});
    entries.push_back({words.defaultInput, "default", true});
    return entries;
}

void addSoundSourceMenu(QMenu* into, const LanguageFile& file) {
    words.title = word(file, "src_menu", words.title);
    words.computer = word(file, "src_computer", words.computer);
    words.output = word(file, "src_output", words.output);
    words.defaultInput = word(file, "src_default", words.defaultInput);
    words.noServer = word(file, "src_no_server", words.noServer);
    words.noMixer = languageText(file, "src_no_mixer", words.noMixer);
    startSourceWatch();
    setSourceListHook(listChanged);
    submenu = into->addMenu(words.title);
    QObject::connect(submenu.data(), &QMenu::aboutToShow, [] { fill(); });
    fill();
}

void chooseSoundSource(const std::string& value) {
    // Choosing the value already in use changes, saves and refills nothing.
    if (value == captureSource.get()) return;
    changeCaptureSource(value);
    saveWindowSettings();
    fill();
}

void openMixerOrSay() {
    if (!openRecordingControl()) showNoticeOnce(words.noMixer);
}

}  // namespace lv
