/*
 * Shows the network light outputs as a table in their own window and lets the user add, edit,
 * remove and identify them. Each non-empty entry of networkOutputLines becomes a row, parsed for
 * display, with a state cell from net::networkOutputStatus. A 500 ms timer refreshes states,
 * re-words everything after a language change and restyles after a skin change. One global Dialog
 * holds the window's controls and maps rows to 1-based slots. A modal editor builds an output line
 * from its fields and parses it back, and store writes the line, applies it, saves and refills the
 * table.
 */
#include "ui/network_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/state.h"
#include "network/levels_map.h"
#include "network/network.h"
#include "network/output_line.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/style.h"

namespace lv {

// The file store passes to saveSettings after every change of outputs.
std::string networkSettingsFile = "settings.ini";

namespace {

using net::OutputKind;
using net::OutputMode;
using net::OutputSpec;

// The skin's look comes from the application's style sheet (ui/style.cpp),
// which takes this window by its name as it takes the connection dialog,
// and every QDialog. That sheet leaves spin boxes alone: they get the
// skin's colours as a palette, so the platform style still draws their
// arrows.
SkinStyleColours skinColours() {
    // Colours are worked out afresh from the current panel picture on every call, so a new skin
    // shows the next time they are asked for.
    const QColor label(skinTextColour.r, skinTextColour.g, skinTextColour.b);
    return skinStyleColours(panelFaceColour(image(80)), label);
}

QString localStyle() {
    // refreshStates compares this string with the window's style sheet to notice a skin change,
    // because the note colour follows the skin.
    return QStringLiteral("QLabel#error { color: #e0701a; } QLabel#note { color: %1; }").arg(skinColours().dim.name());
}

// The palette is set once when the editor is built, so an open editor keeps its colours if the
// skin changes.
void colourSpinBox(QSpinBox* box) {
    const SkinStyleColours c = skinColours();
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c.field);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::Highlight, c.selected);
    p.setColor(QPalette::HighlightedText, c.text);
    box->setPalette(p);
}

struct Texts {
    std::shared_ptr<const LanguageFile> file;
    // The shared pointer keeps the language file alive for as long as this Texts exists. The
    // built-in text is handed to languageText alongside the key.
    QString get(const char* key, const char* builtIn) const {
        return QString::fromStdString(languageText(*file, key, builtIn));
    }
};

// The file is named after the current language, e.g. languageFolder() plus the name plus ".lng".
Texts texts() { return Texts{cachedLanguageFile(languageFolder() + languageName.get() + ".lng")}; }

// What the user reads for a kind: "DDP", "sACN", "Art-Net", "OLA".
// A text with "%1" filled in.
QString fillIn(const Texts& t, const char* key, const char* builtIn, const QString& value) {
    // Every "%1" is replaced. For key net_ms with value "250", the delay cell reads 250 followed
    // by the millisecond unit.
    return t.get(key, builtIn).replace("%1", value);
}

QString kindWord(OutputKind k) {
    switch (k) {
    case OutputKind::ddp: return "DDP";
    case OutputKind::sacn: return "sACN";
    case OutputKind::artnet: return "Art-Net";
    case OutputKind::ola: return "OLA";
    }
    // Reached only for a value outside the four kinds, giving an empty cell.
    return {};
}

QString modeWord(const Texts& t, OutputMode m) {
    switch (m) {
    case OutputMode::pixels: return t.get("net_pixels", "пиксели");
    case OutputMode::dimmers: return t.get("net_dimmers", "диммеры");
    // RGB is shown the same in every language.
    case OutputMode::rgb: return "RGB";
    }
    return {};
}

struct Dialog {
    // Guarded, so it turns null once the window is deleted on close. The raw pointers below belong
    // to that window.
    QPointer<QWidget> window;
    QTableWidget* table = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* identify = nullptr;
    QPushButton* add = nullptr;
    int rowSlot[networkOutputSlots] = {};   // the slot (1..8) of each row
    // The number of filled rows. With slots 1 and 3 used, rows is 2 and rowSlot holds {1, 3}.
    int rows = 0;
    std::string language;                   // the texts shown are of this language
};
// Replaced with a fresh Dialog each time a new window is built.
Dialog dialog;   // main thread only

