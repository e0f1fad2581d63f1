#include "ui/about_window.h"

#include <QCloseEvent>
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

#include "ui/registry.h"
#include "ui/video_decoders.h"

namespace lv {

namespace {

QPointer<QMediaPlayer> movie;

class AboutWindow : public QWidget {
public:
    explicit AboutWindow(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName("about");
        setWindowTitle(QString::fromUtf8(aboutTitle));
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
    // Closed by the window system: the same as Escape.
    void closeEvent(QCloseEvent* event) override {
        if (lv::window(aboutWindowNumber) == this) closeAboutWindow();
        event->accept();
    }
};

// Loads and starts the video in `screen` unless the file or its decoders
// are missing (loading without the decoders would crash the media library).
void startMovie(QWidget* about, QVideoWidget* screen) {
    const QFileInfo file(QString::fromUtf8(aboutVideoFile));
    if (!file.isFile() || !mpegDecodersPresent()) return;
    movie = new QMediaPlayer(about);
    movie->setVideoOutput(screen);
    movie->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    movie->play();
}

}  // namespace

void openAboutWindow() {
    closeAboutWindow();
    auto* about = new AboutWindow(window(0));
    registerWindow(aboutWindowNumber, about);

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
