#include "ui/notice.h"

#include <sys/eventfd.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/state.h"
#include "app/wake.h"
#include "ui/registry.h"

namespace lv {

NoticeParams noticeParams;

namespace {

// What one ticker thread works with: its own copy of the record and the text
// already drawn (fonts stay on the main thread).
struct NoticeJob {
    QImage text;
    int textWidth = 0;
    int textHeight = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    uint32_t initialDelay = 0;
    int stepInterval = 20;
    int stepPixels = 1;
};

// Shared by the main thread and the ticker. Made once and never destroyed:
// a ticker may still be running while the process ends.
struct Ticker {
    std::mutex lock;                       // guards area
    QImage area{noticeAreaWidth, noticeAreaHeight, QImage::Format_RGB32};
    std::atomic<int> stop{0};              // 1 = the running thread is to end
    std::thread thread;                    // main thread only
    int repaintFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);   // a frame is ready
    bool postRoutine = false;
    Ticker() { area.fill(0xff000000u); }
};

Ticker& ticker() {
    static Ticker* t = new Ticker;
    return *t;
}

// Sleeps ms unless a stop is asked first; false when it was asked.
bool restUnlessStopped(std::atomic<int>& stop, int ms) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(ms);
    while (stop.load() == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0) return true;
        sleepWhileEquals(stop, 0, static_cast<int>(left));
    }
    return false;
}

// Copies between the area and a strip whose top-left lies at (x, y) in it;
// what lies outside the area reads as black and is not written.
void copyStrip(const QImage& from, int fromX, int fromY, QImage& to, int toX, int toY, int w, int h) {
    for (int row = 0; row < h; ++row) {
        const int sy = fromY + row, dy = toY + row;
        if (sy < 0 || sy >= from.height() || dy < 0 || dy >= to.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(to.scanLine(dy));
        for (int col = 0; col < w; ++col) {
            const int sx = fromX + col, dx = toX + col;
            if (sx >= 0 && sx < from.width() && dx >= 0 && dx < to.width()) dst[dx] = src[sx];
        }
    }
}

void noticeThread(NoticeJob job) {
    nameThisThread("NoticeThread");
    Ticker& t = ticker();
    if (!restUnlessStopped(t.stop, static_cast<int>(std::max<uint32_t>(job.initialDelay, 500)))) return;

    // The area as it is now (the caller has repainted it meanwhile) is the
    // background for this thread's whole life.
    QImage background, frame;
    if (job.width > 0 && job.textHeight > 0) {
        background = QImage(job.width, job.textHeight, QImage::Format_RGB32);
        frame = QImage(job.width, job.textHeight, QImage::Format_RGB32);
        background.fill(0xff000000u);
        std::lock_guard<std::mutex> g(t.lock);
        copyStrip(t.area, job.x, job.y, background, 0, 0, job.width, job.textHeight);
    }

    int x = firstNoticeX(job.width);
    for (;;) {
        if (noticeParams.pause.load() == 0) {
            if (!frame.isNull()) {
                composeNoticeFrame(frame, background, job.text, x);
                {
                    std::lock_guard<std::mutex> g(t.lock);
                    if (t.stop.load()) break;
                    copyStrip(frame, 0, 0, t.area, job.x, job.y, job.width, job.textHeight);
                }
                eventfd_write(t.repaintFd, 1);
            }
            for (int i = 0; i < job.stepPixels; ++i) x = nextNoticeX(x, job.width, job.textWidth);
        }
        if (!restUnlessStopped(t.stop, job.stepInterval)) break;
    }
}

// Container 99: shows the area's pixels.
class NoticeAreaWidget : public QWidget {
public:
    explicit NoticeAreaWidget(QWidget* parent) : QWidget(parent) {
        setGeometry(126, 105, noticeAreaWidth, noticeAreaHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        std::lock_guard<std::mutex> g(ticker().lock);
        p.drawImage(0, 0, ticker().area);
    }
};

QPointer<QTimer>& nameTimerObject() {
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, endNameDisplay);
    }
    return timer;
}

void setNameTextVisible(bool visible) {
    if (QWidget* text = gadget(nameText)) text->setVisible(visible);
}

}  // namespace

int noticeFadeStrength(int column, int width) {
    if (width < 50) return 100;
    if (column < 25) return 4 * column;
    if (column >= width - 24) return 100 - 4 * (column - (width - 24));
    return 100;
}

QRgb blendNoticeColour(QRgb background, QRgb frame, int strength) {
    if (strength >= 100 || (background & 0xffffff) == (frame & 0xffffff)) return frame | 0xff000000u;
    auto mix = [strength](int b, int f) { return std::min(255, b * (100 - strength) / 100 + f * strength / 100); };
    return qRgb(mix(qRed(background), qRed(frame)), mix(qGreen(background), qGreen(frame)),
                mix(qBlue(background), qBlue(frame)));
}

