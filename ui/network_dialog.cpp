#include "ui/network_dialog.h"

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
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/state.h"
#include "network/network.h"
#include "network/output_line.h"

namespace lv {

std::string networkSettingsFile = "settings.ini";

namespace {

using net::OutputKind;
using net::OutputMode;
using net::OutputSpec;

// The panel's dark look, as the pop-up menu has it.
const char* dialogStyle =
    "QWidget { background: #1d2126; color: #e6edf3; }"
    "QTableWidget { background: #14171b; gridline-color: #3b444f; border: 1px solid #3b444f;"
    " selection-background-color: #0b6fa4; selection-color: #ffffff; }"
    "QHeaderView::section { background: #262b31; color: #9fb3c8; border: 0; border-right: 1px solid #3b444f;"
    " padding: 3px 6px; }"
    "QPushButton { background: #262b31; border: 1px solid #3b444f; border-radius: 3px; padding: 4px 12px; }"
    "QPushButton:hover { border-color: #00b4ff; }"
    "QPushButton:checked { background: #0b6fa4; }"
    "QPushButton:disabled { color: #6b7480; }"
    "QLineEdit, QSpinBox, QComboBox { background: #14171b; border: 1px solid #3b444f; padding: 2px 4px; }"
    "QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled, QCheckBox:disabled { color: #59616b;"
    " border-color: #2a3038; }"
    "QSpinBox::up-button, QSpinBox::down-button { width: 16px; background: #262b31; border-left: 1px solid #3b444f; }"
    "QSpinBox::up-arrow { width: 0; height: 0; border-left: 4px solid transparent; border-right: 4px solid transparent;"
    " border-bottom: 5px solid #9fb3c8; }"
    "QSpinBox::down-arrow { width: 0; height: 0; border-left: 4px solid transparent; border-right: 4px solid transparent;"
    " border-top: 5px solid #9fb3c8; }"
    "QLabel#error { color: #ff8c00; }";

struct Texts {
    LanguageFile file;
    QString get(const char* key, const char* builtIn) const {
        return QString::fromStdString(languageText(file, key, builtIn));
    }
};

Texts texts() { return Texts{readLanguageFile(languageFolder() + languageName.get() + ".lng")}; }

struct Dialog {
    QPointer<QWidget> window;
    QTableWidget* table = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* identify = nullptr;
    QPushButton* add = nullptr;
    int rowSlot[networkOutputSlots] = {};   // the slot (1..8) of each row
    int rows = 0;
};
Dialog dialog;   // main thread only

QString stateOf(int slot, bool* trouble = nullptr) {
    for (const auto& s : net::networkOutputStatus())
        if (s.slot == slot) {
            if (trouble) *trouble = s.trouble;
            return QString::fromStdString(s.state);
        }
    return {};
}

// The state cell: what the output does, orange when it needs the user.
void showState(QTableWidgetItem* item, int slot) {
    bool trouble = false;
    const QString state = stateOf(slot, &trouble);
    if (item->text() != state) {
        item->setText(state);
        item->setToolTip(state);
    }
    item->setForeground(QColor(trouble ? 0xFF8C00 : 0x00C850));
}

void fillRow(int row, int slot, const std::string& line) {
    OutputSpec s;
    const bool ok = net::parseOutputLine(line, &s, nullptr);
    auto cell = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        dialog.table->setItem(row, column, item);
    };
    if (!ok) {
        cell(0, "?");
        cell(1, QString::fromStdString(line));
        for (int c = 2; c < 6; ++c) cell(c, "");
    } else {
        cell(0, QString(net::kindName(s.kind)).toUpper());
        cell(1, QString::fromStdString(s.host.empty() ? (s.kind == OutputKind::sacn ? "multicast" : "olad")
                                                      : s.host + (s.port ? ":" + std::to_string(s.port) : "")));
        const bool pixels = s.mode == OutputMode::pixels;
        QString size = pixels ? QString::number(s.pixels) + " px" : QString();
        if (s.kind != OutputKind::ddp) size = "U" + QString::number(s.universe) + (pixels ? " · " + size : "");
        cell(2, size);
        cell(3, QString(net::modeName(s.mode)) + (s.mirror ? " ⇄" : "") +
                    (!pixels ? " @" + QString::number(s.start) : ""));
        cell(4, QString::number(s.delayMs) + " ms");
        cell(5, s.enabled ? "●" : "○");
    }
    cell(6, "");
    showState(dialog.table->item(row, 6), slot);
    dialog.rowSlot[row] = slot;
}

void updateButtons() {
    dialog.add->setEnabled(dialog.rows < networkOutputSlots);
    const bool any = dialog.table->currentRow() >= 0 && dialog.table->currentRow() < dialog.rows;
    dialog.edit->setEnabled(any);
    dialog.remove->setEnabled(any);
    dialog.identify->setEnabled(any || dialog.identify->isChecked());
}

void refill() {
    if (!dialog.table) return;
    const int selected = dialog.table->currentRow();
    dialog.table->setRowCount(0);
    dialog.rows = 0;
    for (int i = 0; i < networkOutputSlots; ++i) {
        const std::string line = networkOutputLines[static_cast<size_t>(i)].get();
        if (line.empty()) continue;
        dialog.table->insertRow(dialog.rows);
        fillRow(dialog.rows, i + 1, line);
        ++dialog.rows;
    }
    if (selected >= 0 && selected < dialog.rows) dialog.table->selectRow(selected);
    updateButtons();
}

void refreshStates() {
    if (!dialog.table) return;
    for (int r = 0; r < dialog.rows; ++r)
        if (auto* item = dialog.table->item(r, 6)) showState(item, dialog.rowSlot[r]);
}

// Stores a changed set of lines: in use at once and saved.
void store(int slot, const std::string& line) {
    networkOutputLines[static_cast<size_t>(slot - 1)].set(line);
    networkOutputsChanged();
    net::makeSourceIdIfNeeded();
    net::applyOutputsNow();
    saveSettings(networkSettingsFile);
    refill();
}

// The editor of one output: fields for everything the line holds; OK only
// with a line that parses.
bool editOutput(QWidget* parent, OutputSpec* spec) {
    const Texts t = texts();
    QDialog d(parent);
    d.setWindowTitle(t.get("net_edit_title", "Светильник в сети"));
    d.setStyleSheet(dialogStyle);
    auto* form = new QFormLayout;
    auto* kind = new QComboBox;
    kind->addItems({"DDP (WLED)", "sACN (E1.31)", "Art-Net", "OLA"});
    kind->setCurrentIndex(static_cast<int>(spec->kind));
    auto* host = new QLineEdit(QString::fromStdString(spec->host + (spec->port ? ":" + std::to_string(spec->port) : "")));
    host->setPlaceholderText("192.168.1.50");
    auto* mode = new QComboBox;
    mode->addItems({t.get("net_pixels", "пиксели"), t.get("net_dimmers", "диммеры"), "RGB"});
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
    delay->setSuffix(" ms");
    delay->setValue(spec->delayMs);
    auto* enabled = new QCheckBox(t.get("net_on", "включён"));
    enabled->setChecked(spec->enabled);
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
    layout->addWidget(error);
    layout->addWidget(buttons);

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
    auto check = [&] {
        const auto k = static_cast<OutputKind>(kind->currentIndex());
        const auto m = static_cast<OutputMode>(mode->currentIndex());
        host->setEnabled(k != OutputKind::ola);
        mode->setEnabled(k != OutputKind::ddp);
        universe->setEnabled(k != OutputKind::ddp);
        const bool px = k == OutputKind::ddp || m == OutputMode::pixels;
        pixels->setEnabled(px);
        mirror->setEnabled(px);
        start->setEnabled(!px);
        std::string why;
        const bool ok = net::parseOutputLine(line(), &result, &why);
        error->setText(ok ? QString() : QString::fromStdString(why));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
    };
    for (auto* c : {kind, mode}) QObject::connect(c, &QComboBox::currentIndexChanged, &d, check);
    for (auto* s : {universe, start, pixels, delay}) QObject::connect(s, &QSpinBox::valueChanged, &d, check);
    for (auto* b : {mirror, enabled}) QObject::connect(b, &QCheckBox::toggled, &d, check);
    QObject::connect(host, &QLineEdit::textChanged, &d, check);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    check();
    if (d.exec() != QDialog::Accepted) return false;
    *spec = result;
    return true;
}

int selectedSlot() {
    const int row = dialog.table ? dialog.table->currentRow() : -1;
    return row >= 0 && row < dialog.rows ? dialog.rowSlot[row] : 0;
}

void addOutput() {
    int free = 0;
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
    net::parseOutputLine(networkOutputLines[static_cast<size_t>(slot - 1)].get(), &s, nullptr);
    if (editOutput(dialog.window, &s)) store(slot, net::outputLine(s));
}

void removeSelected() {
    const int slot = selectedSlot();
    if (slot == 0) return;
    if (dialog.identify->isChecked()) dialog.identify->setChecked(false);
    store(slot, "");
}

void identifyToggled(bool on) {
    net::identifyOutput(on ? selectedSlot() : 0);
    if (dialog.table) dialog.table->setEnabled(!on);
}

}  // namespace

