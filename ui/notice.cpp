#include "ui/notice.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "ui/direct_paint.h"
#include "ui/registry.h"

namespace lv {

NoticeParams noticeParams;

namespace {

constexpr int noLastFrame = INT32_MIN;

// What the running ticker works with: its own copy of the record and the
// text already drawn.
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

// The ticker's state, main thread only. One timer serves the first wait
// and then every step, so the window wakes once per frame and for nothing
// else.
struct Ticker {
    QImage area{noticeAreaWidth, noticeAreaHeight, QImage::Format_RGB32};
    QPointer<QTimer> timer;
    bool running = false;    // started and not stopped
    bool stepping = false;   // the first wait is over
    bool textShown = false;  // the last frame drawn had some of the text in it
    NoticeJob job;
    QImage background;       // the area under the strip when stepping began
    QImage frame;
    bool onScreen = false;   // the screen shows the last frame, put there straight
    int lastX = 0;           // where the text was in the last frame
    int x = 0;
    Ticker() { area.fill(0xff000000u); }
};

Ticker& ticker() {
    static Ticker* t = new Ticker;   // never destroyed: it outlives the application object
    return *t;
}

// Copies between the area and a strip whose top-left lies at (x, y) in it;
// what lies outside the area reads as black and is not written.
void copyStrip(const QImage& from, int fromX, int fromY, QImage& to, int toX, int toY, int w, int h) {
    // Clip the columns once: both pictures' edges bound the run.
    const int skip = std::max({0, -fromX, -toX});
    const int end = std::min({w, from.width() - fromX, to.width() - toX});
    if (end <= skip) return;
    for (int row = 0; row < h; ++row) {
        const int sy = fromY + row, dy = toY + row;
        if (sy < 0 || sy >= from.height() || dy < 0 || dy >= to.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(sy)) + fromX;
        auto* dst = reinterpret_cast<QRgb*>(to.scanLine(dy)) + toX;
        std::copy(src + skip, src + end, dst + skip);
    }
}

// The area as it is when the first wait ends (the caller has repainted it
// meanwhile) is the background for the whole run.
void beginStepping(Ticker& t) {
    t.stepping = true;
    const NoticeJob& job = t.job;
    t.background = QImage();
    t.frame = QImage();
    t.onScreen = false;   // the area was repainted meanwhile: the first frame goes out whole
    t.lastX = noLastFrame;
    if (job.width > 0 && job.textHeight > 0) {
        t.background = QImage(job.width, job.textHeight, QImage::Format_RGB32);
        t.frame = QImage(job.width, job.textHeight, QImage::Format_RGB32);
        t.background.fill(0xff000000u);
        copyStrip(t.area, job.x, job.y, t.background, 0, 0, job.width, job.textHeight);
    }
    t.x = firstNoticeX(job.width);
    t.textShown = false;   // the area is the background now
    t.timer->start(job.stepInterval);
}

// One step: the frame goes into the area and only the strip it covers is
// repainted. A frame without any of the text (an empty text, the gap
// between two passes) after one like it is the background again: nothing
// is drawn or repainted for it. While paused nothing is drawn, but the text
// moves on.
void step() {
    Ticker& t = ticker();
    if (!t.running) return;
    if (!t.stepping) beginStepping(t);
    const NoticeJob& job = t.job;
    if (noticeParams.pause.load() == 0) {
        const DirectPaintBatch batch;
        const bool inView = !job.text.isNull() && t.x < job.width && t.x + job.text.width() > 0;
        if (!t.frame.isNull() && (inView || t.textShown)) {
            // Only the columns the text covers now or covered in the last
            // frame differ from the last frame; the rest is background.
            const auto columns = [&](int at) { return QRect(at, 0, job.text.width(), job.textHeight) & t.frame.rect(); };
            const QRect changed = t.lastX == noLastFrame ? t.frame.rect() : columns(t.x) | columns(t.lastX);
            composeNoticeFrame(t.frame, t.background, job.text, t.x, changed.left(), changed.right() + 1);
            copyStrip(t.frame, changed.left(), 0, t.area, job.x + changed.left(), job.y, changed.width(),
                      job.textHeight);
            QWidget* area = gadget(noticeArea);
            const QRect put = t.onScreen ? changed : t.frame.rect();
            const bool direct = area && !put.isEmpty() && paintDirect(area, t.frame, QPoint(job.x, job.y), put);
            if (!direct && area) area->update(job.x, job.y, job.width, job.textHeight);
            t.onScreen = direct;
            t.lastX = t.x;
            t.textShown = inView;
        }
        if (!t.frame.isNull() && noticeFrameShown) noticeFrameShown();   // the same batch: one write
        const int before = t.x;
        for (int i = 0; i < job.stepPixels; ++i) t.x = nextNoticeX(t.x, job.width, job.textWidth);
        // Last: the listener may start another ticker.
        if (t.x > before && noticePassEnded) noticePassEnded();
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
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.drawImage(event->rect(), ticker().area, event->rect());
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
    composeNoticeFrame(frame, background, text, x, 0, frame.width());
}

void composeNoticeFrame(QImage& frame, const QImage& background, const QImage& text, int x, int from, int to) {
    const int w = frame.width(), h = std::min(frame.height(), background.height());
    from = std::max(from, 0);
    to = std::min({to, w, background.width()});
    if (from >= to) return;
    for (int row = 0; row < h; ++row) {
        const auto* back = reinterpret_cast<const QRgb*>(background.constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(frame.scanLine(row));
        std::copy(back + from, back + to, out + from);
        if (row < text.height()) {
            const auto* src = reinterpret_cast<const QRgb*>(text.constScanLine(row));
            const int first = std::max(0, from - x), end = std::min(text.width(), to - x);
            for (int col = first; col < end; ++col) {
                const QRgb s = src[col];
                const int keep = 255 - qAlpha(s);
                if (keep == 255) continue;
                const QRgb d = out[x + col];
                out[x + col] = qRgb(qRed(s) + (qRed(d) * keep + 127) / 255, qGreen(s) + (qGreen(d) * keep + 127) / 255,
                                    qBlue(s) + (qBlue(d) * keep + 127) / 255);
            }
        }
        if (w < 50) continue;
        // Only the 25 columns at each end fade; the middle is left alone.
        for (int col = from; col < std::min(to, 25); ++col)
            out[col] = blendNoticeColour(back[col], out[col], noticeFadeStrength(col, w));
        for (int col = std::max(from, w - 24); col < to; ++col)
            out[col] = blendNoticeColour(back[col], out[col], noticeFadeStrength(col, w));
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
void (*noticePassEnded)() = nullptr;

void startNotice() {
    stopNotice();
    Ticker& t = ticker();
    if (!QCoreApplication::instance()) return;   // no event loop: nothing can step
    if (!t.timer) {
        t.timer = new QTimer(qApp);
        t.timer->setTimerType(Qt::PreciseTimer);   // the pace is the timer's: no slack
        QObject::connect(t.timer, &QTimer::timeout, t.timer, step);
    }
    const QFontMetrics metrics(noticeParams.font);
    NoticeJob& job = t.job;
    job.text = renderNoticeText(noticeParams.text, noticeParams.font, noticeParams.colour);
    job.textWidth = metrics.horizontalAdvance(noticeParams.text);
    job.textHeight = metrics.height();
    job.x = noticeParams.x;
    job.y = noticeParams.y;
    job.width = noticeParams.width;
    job.initialDelay = noticeParams.initialDelay;
    job.stepInterval = std::max(1, noticeParams.stepInterval);
    job.stepPixels = std::max(1, noticeParams.stepPixels);
    t.running = true;
    t.stepping = false;
    t.timer->start(static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(job.initialDelay, 500), INT32_MAX)));
}

void stopNotice() {
    Ticker& t = ticker();
    t.running = false;
    t.stepping = false;
    if (t.timer) t.timer->stop();
}

bool noticeRunning() { return ticker().running; }

void createNoticeGadgets(QWidget* parent) {
    auto* area = new NoticeAreaWidget(parent);
    registerGadget(noticeArea, area);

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
    if (erase) ticker().area.fill(0xff000000u);
    ticker().onScreen = false;
    if (QWidget* area = gadget(noticeArea)) area->update();
}

QImage noticeAreaPixels() {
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

bool (*noticeAfterName)() = nullptr;

void endNameDisplay() {
    nameTimerObject()->stop();
    setNameTextVisible(false);
    if (noticeAfterName && noticeAfterName()) return;
    stopNotice();
    repaintNoticeArea(true);
    startNotice();
}

bool nameShown() { return nameTimerObject()->isActive(); }

}  // namespace lv
