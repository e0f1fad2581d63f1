// PNG decoding and the registry of numbered pictures.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cstring>

#include "assets/embedded.h"
#include "ui/png_image.h"
#include "ui/registry.h"

namespace lv {
namespace {

// Hand-made PNGs: RGBA 2x1 (opaque red, half-transparent blue), grey 1x1
// (200), palette 2x1 with a transparent first entry (green, then (10,20,30)),
// 16-bit RGB 1x1 (0x1234, 0x8000, 0xFFFF).
const unsigned char rgbaPng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,2,0,0,0,1,8,6,0,0,0,244,34,127,138,0,0,0,14,73,68,65,84,120,156,99,248,207,192,0,66,13,0,15,122,3,126,119,233,127,151,0,0,0,0,73,69,78,68,174,66,96,130};
const unsigned char grayPng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,1,0,0,0,1,8,0,0,0,0,58,126,155,85,0,0,0,10,73,68,65,84,120,156,99,56,1,0,0,202,0,201,153,202,93,126,0,0,0,0,73,69,78,68,174,66,96,130};
const unsigned char palettePng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,2,0,0,0,1,8,3,0,0,0,195,252,143,184,0,0,0,6,80,76,84,69,0,255,0,10,20,30,182,53,17,163,0,0,0,1,116,82,78,83,0,64,230,216,102,0,0,0,11,73,68,65,84,120,156,99,96,96,4,0,0,4,0,2,191,122,63,74,0,0,0,0,73,69,78,68,174,66,96,130};
const unsigned char rgb16Png[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,1,0,0,0,1,16,2,0,0,0,192,231,143,157,0,0,0,15,73,68,65,84,120,156,99,16,50,105,96,248,255,31,0,6,116,2,197,101,42,88,227,0,0,0,0,73,69,78,68,174,66,96,130};

// Each case's pixel list gives the expected width, since every picture is one row tall, and the
// ARGB value per column; the 16-bit case expects each channel cut to its high byte, so 0x1234
// becomes 0x12 and 0x8000 becomes 0x80.
TEST(PngDecode, EveryColourTypeBecomesArgb) {
    struct Case {
        const char* what;
        const unsigned char* data;
        size_t size;
        std::vector<QRgb> pixels;
    };
    const Case cases[] = {
        {"rgba", rgbaPng, sizeof rgbaPng, {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128)}},
        {"grey", grayPng, sizeof grayPng, {qRgba(200, 200, 200, 255)}},
        {"palette", palettePng, sizeof palettePng, {qRgba(0, 255, 0, 0), qRgba(10, 20, 30, 255)}},
        {"16 bit", rgb16Png, sizeof rgb16Png, {qRgba(0x12, 0x80, 0xFF, 255)}},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case name, so a wrong pixel shows which colour type broke.
        SCOPED_TRACE(c.what);
        const QImage img = decodePng(c.data, c.size);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.format(), QImage::Format_ARGB32);
        // ASSERT rather than EXPECT: with a width mismatch the pixel loop would index c.pixels
        // past its end.
        ASSERT_EQ(img.width(), static_cast<int>(c.pixels.size()));
        for (int x = 0; x < img.width(); ++x) EXPECT_EQ(img.pixel(x, 0), c.pixels[x]) << x;
    }
}

TEST(PngDecode, BrokenBytesGiveNoPicture) {
    // Cutting 20 bytes from the end makes the decoder face a stream that stops early.
    std::vector<unsigned char> truncated(rgbaPng, rgbaPng + sizeof rgbaPng - 20);
    std::vector<unsigned char> corrupt(rgbaPng, rgbaPng + sizeof rgbaPng);
    corrupt[40] ^= 0xFF;   // inside the compressed data
    const unsigned char text[] = "not a picture at all";
    EXPECT_TRUE(decodePng(truncated.data(), truncated.size()).isNull());
    EXPECT_TRUE(decodePng(corrupt.data(), corrupt.size()).isNull());
    // sizeof includes the trailing NUL, so the decoder gets the text plus one zero byte.
    EXPECT_TRUE(decodePng(text, sizeof text).isNull());
    // A null pointer with zero length must give a null image, not a crash.
    EXPECT_TRUE(decodePng(nullptr, 0).isNull());
    EXPECT_TRUE(loadPngFile("/no/such/file.png").isNull());
    // /dev/zero opens fine but holds only zero bytes, so the file loader must refuse content, not
    // just a missing path.
    EXPECT_TRUE(loadPngFile("/dev/zero").isNull());
}

TEST(Registry, BuiltInPicturesUnderTheirNumbers) {
    // Every number imageNumbers() reports must resolve to a picture, whatever it is.
    for (int n : imageNumbers()) EXPECT_FALSE(image(n).isNull()) << n;
    EXPECT_EQ(image(81).size(), QSize(443, 420));
    EXPECT_EQ(image(80), image(81)) << "the current panel starts as the built-in one";
    EXPECT_EQ(image(15).size(), QSize(15, 15));
    EXPECT_EQ(image(75).isNull(), false) << "menu icons too";
    // An unknown number gives a null image; after setImage the same number returns the stored
    // picture.
    EXPECT_TRUE(image(12345).isNull());
    setImage(12345, QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(image(12345).size(), QSize(2, 2));
}

TEST(Registry, FontsRegisteredFromMemory) {
    // QFontInfo reports the family Qt actually resolved, so these fail if the embedded fonts were
    // never registered and Qt fell back to another one.
    EXPECT_EQ(QFontInfo(uiFont(1)).family(), "SonyFont");
    EXPECT_EQ(QFontInfo(uiFont(2)).family(), "Synthetique");
    // The pixel size is read from the QFont itself, so this checks the requested size, not the
    // rendered one.
    EXPECT_EQ(uiFont(1).pixelSize(), 13);
    EXPECT_EQ(uiFont(2).pixelSize(), 17);
}

}  // namespace
}  // namespace lv
