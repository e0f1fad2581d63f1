// Direct painting on X: the pixels go to the window with PutImage on Qt's
// own connection, one request per rectangle (split where the server's
// request size demands it), then one flush for all of them. No shared
// memory: the next frame would have to wait for the server to finish
// reading the last one.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/direct_paint.h"

namespace lv {

namespace {

struct Target {
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    uint8_t depth = 0;
    bool usable = false;
};

// Qt's connection, looked up once for each application object (the lookup
// compares names and costs more than a put). A guarded pointer: a later
// application made where an ended one lay is still a new one.
xcb_connection_t* connection() {
    static QPointer<QGuiApplication> app;
    static xcb_connection_t* c = nullptr;
    if (qGuiApp != app) {
        app = qGuiApp;
        c = nullptr;
        if (app && QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) c = x11->connection();
    }
    return c;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Whether the window takes RGB32 as it is in memory: 24 or 32 bits deep,
// 32 bits a pixel, least significant byte first, a true-colour visual with
// red, green and blue in bits 16, 8 and 0.
bool takesRgb32(xcb_connection_t* c, xcb_window_t window, uint8_t& depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    const auto attributesAsked = xcb_get_window_attributes(c, window);
    const auto geometryAsked = xcb_get_geometry(c, window);
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesAsked, nullptr),
                                                         &std::free);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr), &std::free);
    if (!attributes || !geometry) return false;
    depth = geometry->depth;
    if (depth != 24 && depth != 32) return false;

    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const int formatCount = xcb_setup_pixmap_formats_length(setup);
    const xcb_format_t* format = std::find_if(formats, formats + formatCount,
                                              [&](const xcb_format_t& f) { return f.depth == depth; });
    if (format == formats + formatCount || format->bits_per_pixel != 32) return false;

    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return d.data->depth == depth && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           v.data->red_mask == 0xff0000u && v.data->green_mask == 0xff00u &&
                           v.data->blue_mask == 0xffu;
    return false;
}

Target& target(xcb_connection_t* c, xcb_window_t window) {
    static Target t;
    if (t.window != window) {
        if (t.gc) xcb_free_gc(c, t.gc);
        t = Target{};
        t.window = window;
        t.usable = takesRgb32(c, window, t.depth);
        if (t.usable) {
            t.gc = xcb_generate_id(c);
            const uint32_t noExposures = 0;
            xcb_create_gc(c, t.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        }
    }
    return t;
}

bool put(QWindow* window, const QImage& picture, const QRect& from, const QPoint& to) {
    xcb_connection_t* c = connection();
    if (!c || xcb_connection_has_error(c)) return false;
    const QRect part = from & picture.rect();
    if (part.isEmpty()) return true;
    const Target& t = target(c, static_cast<xcb_window_t>(window->winId()));
    if (!t.usable) return false;

    // Rows go out as they lie in the picture when they are whole; a part of
    // a row is gathered first.
    const int width = part.width();
    const uint32_t rowBytes = 4u * static_cast<uint32_t>(width);
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4u - sizeof(xcb_put_image_request_t);
    const int rowsPerRequest = std::max(1, static_cast<int>(maxBytes / rowBytes));
    const bool whole = part.x() == 0 && width == picture.width() && picture.bytesPerLine() == static_cast<qsizetype>(rowBytes);
    static std::vector<uint32_t> gathered;   // kept from put to put: no allocation a frame
    for (int row = 0; row < part.height(); row += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, part.height() - row);
        const uint8_t* data;
        if (whole) {
            data = picture.constScanLine(part.y() + row);
        } else {
            gathered.resize(static_cast<size_t>(width) * rows);
            for (int r = 0; r < rows; ++r) {
                const auto* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(part.y() + row + r)) + part.x();
                std::copy(src, src + width, gathered.begin() + static_cast<std::ptrdiff_t>(r) * width);
            }
            data = reinterpret_cast<const uint8_t*>(gathered.data());
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, t.window, t.gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(to.x()), static_cast<int16_t>(to.y() + row), 0,
                      t.depth, rowBytes * static_cast<uint32_t>(rows), data);
    }
    return true;
}

void flush() {
    if (xcb_connection_t* c = connection()) xcb_flush(c);
}

}  // namespace

const DirectPaintBackend directPaintBackend{put, flush};

}  // namespace lv
