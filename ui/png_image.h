// PNG pictures as QImages, decoded with libpng: the built-in pictures from
// memory and the skin pictures from disk.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <string>

namespace lv {

// Decodes a PNG of any colour type and depth into Format_ARGB32 (colours
// not premultiplied; a picture without alpha comes out opaque). A null
// image for bytes that are no PNG, or a picture beyond 4096 x 4096.
QImage decodePng(const unsigned char* data, std::size_t size);

// Reads and decodes a PNG file (only a regular file, at most 16 MB); a null
// image when it is missing or unreadable.
QImage loadPngFile(const std::string& path);

// The picture's size from the PNG header alone (the signature and the IHDR
// chunk, the first 24 bytes), without decoding; invalid for anything else.
QSize pngHeaderSize(const unsigned char* data, std::size_t size);
QSize pngFileSize(const std::string& path);

// loadPngFile, but only for a picture whose header says it is `wanted`
// (when valid) and no larger than `largest` (when valid): a picture of
// another size is refused before it is decoded, so a huge file never holds
// up the main thread (and its 24 ms serial frames).
QImage loadPngFile(const std::string& path, QSize wanted, QSize largest);

// How many pictures have been decoded so far (tests).
long long pngDecodes();

}  // namespace lv
