// "Network lights…" on the offscreen platform: the rows, add through the
// editor, identify lighting one run after another on a real socket, remove;
// every change in use at once and saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"
#include "network/network.h"
#include "tests/network/udp_receiver.h"
#include "ui/network_dialog.h"
#include "ui/popup_menu.h"
#include "ui/skin.h"

namespace lv {
namespace {

using namespace std::chrono_literals;
using net::test::UdpReceiver;

// Runs Qt events until done returns true or the limit passes. The limit is checked only after
// done, so a condition that already holds returns true at once. Each round processes events for at
// most 20 ms and then sleeps 5 ms.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The file is read in binary mode, so the CRLF line ends stay in place for the searches below.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the index-th child of type T found anywhere under w, in findChildren order, or nullptr
// when there are fewer children.
template <class T>
T* child(QWidget* w, int index = 0) {
    const auto all = w->findChildren<T*>();
    return index < all.size() ? all[index] : nullptr;
}

// Matches the text exactly, ellipsis included, and returns nullptr when nothing matches. Labels
// follow the loaded language, so callers must pass the current language's words.
QPushButton* button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The run lit alone in a 36-pixel DDP frame (two pixels a run), or -1.
int litRun(const std::vector<uint8_t>& packet) {
    int run = -1;
    for (int p = 0; p < 36; ++p) {
        // Pixel data begins after a 10-byte header, with three bytes per pixel. If only pixels 4
        // and 5 are lit, both give run 2 and 2 is returned; pixels 4 and 6 give runs 2 and 3, so
        // -1; an all-dark frame also gives -1.
        const uint8_t* c = packet.data() + 10 + 3 * p;
        if (c[0] || c[1] || c[2]) {
            if (run >= 0 && run != p / 2) return -1;
            run = p / 2;
        }
    }
    return run;
}

TEST(NetworkDialog, RowsAddIdentifyRemoveAndSave) {
    resetState();
    languageName.set("English");
    setAppFolder(LV_SOURCE_DIR);
    loadLanguageTexts("English.lng");   // the state column in English
    // mkdtemp fills in the X's in place, so the template must be a writable array and not a
    // literal.
    char tmpl[] = "/tmp/lv-netdialog-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    networkSettingsFile = dir + "/settings.ini";
    net::startNetworkOutputs();
    UdpReceiver strip;
    const std::string first = "ddp 127.0.0.1:" + std::to_string(strip.port()) + " pixels=36";
    networkOutputLines[0].set(first);
    // Setting the line alone is not enough; this call makes the running outputs and the settings
    // take it up.
    networkOutputsChanged();

    openNetworkDialog();
    QWidget* w = networkDialogWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Network lights");
    auto* table = child<QTableWidget>(w);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "DDP");
    EXPECT_EQ(table->item(0, 1)->text(), QString("127.0.0.1:%1").arg(strip.port()));
    EXPECT_EQ(table->item(0, 2)->text(), "36 px");
    // The state column is filled in later, so it is polled instead of read once.
    EXPECT_TRUE(pumpUntil([&] { return table->item(0, 6)->text() == "sending"; }));

    // Add: sACN to a node, universe 3, rgb from slot 10.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        child<QComboBox>(d, 0)->setCurrentIndex(1);   // kind: sACN
        child<QLineEdit>(d)->setText("127.0.0.1:5999");
        child<QComboBox>(d, 1)->setCurrentIndex(2);   // layout: rgb
        child<QSpinBox>(d, 0)->setValue(3);           // universe
        child<QSpinBox>(d, 1)->setValue(10);          // first slot
        d->grab().save(QString::fromStdString(std::string(LV_BINARY_DIR) + "/network_editor.png"));
        auto* ok = child<QDialogButtonBox>(d)->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok->isEnabled());
        ok->click();
    });
    // click() returns only once the editor has closed, so the checks below see the committed line.
    button(w, "Add…")->click();
    EXPECT_EQ(networkOutputLines[1].get(), "sacn 127.0.0.1:5999 universe=3 mode=rgb start=10");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), "sACN");
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "universe 3");
    EXPECT_EQ(table->item(1, 3)->text().toStdString(), "RGB from 10");
    EXPECT_NE(readAll(networkSettingsFile).find("\r\nOutput2 = sacn 127.0.0.1:5999 universe=3 mode=rgb start=10\r\n"),
              std::string::npos);

    // A new output: nothing is said before OK; sACN starts as 18 dimmers
    // (170 pixels once pixels are chosen); OK with no address says so in
    // words and keeps the editor open.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* error = d->findChild<QLabel*>("error");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isHidden()) << error->text().toStdString();
        auto* kind = child<QComboBox>(d, 0);
        kind->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand for the dialog
        // to react as it would to the user.
        emit kind->activated(1);   // as the user picks it
        EXPECT_EQ(child<QComboBox>(d, 1)->currentIndex(), 1) << "dimmers";
        EXPECT_EQ(child<QSpinBox>(d, 2)->value(), 170) << "pixels";
        EXPECT_TRUE(error->isHidden());
        kind->setCurrentIndex(2);   // Art-Net without an address
        emit kind->activated(2);
        child<QLineEdit>(d)->setText("");
        EXPECT_TRUE(error->isHidden()) << "nothing said while typing";
        child<QDialogButtonBox>(d)->button(QDialogButtonBox::Ok)->click();
        // A refused OK keeps the editor open; reject then closes it, which is why slot 2 is still
        // empty afterwards.
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(error->isHidden());
        EXPECT_EQ(error->text().toStdString(), "Enter the controller's address, for example 192.168.1.50");
        d->reject();
    });
    button(w, "Add…")->click();
    EXPECT_EQ(networkOutputLines[2].get(), "");

    // Columns as wide as what they hold, no scroll bar across.
    pumpUntil([&] { return table->item(1, 6)->text() != ""; }, 5s);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_LE(table->fontMetrics().horizontalAdvance(table->item(r, c)->text()), table->columnWidth(c))
                << r << ", " << c << ": " << table->item(r, c)->text().toStdString();
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

    // Identify: the strip's runs light one at a time, a second each.
    table->selectRow(0);
    // Identify acts on the selected row, which is row 0, the strip on the local receiver.
    auto* identify = button(w, "Identify");
    ASSERT_TRUE(identify->isEnabled());
    identify->click();
    std::set<int> runs;
    EXPECT_TRUE(pumpUntil([&] {
        // The set is rebuilt from every packet received so far on each poll, and runs 0, 1 and 2
        // must all have been seen lit alone.
        runs.clear();
        for (const auto& d : strip.all())
            if (int r = litRun(d.bytes); r >= 0) runs.insert(r);
        return runs.count(0) && runs.count(1) && runs.count(2);
    })) << runs.size();
    identify->click();

    // Remove.
    table->selectRow(1);
    // Removing row 1 empties slot 1 in the settings, and its Output2 line leaves the file.
    button(w, "Remove")->click();
    EXPECT_EQ(networkOutputLines[1].get(), "");
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(readAll(networkSettingsFile).find("Output2"), std::string::npos);

    w->grab().save(QString::fromStdString(std::string(LV_BINARY_DIR) + "/network_dialog.png"));

    // Another language: every word of the window follows, the states too.
    languageName.set("Русский");
    loadLanguageTexts("Русский.lng");
    // Header and state texts change through events, so both are polled.
    EXPECT_TRUE(pumpUntil([&] { return table->horizontalHeaderItem(0)->text() == "Вид"; }, 5s));
    EXPECT_TRUE(pumpUntil([&] { return table->item(0, 6)->text() == "отправка"; }, 5s))
        << table->item(0, 6)->text().toStdString();
    EXPECT_EQ(table->item(0, 2)->text().toStdString(), "36 пикс.");
    // Finding the button by its Russian text shows that button labels follow the language too.
    EXPECT_EQ(button(w, "Добавить…") != nullptr, true);
    w->close();
    std::filesystem::remove_all(dir);
}

