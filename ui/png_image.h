// PNG pictures as QImages, decoded with libpng: the built-in pictures from
// memory and the skin pictures from disk.
#pragma once

#include <QImage>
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

}  // namespace lv