QWidget* networkDialogWindow() { return dialog.window; }

void openNetworkDialog() {
    if (dialog.window) {
        dialog.window->raise();
        dialog.window->activateWindow();
        return;
    }
    const Texts t = texts();
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(t.get("net_title", "Светильники в сети"));
    w->setStyleSheet(dialogStyle);
    w->resize(640, 300);
    dialog = Dialog{};
    dialog.window = w;
    dialog.table = new QTableWidget(0, 7);
    dialog.table->setHorizontalHeaderLabels({t.get("net_kind", "Вид"), t.get("net_host", "Адрес"),
                                             t.get("net_size", "Вселенная / пиксели"), t.get("net_mode", "Раскладка"),
                                             t.get("net_delay", "Задержка"), t.get("net_on_short", "Вкл."),
                                             t.get("net_state", "Состояние")});
    dialog.table->verticalHeader()->hide();
    dialog.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    dialog.table->setSelectionMode(QAbstractItemView::SingleSelection);
    dialog.table->horizontalHeader()->setStretchLastSection(true);
    dialog.table->setShowGrid(false);
    dialog.add = new QPushButton(t.get("net_add", "Добавить…"));
    dialog.edit = new QPushButton(t.get("net_change", "Изменить…"));
    dialog.remove = new QPushButton(t.get("net_remove", "Удалить"));
    dialog.identify = new QPushButton(t.get("net_identify", "Показать по очереди"));
    dialog.identify->setCheckable(true);
    dialog.identify->setToolTip(t.get("net_identify_tip", "Зажигает каждую полосу или каждый прибор по очереди на секунду"));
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
    QObject::connect(w, &QObject::destroyed, [] { net::identifyOutput(0); });
    auto* timer = new QTimer(w);
    QObject::connect(timer, &QTimer::timeout, w, refreshStates);
    timer->start(500);   // only while the dialog is open
    refill();
    for (int c = 0; c < 6; ++c) dialog.table->resizeColumnToContents(c);
    w->show();
}

}  // namespace lv