void composeNoticeFrame(QImage& frame, const QImage& background, const QImage& text, int x) {
    const int w = frame.width(), h = std::min(frame.height(), background.height());
    for (int row = 0; row < h; ++row) {
        const auto* back = reinterpret_cast<const QRgb*>(background.constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(frame.scanLine(row));
        std::copy(back, back + w, out);
        if (row < text.height()) {
            const auto* src = reinterpret_cast<const QRgb*>(text.constScanLine(row));
            for (int col = std::max(0, -x); col < text.width() && x + col < w; ++col) {
                const QRgb s = src[col];
                const int keep = 255 - qAlpha(s);
                if (keep == 255) continue;
                const QRgb d = out[x + col];
                out[x + col] = qRgb(qRed(s) + (qRed(d) * keep + 127) / 255, qGreen(s) + (qGreen(d) * keep + 127) / 255,
                                    qBlue(s) + (qBlue(d) * keep + 127) / 255);
            }
        }
        if (w < 50) continue;
        for (int col = 0; col < w; ++col) {
            const int strength = noticeFadeStrength(col, w);
            if (strength < 100) out[col] = blendNoticeColour(back[col], out[col], strength);
            if (col == 25) col = w - 25;   // the middle is left alone
        }
    }
}

QImage renderNoticeText(const QString& text, const QFont& font, QRgb colour) {
    if (text.isEmpty()) return QImage();
    const QFontMetrics metrics(font);
    const int width = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
    QImage strip(width, metrics.height(), QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull()) return strip;
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setFont(font);
    p.setPen(QColor(colour));
    p.drawText(0, metrics.ascent(), text);
    return strip;
}

void (*noticeFrameShown)() = nullptr;

void startNotice() {
    stopNotice();
    Ticker& t = ticker();
    if (!t.postRoutine) {
        qAddPostRoutine(stopNotice);   // no ticker outlives the application object
        t.postRoutine = true;
    }
    const QFontMetrics metrics(noticeParams.font);
    NoticeJob job;
    job.text = renderNoticeText(noticeParams.text, noticeParams.font, noticeParams.colour);
    job.textWidth = metrics.horizontalAdvance(noticeParams.text);
    job.textHeight = metrics.height();
    job.x = noticeParams.x;
    job.y = noticeParams.y;
    job.width = noticeParams.width;
    job.initialDelay = noticeParams.initialDelay;
    job.stepInterval = std::max(1, noticeParams.stepInterval);
    job.stepPixels = std::max(1, noticeParams.stepPixels);
    t.stop.store(0);
    try {
        t.thread = std::thread(noticeThread, std::move(job));
    } catch (const std::system_error&) {
        // No ticker this time; the area keeps what it shows.
    }
}

void stopNotice() {
    Ticker& t = ticker();
    if (!t.thread.joinable()) return;
    t.stop.store(1);
    wakeSleepers(t.stop);
    t.thread.join();
}

bool noticeRunning() { return ticker().thread.joinable(); }

void createNoticeGadgets(QWidget* parent) {
    auto* area = new NoticeAreaWidget(parent);
    registerGadget(noticeArea, area);
    // A ready frame wakes the main thread once, however many have come.
    if (ticker().repaintFd >= 0) {
        auto* ready = new QSocketNotifier(ticker().repaintFd, QSocketNotifier::Read, area);
        QObject::connect(ready, &QSocketNotifier::activated, area, [area] {
            eventfd_t frames;
            eventfd_read(ticker().repaintFd, &frames);
            area->update();
            if (noticeFrameShown) noticeFrameShown();
        });
    }

    auto* text = new QLabel(area);
    text->setGeometry(0, 0, 195, noticeAreaHeight);   // 5 pixels wider than the area: clipped
    text->setTextFormat(Qt::PlainText);   // names like "Цветовой режим <" as they are
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setFont(uiFont(2));
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, QColor(nameTextColour));
    colours.setColor(QPalette::Window, Qt::black);
    text->setPalette(colours);
    text->setAutoFillBackground(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->hide();
    registerGadget(nameText, text);

    noticeParams.font = uiFont(2);
}

void repaintNoticeArea(bool erase) {
    if (erase) {
        std::lock_guard<std::mutex> g(ticker().lock);
        ticker().area.fill(0xff000000u);
    }
    if (QWidget* area = gadget(noticeArea)) area->update();
}

QImage noticeAreaPixels() {
    std::lock_guard<std::mutex> g(ticker().lock);
    return ticker().area.copy();
}

void replaceNotice(const QString& text, QRgb colour) {
    setNameTextVisible(false);
    stopNotice();
    repaintNoticeArea(true);
    noticeParams.text = text;
    noticeParams.colour = colour;
    startNotice();
}

void replaceNoticeUtf8(const std::string& text, uint32_t rgb) {
    replaceNotice(QString::fromStdString(text), rgb | 0xff000000u);
}

void showNameUtf8(const std::string& text, uint32_t rgb, int delayMs) {
    showName(QString::fromStdString(text), rgb | 0xff000000u, delayMs);
}

void showName(const QString& text, QRgb colour, int delayMs) {
    stopNotice();
    noticeParams.text = text;
    noticeParams.colour = colour;
    repaintNoticeArea(false);
    if (auto* label = qobject_cast<QLabel*>(gadget(nameText))) label->setText(text);
    setNameTextVisible(true);
    nameTimerObject()->start(delayMs);
}

void endNameDisplay() {
    nameTimerObject()->stop();
    setNameTextVisible(false);
    stopNotice();
    repaintNoticeArea(true);
    startNotice();
}

bool nameShown() { return nameTimerObject()->isActive(); }

}  // namespace lv