// Under each skin the dialog and its editor take the skin's look, as the
// connection dialog does (light under Silver, dark under Graphite), in each
// language; the pictures go to BUILD/network_shots for a look.
TEST(NetworkDialog, FollowsTheSkinInEveryLanguage) {
    resetState();
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(LV_SOURCE_DIR));   // the shipped skins in Files/Cover
    setAppFolder(LV_SOURCE_DIR);
    char tmpl[] = "/tmp/lv-netdialog-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    networkSettingsFile = dir + "/settings.ini";
    net::startNetworkOutputs();
    // Five outputs of four kinds, one of them disabled, so every variety of row appears in each
    // picture.
    networkOutputLines[0].set("ddp 127.0.0.1:9 pixels=20 mirror delay=120");
    networkOutputLines[1].set("sacn universe=1");
    networkOutputLines[2].set("sacn 192.168.100.200 universe=1 mode=rgb start=10");
    networkOutputLines[3].set("artnet 10.0.0.255 universe=0 mode=pixels pixels=340 enabled=0");
    networkOutputLines[4].set("ola universe=1");
    networkOutputsChanged();
    const std::string shots = std::string(LV_BINARY_DIR) + "/network_shots";
    std::filesystem::create_directories(shots);
    useShippedSkins();
    const char* const languages[] = {"Русский", "English", "Українська", "Беларуская"};
    const char* const skins[] = {"graphite", "cobalt", "silver"};
    // cover is the index into skins, so 2 is silver, the only light skin checked below.
    for (int cover = 0; cover < 3; ++cover) {
        applySkin(cover, 300 + cover);
        for (const char* language : languages) {
            languageName.set(language);
            loadLanguageTexts(std::string(language) + ".lng");
            openNetworkDialog();
            QWidget* w = networkDialogWindow();
            ASSERT_NE(w, nullptr);
            auto* table = child<QTableWidget>(w);
            // The result is ignored; the extra processEvents lets the final texts paint before the
            // grab.
            pumpUntil([&] { return table->item(0, 6) && !table->item(0, 6)->text().isEmpty(); }, 5s);
            QApplication::processEvents();
            const std::string name = shots + "/" + skins[cover] + "-" + language;
            const QImage picture = w->grab().toImage();
            picture.save(QString::fromStdString(name + ".png"));
            // The window's own face, beside the buttons.
            const QColor face = picture.pixelColor(picture.width() / 2, picture.height() - 6);
            if (cover == 2)
                EXPECT_GT(face.lightness(), 140) << "silver gives a light dialog: " << name;
            else
                EXPECT_LT(face.lightness(), 110) << "a dark skin gives a dark dialog: " << name;
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << name;
            if (std::string(language) == "English") {
                // Captures by reference; the lambda runs inside the Edit editor's modal loop,
                // before this iteration ends, so name is still alive.
                QTimer::singleShot(0, [&] {
                    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    ASSERT_NE(d, nullptr);
                    QApplication::processEvents();
                    d->grab().save(QString::fromStdString(name + "-editor.png"));
                    d->reject();
                });
                table->selectRow(0);
                button(w, "Edit…")->click();
            }
            w->close();
            // Delivers deletions queued with deleteLater now, since no event loop returns to run
            // them before the next open.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Restores the working folder; a failed ASSERT above returns before this, leaving the folder
    // changed.
    QDir::setCurrent(here);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lv
