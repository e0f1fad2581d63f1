// The About window on the offscreen platform: its shape, Escape, replacing,
// the replay rule of timer 200, and the shipped video playing (frames
// counted at the window's video sink) and played again after its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>
#include <functional>
#include <random>

#include "app/extra_texts.h"
#include "ui/about_window.h"
#include "ui/registry.h"
#include "ui/video_decoders.h"

// Under LeakSanitizer: Qt Multimedia's media back end, made once per process
// with the first video widget, keeps what GStreamer, GLib and PulseAudio
// allocate for it until the end, and with it the backing store of the video
// window it painted into (the stacks end in those libraries; a widget of
// ours left behind would still show, its stack ends in our code).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libpulse.so\n"
           "leak:libdbus-1.so\n"
           "leak:__vasprintf_internal\n";
}

// Opening the video twenty times also leaves allocations of plugins the
// media back end has unloaded by the end, whose stacks LeakSanitizer can no
// longer name: no leak check at exit for this test program (the address
// checks stay on).
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

const QString shippedVideo = QStringLiteral(LV_SOURCE_DIR "/Files/Video/About.mpg");

// Handles events until `done` or until `seconds` have passed (a generous
// bound, not a speed requirement); true when done.
bool waitFor(const std::function<bool()>& done, int seconds = 30) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

int aboutWindowsAlive() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == "about";
    return n;
}

void flushDeletes() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each case runs in an empty working directory of its own; `placeVideo`
// puts a file where the window looks for its video.
class About : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override {
        lv::closeAboutWindow();
        flushDeletes();
        QDir::setCurrent(previousDir_);
    }
    void placeVideo(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath("Files/Video"));
        QFile f(lv::aboutVideoFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray shipped() {
        QFile f(shippedVideo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTimer* replayTimer() const {
        return lv::window(lv::aboutWindowNumber)->findChild<QTimer*>("timer200");
    }
    QString previousDir_ = QDir::currentPath();
    QTemporaryDir dir_;
};

TEST(AboutReplayRule, PlaysAgainOnlyWhenOpenLoadedAndStopped) {
    for (int bits = 0; bits < 8; ++bits) {
        const bool open = bits & 1, loaded = bits & 2, stopped = bits & 4;
        EXPECT_EQ(lv::aboutShouldReplay(open, loaded, stopped), bits == 7) << bits;
    }
}

TEST_F(About, WithoutItsVideoTheWindowOpensEmpty) {
    lv::openAboutWindow();
    ASSERT_TRUE(lv::aboutWindowOpen());
    QWidget* w = lv::window(lv::aboutWindowNumber);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->size(), QSize(320, 240));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("О программе Lumivexor"));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QWidget* screen = lv::gadget(lv::aboutVideoGadget);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parentWidget(), w);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(lv::aboutMovie(), nullptr);
    ASSERT_NE(replayTimer(), nullptr);
    EXPECT_TRUE(replayTimer()->isActive());
    EXPECT_EQ(replayTimer()->interval(), 24000);
    lv::aboutReplayTick();   // no movie: nothing to do
    EXPECT_TRUE(lv::aboutWindowOpen());
}

TEST_F(About, EscapeClosesItAndNoOtherKeyDoes) {
    lv::openAboutWindow();
    QWidget* w = lv::window(lv::aboutWindowNumber);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_F1})
        QTest::keyClick(w, key);
    EXPECT_TRUE(lv::aboutWindowOpen());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(lv::aboutWindowOpen());
    EXPECT_EQ(lv::gadget(lv::aboutVideoGadget), nullptr);
    flushDeletes();
    EXPECT_EQ(aboutWindowsAlive(), 0);
    lv::aboutReplayTick();   // a late tick after closing does nothing
    lv::closeAboutWindow();  // closing twice does nothing
}

TEST_F(About, OpeningAgainReplacesTheOpenWindow) {
    lv::openAboutWindow();
    QWidget* first = lv::window(lv::aboutWindowNumber);
    lv::openAboutWindow();
    flushDeletes();
    EXPECT_EQ(aboutWindowsAlive(), 1);
    EXPECT_NE(lv::window(lv::aboutWindowNumber), nullptr);
    EXPECT_NE(lv::window(lv::aboutWindowNumber), first);
}