// The state cell: what the output does, worded now (in the language now in
// use), with its notes; orange when it needs the user.
void showState(QTableWidgetItem* item, int slot) {
    // With no status entry for the slot, the state stays empty and is drawn green.
    bool trouble = false;
    QString state;
    for (const auto& s : net::networkOutputStatus())
        if (s.slot == slot) {
            trouble = s.trouble || !s.notes.empty();
            state = QString::fromStdString(net::stateWords(s.code, s.arg));
            for (const auto& n : s.notes) state += "; " + QString::fromStdString(net::noteWords(n));
        }
    // Text is replaced only when it differs, so refreshStates can tell a real change by comparing
    // texts.
    if (item->text() != state) {
        item->setText(state);
        item->setToolTip(state);
    }
    item->setForeground(QColor(trouble ? 0xE0701A : 0x00A040));
}

// A line the parser rejects shows "?" and the raw line in the first two cells. Parsed lines get
// one cell per field.
void fillRow(const Texts& t, int row, int slot, const std::string& line) {
    OutputSpec s;
    const bool ok = net::parseOutputLine(line, &s, nullptr);
    auto cell = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Without ItemIsEditable cells cannot be edited in place; a double-click opens the editor
        // instead.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        dialog.table->setItem(row, column, item);
    };
    if (!ok) {
        cell(0, "?");
        cell(1, QString::fromStdString(line));
        for (int c = 2; c < 6; ++c) cell(c, "");
    } else {
        cell(0, kindWord(s.kind));
        cell(1, s.host.empty() ? (s.kind == OutputKind::sacn ? t.get("net_multicast", "многоадресно") : "olad")
                               : QString::fromStdString(s.host + (s.port ? ":" + std::to_string(s.port) : "")));
        const bool pixels = s.mode == OutputMode::pixels;
        QString size = pixels ? fillIn(t, "net_px", "%1 пикс.", QString::number(s.pixels)) : QString();
        if (s.kind != OutputKind::ddp)
            size = fillIn(t, "net_universe_n", "вселенная %1", QString::number(s.universe)) + (pixels ? " · " + size : "");
        cell(2, size);
        cell(3, modeWord(t, s.mode) + (s.mirror ? " ⇄" : "") +
                    (!pixels ? " " + fillIn(t, "net_from_slot", "с %1", QString::number(s.start)) : ""));
        cell(4, fillIn(t, "net_ms", "%1 мс", QString::number(s.delayMs)));
        cell(5, s.enabled ? "●" : "○");
    }
    cell(6, "");
    // The state cell is made empty and then filled, so showState always has an item to compare
    // against.
    showState(dialog.table->item(row, 6), slot);
    dialog.rowSlot[row] = slot;
}

void updateButtons() {
    // Add stays available only while some of the slots are free.
    dialog.add->setEnabled(dialog.rows < networkOutputSlots);
    const bool any = dialog.table->currentRow() >= 0 && dialog.table->currentRow() < dialog.rows;
    dialog.edit->setEnabled(any);
    dialog.remove->setEnabled(any);
    // While identify is checked it stays enabled even without a selection, so it can always be
    // switched off.
    dialog.identify->setEnabled(any || dialog.identify->isChecked());
}

// Columns as wide as what they hold (the state's long notes wrap); the
// window grows to show them all.
void fitColumns() {
    QTableWidget* table = dialog.table;
    const int last = table->columnCount() - 1;
    // Stretching is turned off so resizeColumnsToContents measures true widths. The state column
    // is capped at 360 before stretching is turned back on.
    table->horizontalHeader()->setStretchLastSection(false);
    table->resizeColumnsToContents();
    table->setColumnWidth(last, std::min(table->columnWidth(last), 360));
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeRowsToContents();
    int width = 2 * table->frameWidth();
    for (int c = 0; c <= last; ++c) width += table->columnWidth(c);
    if (table->verticalScrollBar()->isVisible()) width += table->verticalScrollBar()->width();
    // The frame terms cancel, leaving column widths plus any scrollbar minus the viewport. Columns
    // of 600 in a 540 viewport widen the window by 60, and a positive excess is the only case
    // handled, so the window never shrinks here.
    const int more = width - table->viewport()->width() - 2 * table->frameWidth();
    if (more > 0 && dialog.window) dialog.window->resize(dialog.window->width() + more, dialog.window->height());
}

