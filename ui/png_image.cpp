/*
 * Decodes PNG bytes with libpng into ARGB32 QImages, and reads a PNG's size from its first 24
 * header bytes without decoding it. The sized loadPngFile checks that header size first, then the
 * plain loadPngFile reads the whole file (at most 16 MB) and hands the bytes to decodePng.
 * decodePng reads them through a Source cursor over memory. Every decodePng call counts in
 * pngDecodeCount, including one that is refused at once.
 */
#include "ui/png_image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <cstring>

#include "app/safe_file.h"

namespace lv {

namespace {

// This is the largest side accepted. It also sizes decodeInto's array of row pointers on the
// stack, which holds 4096 pointers.
constexpr png_uint_32 maxSide = 4096;
constexpr std::size_t maxFileBytes = 16u << 20;

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

// This is libpng's read callback: it copies the next length bytes and advances pos. A request past
// the end calls png_error, which longjmps back to decodeInto's setjmp so the decode returns false.
// size - pos cannot wrap, because pos only grows after this check.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame between setjmp and the calls that can fail.
bool decodeInto(png_structp png, png_infop info, Source* src, QImage* image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // These sizes are checked before any pixel buffer exists, so a header that claims a huge
    // picture allocates nothing.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) return false;
    // Everything to 8-bit BGRA in memory order, which is ARGB32 on a
    // little-endian machine.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must be exactly 4 bytes per pixel; for example, width 100 must
    // give 400. Any other row size would overrun the QImage scan lines, so it is refused.
    if (png_get_rowbytes(png, info) != width * 4) return false;
    *image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image->isNull()) return false;
    png_bytep rows[maxSide];
    // libpng writes each decoded row straight into the image's own scan line, so no second copy is
    // made.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->scanLine(static_cast<int>(y));
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::atomic<long long> pngDecodeCount{0};

QSize pngHeaderSize(const unsigned char* data, std::size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The data needs the signature in bytes 0 to 7 and the first chunk type IHDR in bytes 12 to
    // 15; width and height follow big-endian at 16 and 20.
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return {};
    const auto big = [&](std::size_t at) {
        return (static_cast<uint32_t>(data[at]) << 24) | (static_cast<uint32_t>(data[at + 1]) << 16) |
               (static_cast<uint32_t>(data[at + 2]) << 8) | static_cast<uint32_t>(data[at + 3]);
    };
    const uint32_t w = big(16), h = big(20);
    // QSize holds int, so a side above 0x7fffffff is refused, as is a zero side.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return {};
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

QSize pngFileSize(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    unsigned char head[24];
    std::size_t got = 0;
    // Short reads are gathered until 24 bytes or end of file; fewer bytes make pngHeaderSize
    // return an invalid size.
    while (got < sizeof head) {
        const ssize_t n = read(fd, head + got, sizeof head - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    return pngHeaderSize(head, got);
}

QImage decodePng(const unsigned char* data, std::size_t size) {
    pngDecodeCount.fetch_add(1, std::memory_order_relaxed);
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    Source src{data, size, 0};
    QImage image;
    const bool ok = decodeInto(png, info, &src, &image);
    // Both structs are freed on success and after a longjmp out of decodeInto alike; on failure
    // any half-filled image is dropped.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok ? image : QImage();
}

long long pngDecodes() { return pngDecodeCount.load(); }

QImage loadPngFile(const std::string& path, QSize wanted, QSize largest) {
    const QSize size = pngFileSize(path);
    if (!size.isValid()) return {};
    // For example, wanted 58x55 and a header of 60x55 give a null image before the rest of the
    // file is read.
    if (wanted.isValid() && size != wanted) return {};
    if (largest.isValid() && (size.width() > largest.width() || size.height() > largest.height())) return {};
    return loadPngFile(path);
}

QImage loadPngFile(const std::string& path) {
    const FileRead file = readRegularFile(path, maxFileBytes);
    if (file.status != FileReadStatus::ok) return {};
    return decodePng(reinterpret_cast<const unsigned char*>(file.bytes.data()), file.bytes.size());
}

}  // namespace lv