TEST_F(About, WithoutDecodersTheVideoIsNotLoaded) {
    // GStreamer reads the same variable: were the video loaded, the media
    // library would find no plugins at all (which crashes it).
    const bool wasSet = qEnvironmentVariableIsSet("GST_PLUGIN_SYSTEM_PATH_1_0");
    const QByteArray was = qgetenv("GST_PLUGIN_SYSTEM_PATH_1_0");
    QTemporaryDir noPlugins;
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", noPlugins.path().toUtf8());
    lv::forgetMpegDecoderCheck();
    placeVideo(shipped());
    lv::openAboutWindow();
    EXPECT_TRUE(lv::aboutWindowOpen());
    EXPECT_EQ(lv::aboutMovie(), nullptr);
    lv::aboutReplayTick();
    wasSet ? void(qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", was)) : void(qunsetenv("GST_PLUGIN_SYSTEM_PATH_1_0"));
    lv::forgetMpegDecoderCheck();
}

TEST_F(About, TheShippedVideoPlaysAndTimer200PlaysItAgainAfterItsEnd) {
    ASSERT_TRUE(lv::mpegDecodersPresent()) << "GStreamer plugins missing: run scripts/deps";
    const QByteArray video = shipped();
    ASSERT_FALSE(video.isEmpty()) << "missing " << shippedVideo.toStdString();
    placeVideo(video);
    lv::openAboutWindow();
    QMediaPlayer* movie = lv::aboutMovie();
    ASSERT_NE(movie, nullptr);
    auto* screen = qobject_cast<QVideoWidget*>(lv::gadget(lv::aboutVideoGadget));
    ASSERT_NE(screen, nullptr);
    // Counted on this thread (the sink may signal from the decoder's), and
    // only while `counter` lives.
    int frames = 0;
    QSize frameSize;
    QObject counter;
    QObject::connect(screen->videoSink(), &QVideoSink::videoFrameChanged, &counter, [&](const QVideoFrame& f) {
        ++frames;
        frameSize = f.size();
    });
    ASSERT_TRUE(waitFor([&] { return frames >= 25; })) << "frames: " << frames;
    EXPECT_EQ(frameSize, QSize(320, 240));
    EXPECT_EQ(movie->playbackState(), QMediaPlayer::PlayingState);
    // Ten to twenty seconds long.
    EXPECT_GE(movie->duration(), 10000);
    EXPECT_LE(movie->duration(), 20000);

    // While it plays the timer leaves it alone.
    lv::aboutReplayTick();
    EXPECT_EQ(movie->playbackState(), QMediaPlayer::PlayingState);

    // Skip to near the end and let it finish: it stays stopped ...
    movie->setPosition(movie->duration() - 1000);
    ASSERT_TRUE(waitFor([&] { return movie->playbackState() == QMediaPlayer::StoppedState; }));
    EXPECT_EQ(movie->mediaStatus(), QMediaPlayer::EndOfMedia);
    const int framesAtEnd = frames;
    QTest::qWait(300);
    EXPECT_EQ(movie->playbackState(), QMediaPlayer::StoppedState);
    // ... until timer 200 fires, which plays it again from the start.
    lv::aboutReplayTick();
    ASSERT_TRUE(waitFor([&] { return frames >= framesAtEnd + 25; })) << "frames: " << frames - framesAtEnd;
    EXPECT_EQ(movie->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_LT(movie->position(), movie->duration() / 2);
    EXPECT_TRUE(lv::aboutWindowOpen());
}

// Shown, Escape works at once, without a click first.
// A click on it closes it too, and so does Escape in the main window. Its
// title is the language's.
TEST_F(About, TakesTheKeyboardAndClosesOnEscapeOrAClick) {
    QWidget main;
    main.setGeometry(10, 10, 200, 100);
    lv::registerWindow(0, &main);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    lv::setExtraText(lv::ExtraText::aboutTitle, "About Lumivexor");
    lv::openAboutWindow();
    QWidget* w = lv::window(lv::aboutWindowNumber);
    EXPECT_EQ(w->windowTitle(), "About Lumivexor");
    // Escape wherever the keyboard is now (the About window takes it where
    // the window system lets it; otherwise it stayed with the main window).
    QTest::qWait(50);
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_FALSE(lv::aboutWindowOpen());

    lv::openAboutWindow();
    w = lv::window(lv::aboutWindowNumber);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(160, 120));
    ASSERT_TRUE(waitFor([] { return !lv::aboutWindowOpen(); }, 5));

    lv::openAboutWindow();
    QTest::keyClick(&main, Qt::Key_Escape);   // the focus stayed with the main window
    EXPECT_FALSE(lv::aboutWindowOpen());
    lv::useBuiltInExtraTexts();
    lv::registerWindow(0, nullptr);
}

// Opened again and again, the video plays every time (it once stayed black
// on the first opening of a session and on about 1 of 8 later ones: play()
// asked while the media was still loading was lost). The offscreen
// platform hardly ever shows it; about.cmake runs this case on an X server
// as well, where it showed 7 black openings of 20.
TEST_F(About, TheVideoPlaysOnEveryOpening) {
    ASSERT_TRUE(lv::mpegDecodersPresent()) << "GStreamer plugins missing: run scripts/deps";
    placeVideo(shipped());
    std::vector<int> counts;
    for (int opening = 0; opening < 20; ++opening) {
        lv::openAboutWindow();
        auto* screen = qobject_cast<QVideoWidget*>(lv::gadget(lv::aboutVideoGadget));
        ASSERT_NE(screen, nullptr);
        int frames = 0;
        QObject counter;
        QObject::connect(screen->videoSink(), &QVideoSink::videoFrameChanged, &counter,
                         [&](const QVideoFrame& f) { frames += f.isValid() ? 1 : 0; });
        waitFor([&] { return frames >= 5; }, 20);
        counts.push_back(frames);
        if (frames < 5 && lv::aboutMovie())
            std::fprintf(stderr, "opening %d: media status %d, playback state %d\n", opening + 1,
                         int(lv::aboutMovie()->mediaStatus()), int(lv::aboutMovie()->playbackState()));
        lv::closeAboutWindow();
        flushDeletes();
    }
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_GE(counts[i], 5) << "opening " << i + 1;
}

TEST_F(About, ACorruptVideoLeavesTheWindowOpenAndIsNotReplayed) {
    std::mt19937 random(27);
    QByteArray junk(300000, '\0');
    for (char& c : junk) c = char(random());
    // Random bytes, then the same behind a real header.
    for (const QByteArray& bytes : {junk, shipped().left(2048) + junk}) {
        placeVideo(bytes);
        lv::openAboutWindow();
        QMediaPlayer* movie = lv::aboutMovie();
        if (movie) {
            waitFor([&] {
                return movie->mediaStatus() == QMediaPlayer::InvalidMedia ||
                       movie->mediaStatus() == QMediaPlayer::EndOfMedia;
            });
            lv::aboutReplayTick();
            QTest::qWait(200);
        }
        EXPECT_TRUE(lv::aboutWindowOpen());
        QTest::keyClick(lv::window(lv::aboutWindowNumber), Qt::Key_Escape);
        EXPECT_FALSE(lv::aboutWindowOpen());
        flushDeletes();
    }
}

}  // namespace