void refill() {
    if (!dialog.table) return;
    const Texts t = texts();
    const int selected = dialog.table->currentRow();
    // The table is rebuilt from nothing each time. Empty slots are skipped, so rows are packed and
    // rowSlot keeps their real slot numbers.
    dialog.table->setRowCount(0);
    dialog.rows = 0;
    for (int i = 0; i < networkOutputSlots; ++i) {
        const std::string line = networkOutputLines[static_cast<size_t>(i)].get();
        if (line.empty()) continue;
        dialog.table->insertRow(dialog.rows);
        fillRow(t, dialog.rows, i + 1, line);
        ++dialog.rows;
    }
    // The selection is restored by row index, not by slot, so after a removal the same row
    // position stays selected.
    if (selected >= 0 && selected < dialog.rows) dialog.table->selectRow(selected);
    updateButtons();
    fitColumns();
}

// Every word of the window in the language now chosen.
void retext() {
    const Texts t = texts();
    // The language is recorded before anything else, so the next refreshStates no longer takes the
    // retext path.
    dialog.language = languageName.get();
    dialog.window->setWindowTitle(t.get("net_title", "Светильники в сети"));
    dialog.table->setHorizontalHeaderLabels({t.get("net_kind", "Вид"), t.get("net_host", "Адрес"),
                                             t.get("net_size", "Вселенная / пиксели"), t.get("net_mode", "Раскладка"),
                                             t.get("net_delay", "Задержка"), t.get("net_on_short", "Вкл."),
                                             t.get("net_state", "Состояние")});
    dialog.add->setText(t.get("net_add", "Добавить…"));
    dialog.edit->setText(t.get("net_change", "Изменить…"));
    dialog.remove->setText(t.get("net_remove", "Удалить"));
    dialog.identify->setText(t.get("net_identify", "Показать по очереди"));
    dialog.identify->setToolTip(
        t.get("net_identify_tip", "Зажигает каждую полосу или каждый прибор по очереди на секунду"));
    refill();
}

void refreshStates() {
    if (!dialog.table) return;
    // A language change needs every word redone, which includes a full refill. Otherwise only the
    // state cells are touched.
    if (dialog.language != languageName.get()) {
        retext();
        return;
    }
    const QString style = localStyle();
    if (dialog.window->styleSheet() != style) dialog.window->setStyleSheet(style);   // another skin
    bool changed = false;
    for (int r = 0; r < dialog.rows; ++r)
        if (auto* item = dialog.table->item(r, 6)) {
            const QString before = item->text();
            showState(item, dialog.rowSlot[r]);
            changed = changed || item->text() != before;
        }
    // Columns are refitted only when some state text changed, sparing a relayout every 500 ms.
    if (changed) fitColumns();
}

// Stores a changed set of lines: in use at once and saved.
void store(int slot, const std::string& line) {
    // The slot is 1-based, and an empty line frees it. The line is put in use and saved before the
    // table is refilled from the stored lines.
    networkOutputLines[static_cast<size_t>(slot - 1)].set(line);
    networkOutputsChanged();
    net::makeSourceIdIfNeeded();
    net::applyOutputsNow();
    saveSettings(networkSettingsFile);
    refill();
}

