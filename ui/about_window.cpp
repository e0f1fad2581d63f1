#include "ui/about_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <QWidget>

#include "app/extra_texts.h"
#include "ui/registry.h"
#include "ui/video_decoders.h"

namespace lv {

namespace {

QPointer<QMediaPlayer> movie;

class AboutWindow : public QWidget {
public:
    explicit AboutWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName("about");
        setWindowTitle(QString::fromStdString(extraText(ExtraText::aboutTitle)));
        setFixedSize(aboutWidth, aboutHeight);
        setFocusPolicy(Qt::StrongFocus);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
    }

protected:
    // Escape, character 27, closes the window; every other key does nothing.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape || event->text() == QString(QChar(27)))
            closeAboutWindow();
    }
    // A click anywhere on it closes it too (the video passes its clicks on:
    // see AboutClicks).
    void mousePressEvent(QMouseEvent*) override { closeAboutWindow(); }
    // Shown: it takes the keyboard at once, so Escape works without a click
    // first (again once the window system has mapped it).
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        takeFocus();
        QTimer::singleShot(0, this, [this] { takeFocus(); });
    }
    // Closed by the window system: the same as Escape.
    void closeEvent(QCloseEvent* event) override {
        if (lv::window(aboutWindowNumber) == this) closeAboutWindow();
        event->accept();
    }

private:
    void takeFocus() {
        raise();
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    }
};

// While the About window is open: a press on it (its video is a window of
// its own, whose clicks never reach the About widget) closes it, and so
// does Escape pressed in any of our windows (the window system may have
// left the focus with the main window).
class AboutClicks : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* about = window(aboutWindowNumber);
        if (!about) return false;
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType() &&
            about->frameGeometry().contains(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
            QTimer::singleShot(0, about, [] { closeAboutWindow(); });
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() != about) {
            closeAboutWindow();
            return true;
        }
        return false;
    }
};

void watchAboutClicks() {
    static AboutClicks* watch = nullptr;
    if (watch || !qApp) return;
    watch = new AboutClicks;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

// Loads the video into `screen` and starts it once it has loaded, unless
// the file or its decoders are missing (loading without the decoders would
// crash the media library).
//
// play() must wait for the load: asked while the media is still loading,
// the media library takes the request (the player reports PlayingState)
// but its pipeline, done with prerolling, stays paused: no frame ever
// comes and the window stays black. That is what happened on the first
// opening of a session, where loading takes longest, and on some later
// ones (about 1 in 3 on a loaded machine).
void startMovie(QWidget* about, QVideoWidget* screen) {
    const QFileInfo file(QString::fromUtf8(aboutVideoFile));
    if (!file.isFile() || !mpegDecodersPresent()) return;
    movie = new QMediaPlayer(about);
    movie->setVideoOutput(screen);
    QMediaPlayer* player = movie;
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia && player->playbackState() != QMediaPlayer::PlayingState)
            player->play();
    });
    movie->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace

void openAboutWindow() {
    closeAboutWindow();
    auto* about = new AboutWindow(window(0));
    registerWindow(aboutWindowNumber, about);

    watchAboutClicks();
    auto* screen = new QVideoWidget(about);
    screen->setGeometry(0, 0, aboutWidth, aboutHeight);
    screen->setFocusPolicy(Qt::NoFocus);
    registerGadget(aboutVideoGadget, screen);
    startMovie(about, screen);

    if (const QScreen* desktop = QGuiApplication::primaryScreen())
        about->move(desktop->availableGeometry().center() - QPoint(aboutWidth / 2, aboutHeight / 2));
    about->show();
    about->raise();
    about->activateWindow();
    about->setFocus();

    auto* replay = new QTimer(about);
    replay->setObjectName(QStringLiteral("timer%1").arg(aboutReplayTimer));
    QObject::connect(replay, &QTimer::timeout, about, &aboutReplayTick);
    replay->start(aboutReplayMs);
}

bool aboutWindowOpen() { return window(aboutWindowNumber) != nullptr; }

void closeAboutWindow() {
    QWidget* about = window(aboutWindowNumber);
    if (!about) return;
    if (movie) movie->stop();
    movie = nullptr;
    registerWindow(aboutWindowNumber, nullptr);
    registerGadget(aboutVideoGadget, nullptr);
    about->hide();
    about->deleteLater();   // may be inside its own key handler
}

bool aboutShouldReplay(bool windowOpen, bool movieLoaded, bool movieStopped) {
    return windowOpen && movieLoaded && movieStopped;
}

void aboutReplayTick() {
    const bool loaded = movie && movie->mediaStatus() != QMediaPlayer::NoMedia &&
                        movie->mediaStatus() != QMediaPlayer::InvalidMedia;
    const bool stopped = movie && movie->playbackState() == QMediaPlayer::StoppedState;
    if (aboutShouldReplay(aboutWindowOpen(), loaded, stopped)) movie->play();
}

QMediaPlayer* aboutMovie() { return movie; }

}  // namespace lv
