// Tables of the embedded files, made at build time (see CMakeLists.txt).
// Only embedded.cpp and the generated sources include this.
#pragma once

#include "assets/embedded.h"

#include <cstddef>

namespace lv::embedded {

struct NumberedBlob {
    int number;
    Blob blob;
};

extern const NumberedBlob imageTable[];
extern const std::size_t imageTableSize;
extern const NumberedBlob iconTable[];
extern const std::size_t iconTableSize;
extern const Blob splashTable[4];
extern const Blob fontTable[2];

}  // namespace lv::embedded