// The editor of one output: fields for everything the line holds. What is
// wrong is said when OK is pressed, not while the user types; a strip too
// short for its runs is said as it is set.
bool editOutput(QWidget* parent, OutputSpec* spec) {
    // Runs modally. The caller's spec is written only on OK, and then from what the parser made of
    // the built line, not from the widgets directly.
    const Texts t = texts();
    QDialog d(parent);
    d.setWindowTitle(t.get("net_edit_title", "Светильник в сети"));
    d.setStyleSheet(localStyle());
    auto* form = new QFormLayout;
    auto* kind = new QComboBox;
    // The items must stay in OutputKind order, because every currentIndex below is cast straight
    // to OutputKind. The mode items likewise follow OutputMode.
    kind->addItems({"DDP (WLED)", "sACN (E1.31)", "Art-Net", "OLA"});
    kind->setCurrentIndex(static_cast<int>(spec->kind));
    auto* host = new QLineEdit(QString::fromStdString(spec->host + (spec->port ? ":" + std::to_string(spec->port) : "")));
    host->setPlaceholderText("192.168.1.50");
    auto* mode = new QComboBox;
    mode->addItems({modeWord(t, OutputMode::pixels), modeWord(t, OutputMode::dimmers), modeWord(t, OutputMode::rgb)});
    mode->setCurrentIndex(static_cast<int>(spec->mode));
    auto* universe = new QSpinBox;
    universe->setRange(0, 63999);
    universe->setValue(spec->universe);
    auto* start = new QSpinBox;
    start->setRange(1, 512);
    start->setValue(spec->start);
    auto* pixels = new QSpinBox;
    pixels->setRange(1, net::maxPixels);
    pixels->setValue(spec->pixels);
    auto* mirror = new QCheckBox(t.get("net_mirror", "от середины к краям"));
    mirror->setChecked(spec->mirror);
    auto* delay = new QSpinBox;
    delay->setRange(0, net::maxDelayMs);
    delay->setSingleStep(10);
    // Filling "%1" with nothing and trimming leaves only the unit, used as the suffix.
    delay->setSuffix(" " + fillIn(t, "net_ms", "%1 мс", "").trimmed());
    delay->setValue(spec->delayMs);
    auto* enabled = new QCheckBox(t.get("net_on", "включён"));
    enabled->setChecked(spec->enabled);
    auto* note = new QLabel;
    note->setObjectName("note");
    note->setWordWrap(true);
    auto* error = new QLabel;
    error->setObjectName("error");
    error->setWordWrap(true);
    form->addRow(t.get("net_kind", "Вид"), kind);
    form->addRow(t.get("net_host", "Адрес"), host);
    form->addRow(t.get("net_mode", "Раскладка"), mode);
    form->addRow(t.get("net_universe", "Вселенная"), universe);
    form->addRow(t.get("net_start", "Первый канал DMX"), start);
    form->addRow(t.get("net_count", "Пикселей"), pixels);
    form->addRow("", mirror);
    form->addRow(t.get("net_delay", "Задержка"), delay);
    form->addRow("", enabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(error);
    layout->addWidget(buttons);
    for (auto* box : {universe, start, pixels, delay}) colourSpinBox(box);

    OutputSpec result = *spec;
    auto line = [&] {
        std::string l = net::kindName(static_cast<OutputKind>(kind->currentIndex()));
        const std::string h = host->text().trimmed().toStdString();
        const auto k = static_cast<OutputKind>(kind->currentIndex());
        if (!h.empty() && k != OutputKind::ola) l += " " + h;
        const auto m = static_cast<OutputMode>(mode->currentIndex());
        if (k != OutputKind::ddp) {
            l += " universe=" + std::to_string(universe->value());
            l += std::string(" mode=") + net::modeName(m);
        }
        if (m == OutputMode::pixels || k == OutputKind::ddp) {
            l += " pixels=" + std::to_string(pixels->value());
            if (mirror->isChecked()) l += " mirror";
        } else {
            l += " start=" + std::to_string(start->value());
        }
        l += " delay=" + std::to_string(delay->value());
        if (!enabled->isChecked()) l += " enabled=0";
        return l;
    };
    // Runs on every field change. It enables only the fields that apply to the kind and mode and
    // sets per-kind universe limits: sACN 1..63999, Art-Net 0..32767, else 0..65535. A QSpinBox
    // clamps its value to new limits, so switching to sACN moves universe 0 to 1.
    auto fields = [&] {
        const auto k = static_cast<OutputKind>(kind->currentIndex());
        const auto m = static_cast<OutputMode>(mode->currentIndex());
        host->setEnabled(k != OutputKind::ola);
        mode->setEnabled(k != OutputKind::ddp);
        universe->setEnabled(k != OutputKind::ddp);
        universe->setMinimum(k == OutputKind::sacn ? 1 : 0);
        universe->setMaximum(k == OutputKind::sacn ? 63999 : k == OutputKind::artnet ? 32767 : 65535);
        const bool px = k == OutputKind::ddp || m == OutputMode::pixels;
        pixels->setEnabled(px);
        mirror->setEnabled(px);
        start->setEnabled(!px);
        start->setMaximum(m == OutputMode::rgb ? 459 : 495);
        OutputSpec shown;
        shown.kind = k;
        shown.mode = px ? OutputMode::pixels : m;
        shown.pixels = pixels->value();
        shown.mirror = mirror->isChecked();
        const int runs = net::runsShown(shown);
        // The note appears when fewer than 18 runs are shown, passing 36 as the figure when
        // mirrored and 18 otherwise.
        note->setText(runs < 18 ? QString::fromStdString(net::noteWords(
                                      net::OutputNote{net::OutputNote::shortStrip, shown.pixels, runs, shown.mirror ? 36 : 18}))
                                : QString());
        note->setVisible(runs < 18);
        // Any earlier OK error is cleared by the next edit.
        error->clear();
        error->hide();
    };
    // Another kind starts from its own defaults (DDP: 60 pixels; the others:
    // 18 dimmers, or 170 pixels).
    auto kindChosen = [&] {
        const bool ddp = kind->currentIndex() == static_cast<int>(OutputKind::ddp);
        mode->setCurrentIndex(static_cast<int>(ddp ? OutputMode::pixels : OutputMode::dimmers));
        pixels->setValue(ddp ? 60 : net::pixelsPerUniverse);
        // Art-Net starts at universe 0, while sACN and OLA start at 1.
        if (!ddp) universe->setValue(kind->currentIndex() == static_cast<int>(OutputKind::artnet) ? 0 : 1);
        fields();
    };
    // Tied to activated, which fires only on a user's choice, so the initial setCurrentIndex from
    // spec does not overwrite the loaded values with defaults.
    QObject::connect(kind, &QComboBox::activated, &d, kindChosen);
    QObject::connect(kind, &QComboBox::currentIndexChanged, &d, fields);
    QObject::connect(mode, &QComboBox::currentIndexChanged, &d, fields);
    for (auto* s : {universe, start, pixels, delay}) QObject::connect(s, &QSpinBox::valueChanged, &d, fields);
    for (auto* b : {mirror, enabled}) QObject::connect(b, &QCheckBox::toggled, &d, fields);
    QObject::connect(host, &QLineEdit::textChanged, &d, fields);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        const auto k = static_cast<OutputKind>(kind->currentIndex());
        QString why;
        std::string parsed;
        // DDP and Art-Net need an address; for the others an empty host is left to the parser. On
        // any failure the dialog stays open with the reason shown.
        if ((k == OutputKind::ddp || k == OutputKind::artnet) && host->text().trimmed().isEmpty())
            why = t.get("net_need_address", "Введите адрес контроллера, например 192.168.1.50");
        else if (!net::parseOutputLine(line(), &result, &parsed))
            why = QString::fromStdString(parsed);
        if (why.isEmpty()) {
            d.accept();
            return;
        }
        error->setText(why);
        error->show();
        if (k != OutputKind::ola) host->setFocus();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Signals fire only on change, so the enables and note are set once for the starting values.
    fields();
    if (d.exec() != QDialog::Accepted) return false;
    *spec = result;
    return true;
}

int selectedSlot() {
    const int row = dialog.table ? dialog.table->currentRow() : -1;
    // 0 stands for no usable selection, and every caller returns early on it.
    return row >= 0 && row < dialog.rows ? dialog.rowSlot[row] : 0;
}

void addOutput() {
    int free = 0;
    // Walking down from the top leaves free at the lowest empty slot. With slots 1 and 2 used,
    // free ends as 3.
    for (int i = networkOutputSlots; i >= 1; --i)
        if (networkOutputLines[static_cast<size_t>(i - 1)].get().empty()) free = i;
    if (free == 0) return;
    OutputSpec s;
    if (editOutput(dialog.window, &s)) store(free, net::outputLine(s));
}

void editSelected() {
    const int slot = selectedSlot();
    if (slot == 0) return;
    OutputSpec s;
    // The stored line is parsed into s to give the editor its starting values.
    net::parseOutputLine(networkOutputLines[static_cast<size_t>(slot - 1)].get(), &s, nullptr);
    if (editOutput(dialog.window, &s)) store(slot, net::outputLine(s));
}

void removeSelected() {
    const int slot = selectedSlot();
    if (slot == 0) return;
    // Identify is switched off first, which stops identifying and re-enables the table before the
    // slot is cleared.
    if (dialog.identify->isChecked()) dialog.identify->setChecked(false);
    store(slot, "");
}

void identifyToggled(bool on) {
    net::identifyOutput(on ? selectedSlot() : 0);
    // The table is disabled while identifying, so the selection cannot move to another output
    // meanwhile.
    if (dialog.table) dialog.table->setEnabled(!on);
}

}  // namespace

