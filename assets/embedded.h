// The built-in pictures and fonts, embedded in the program.
//
// Every blob is the file's bytes exactly as stored under assets/: PNG
// pictures (colour type 6, RGBA; picture 88 is RGB without alpha), Windows
// icon files for the menu icons and TrueType fonts. The bytes live for the
// whole process and are never freed. Decoding is up to the caller.
#pragma once

#include <cstddef>
#include <span>

namespace lv {

struct Blob {
    const unsigned char* data;   // null when there is no such blob
    std::size_t size;
};

// PNG of built-in picture `number` (the catalogue's image numbers: 1..11,
// 13..15, 20..71, 76, 77, 79, 81..83, 86..92); empty for any other number.
Blob imageBlob(int number);
// .ico file of menu icon 73, 74, 75 (ten sizes, 16 to 256) or 78.
Blob iconBlob(int number);
// Splash picture of a season: 0 winter, 1 spring, 2 summer, 3 autumn.
Blob splashBlob(int season);
// TrueType font: 1 "SonyFont", 2 "Synthetique".
Blob fontBlob(int which);

// All numbers imageBlob and iconBlob know, ascending.
std::span<const int> imageNumbers();
std::span<const int> iconNumbers();

}  // namespace lv