// Null once the window has closed and been deleted.
QWidget* networkDialogWindow() { return dialog.window; }

void openNetworkDialog() {
    if (dialog.window && dialog.window->isVisible()) {   // a closed one is on its way out
        dialog.window->raise();
        dialog.window->activateWindow();
        return;
    }
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName("networkDialog");   // the skin's dialog look (ui/style.cpp)
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setStyleSheet(localStyle());
    // The fresh Dialog drops every pointer to an earlier window; the old window's timer and
    // controls go with it.
    dialog = Dialog{};
    dialog.window = w;
    dialog.table = new QTableWidget(0, 7);
    dialog.table->verticalHeader()->hide();
    dialog.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    dialog.table->setSelectionMode(QAbstractItemView::SingleSelection);
    dialog.table->horizontalHeader()->setStretchLastSection(true);
    dialog.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dialog.table->setShowGrid(false);
    dialog.table->setWordWrap(true);
    dialog.add = new QPushButton;
    dialog.edit = new QPushButton;
    dialog.remove = new QPushButton;
    dialog.identify = new QPushButton;
    dialog.identify->setCheckable(true);
    auto* buttons = new QHBoxLayout;
    for (auto* b : {dialog.add, dialog.edit, dialog.remove}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(dialog.identify);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(dialog.table);
    layout->addLayout(buttons);

    QObject::connect(dialog.add, &QPushButton::clicked, w, addOutput);
    QObject::connect(dialog.edit, &QPushButton::clicked, w, editSelected);
    QObject::connect(dialog.table, &QTableWidget::cellDoubleClicked, w, editSelected);
    QObject::connect(dialog.remove, &QPushButton::clicked, w, removeSelected);
    QObject::connect(dialog.identify, &QPushButton::toggled, w, identifyToggled);
    QObject::connect(dialog.table, &QTableWidget::currentCellChanged, w, [] { updateButtons(); });
    // Identifying stops whenever the window is destroyed, however it was closed.
    QObject::connect(w, &QObject::destroyed, [] { net::identifyOutput(0); });
    auto* timer = new QTimer(w);
    QObject::connect(timer, &QTimer::timeout, w, refreshStates);
    timer->start(500);   // only while the dialog is open
    w->resize(560, 300);
    retext();
    w->show();
    // Fitted again after show, when the viewport and scrollbar have their shown sizes.
    fitColumns();
}

}  // namespace lv
