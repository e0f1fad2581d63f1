// The embedded pictures and fonts: every catalogue number present with its
// size and alpha, icons and fonts readable, the pictures fit for their use.
#include "assets/embedded.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

namespace {

using lv::Blob;

// One catalogue entry: a picture number and the width and height its embedded PNG must have.
struct Size {
    int number, width, height;
};

// The catalogue: picture number, width, height.
std::vector<Size> catalogue()
{
    // Pictures with sizes of their own are listed one by one; the loops below add the runs that
    // share a size. The list is not in number order, so the test against imageNumbers sorts it
    // first.
    std::vector<Size> c = {{81, 443, 420}, {1, 38, 38},   {9, 38, 38},   {2, 51, 50},
                           {10, 58, 55},   {11, 58, 55},  {13, 58, 52},  {14, 58, 52},
                           {15, 15, 15},   {76, 16, 16},  {77, 16, 16},  {79, 16, 16},
                           {82, 16, 16},   {83, 16, 16},  {86, 178, 60}, {87, 178, 60},
                           {88, 178, 60},  {89, 17, 67},  {90, 22, 24},  {91, 46, 48},
                           {92, 46, 48},   {110, 16, 16}, {111, 16, 16}, {112, 16, 16}};
    // Each loop's bounds are inclusive: 3..8 adds six 24 x 15 entries, and 52..58 adds seven 80 x
    // 15 entries.
    for (int n = 3; n <= 8; ++n) c.push_back({n, 24, 15});
    for (int n = 20; n <= 33; ++n) c.push_back({n, 24, 15});
    for (int n = 34; n <= 51; ++n) c.push_back({n, 15, 24});
    for (int n = 52; n <= 58; ++n) c.push_back({n, 80, 15});
    for (int n = 59; n <= 64; ++n) c.push_back({n, 15, 78});
    for (int n = 65; n <= 71; ++n) c.push_back({n, 80, 15});
    return c;
}

// Reads four bytes big-endian, as PNG and TrueType store numbers. The first byte is widened to
// uint32_t before the 24-bit shift so it does not land in the sign bit of an int. Bytes 00 00 01
// BB give 443.
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
// Little-endian readers for the .ico fields: bytes 01 00 give 1 through le16.
uint32_t le32(const unsigned char* p) { return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

// ok stays false unless the signature and the IHDR chunk type both match; only then do the other
// fields hold values.
struct PngHeader {
    bool ok = false;
    int width = 0, height = 0, depth = 0, colourType = 0;
};

// At least 33 bytes are needed: the 8-byte signature, then the IHDR chunk's 4-byte length, 4-byte
// type, 13 data bytes and 4-byte CRC. Width is at 16, height at 20, bit depth at 24 and colour
// type at 25. The CRC and chunk length are not checked. Null or short input gives ok == false.
PngHeader pngHeader(const unsigned char* p, std::size_t size)
{
    static const unsigned char signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    PngHeader h;
    if (!p || size < 33 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return h;
    h = {true, int(be32(p + 16)), int(be32(p + 20)), p[24], p[25]};
    return h;
}

// Decoded pixels, four bytes each, row after row.
struct Rgba {
    int width = 0, height = 0;
    std::vector<unsigned char> px;
    // at has no bounds check, so callers assert the width before indexing. Pixel (2, 1) of a
    // 443-wide picture is at byte (443 + 2) * 4 = 1780.
    const unsigned char* at(int x, int y) const { return &px[(size_t(y) * width + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

// Decodes through libpng's simplified API, always to 8-bit RGBA, so a picture stored without alpha
// comes back with alpha 255. Any failure returns an empty Rgba of width 0, which callers catch by
// asserting the width.
Rgba decode(const unsigned char* data, std::size_t size)
{
    png_image image;
    // The simplified API needs a zeroed png_image with its version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (!png_image_begin_read_from_memory(&image, data, size)) return out;
    image.format = PNG_FORMAT_RGBA;
    // The format must be set before PNG_IMAGE_SIZE, which sizes the buffer for that format.
    out.px.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, matching the arithmetic in at. A failed finish
    // returns {} so no partly filled buffer escapes.
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) return {};
    out.width = int(image.width);
    out.height = int(image.height);
    return out;
}

Rgba decode(Blob b) { return decode(b.data, b.size); }

// A missing or unreadable file yields an empty vector, not an error; callers check for emptiness
// or a zero width.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Zero-pads to three digits, so 9 becomes "009", as the file names under assets/images are formed.
std::string number3(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

// ---- pictures ----

TEST(Catalogue, EveryPictureHasItsSizeAndAlpha)
{
    // The header alone is not enough; each picture is also fully decoded, and the decoded width
    // shows whether that worked.
    for (const Size& s : catalogue()) {
        SCOPED_TRACE("image " + std::to_string(s.number));
        const Blob b = lv::imageBlob(s.number);
        const PngHeader h = pngHeader(b.data, b.size);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.width, s.width);
        EXPECT_EQ(h.height, s.height);
        EXPECT_EQ(h.depth, 8);
        // Picture 88 alone has colour type 2 (RGB without alpha); every other one is 6 (RGBA).
        EXPECT_EQ(h.colourType, s.number == 88 ? 2 : 6);   // 88 alone has no alpha
        const Rgba img = decode(b);
        EXPECT_EQ(img.width, s.width) << "does not decode";
    }
}

TEST(Catalogue, NumbersOutsideTheCatalogueAreEmpty)
{
    // The sorted catalogue must equal imageNumbers exactly, so imageNumbers must be ascending with
    // nothing missing or extra.
    std::vector<int> expected;
    for (const Size& s : catalogue()) expected.push_back(s.number);
    std::sort(expected.begin(), expected.end());
    const auto numbers = lv::imageNumbers();
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), expected);
    // Numbers in the catalogue's gaps and beyond its ends give a null blob of size 0. Among them
    // are 73..75 and 78, the icon numbers, so pictures and icons are looked up apart.
    for (int n : {-1, 0, 12, 16, 17, 18, 19, 72, 73, 74, 75, 78, 80, 84, 85, 93, 220, 1737}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(lv::imageBlob(n).data, nullptr);
        EXPECT_EQ(lv::imageBlob(n).size, 0u);
    }
    // iconBlob answers only for icon numbers; picture numbers and 0 give null.
    for (int n : {0, 1, 72, 76, 79, 81}) EXPECT_EQ(lv::iconBlob(n).data, nullptr) << n;
    // Splash indices run 0..3 and fonts 1..2, so one step past either end must give null.
    for (int s : {-1, 4}) EXPECT_EQ(lv::splashBlob(s).data, nullptr) << s;
    for (int f : {0, 3}) EXPECT_EQ(lv::fontBlob(f).data, nullptr) << f;
}

TEST(Catalogue, EmbeddedBytesAreTheFilesUnderAssets)
{
    const std::string dir = std::string(LV_SOURCE_DIR) + "/assets/";
    // An ASSERT inside the lambda returns only from the lambda, so one mismatch does not stop the
    // remaining comparisons. The empty check comes first, so a missing file is not compared
    // against a blob.
    auto same = [](Blob b, const std::string& path) {
        SCOPED_TRACE(path);
        const std::vector<unsigned char> file = readFile(path);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(b.size, file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), b.data));
    };
    for (int n : lv::imageNumbers()) same(lv::imageBlob(n), dir + "images/" + number3(n) + ".png");
    for (int n : lv::iconNumbers()) same(lv::iconBlob(n), dir + "images/" + number3(n) + ".ico");
    const char* seasons[4] = {"winter", "spring", "summer", "autumn"};
    // Index 0 is winter through 3 autumn; splashBlob's index is taken to follow this order.
    for (int s = 0; s < 4; ++s) same(lv::splashBlob(s), dir + "splash/" + seasons[s] + ".png");
    same(lv::fontBlob(1), dir + "fonts/SonyFont.ttf");
    same(lv::fontBlob(2), dir + "fonts/Synthetique.ttf");
}

TEST(Pictures, PanelIsOpaqueAndOverlaysLeaveThePanelVisible)
{
    // The panel is the window's face: no hole anywhere.
    const Rgba panel = decode(lv::imageBlob(81));
    // The width is asserted before the scan so at never indexes an empty buffer.
    ASSERT_EQ(panel.width, 443);
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            ASSERT_EQ(panel.alpha(x, y), 255) << x << "," << y;
    // Pictures laid over the panel must show it at their corners (a faint
    // shadow may reach them).
    for (const Size& s : catalogue()) {
        // Skipped: the panel itself and the bar strips 86..88, which have their own test.
        if (s.number == 81 || (s.number >= 86 && s.number <= 88)) continue;
        SCOPED_TRACE("image " + std::to_string(s.number));
        const Rgba img = decode(lv::imageBlob(s.number));
        ASSERT_EQ(img.width, s.width);
        // All four corners must be nearly transparent (alpha at most 16).
        for (auto [x, y] : {std::pair{0, 0}, {s.width - 1, 0}, {0, s.height - 1},
                            {s.width - 1, s.height - 1}})
            EXPECT_LE(img.alpha(x, y), 16) << x << "," << y;
        int visible = 0;
        // Counts pixels with alpha above 128; at least one is required, so a fully transparent
        // picture fails.
        for (int i = 0; i < s.width * s.height; ++i) visible += img.px[size_t(i) * 4 + 3] > 128;
        EXPECT_GT(visible, 0) << "nothing drawn";
    }
}

// The display's glass is black wherever the level display (gadget 13,
// 180 x 64 at (131, 42)) and the notice strip (190 x 18 at (126, 105)) leave
// it, so no band of another shade shows beside the bars: on the built-in
// panel and on every shipped skin.
TEST(Pictures, DisplayGlassIsBlackAroundTheBarsOnEveryPanel)
{
    // The built-in panel first, then the two skins decoded from disk. A missing skin file decodes
    // to width 0 and fails the width assert below.
    std::vector<std::pair<std::string, Rgba>> panels = {{"built-in", decode(lv::imageBlob(81))}};
    for (const char* n : {"1", "2"}) {
        const std::vector<unsigned char> bytes =
            readFile(std::string(LV_SOURCE_DIR) + "/Files/Cover/Panel" + n + ".png");
        panels.push_back({std::string("skin ") + n, decode(bytes.data(), bytes.size())});
    }
    // Inside the glass (126..315 x 41..122, its rounded corners left out):
    // the bands left and right of the bars and the row above them.
    const struct { int x0, x1, y0, y1; } bands[] = {{127, 130, 43, 104}, {311, 314, 43, 104}, {131, 310, 41, 41}};
    for (const auto& [name, panel] : panels) {
        SCOPED_TRACE(name);
        ASSERT_EQ(panel.width, 443);
        // A pixel counts as grey when R + G + B exceeds 12: (5, 4, 4) sums to 13 and counts, (4,
        // 4, 4) sums to 12 and passes. Alpha is not looked at.
        int grey = 0;
        for (const auto& b : bands)
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x) {
                    const unsigned char* p = panel.at(x, y);
                    grey += p[0] + p[1] + p[2] > 12;
                }
        EXPECT_EQ(grey, 0) << "pixels lighter than black beside the bars";
    }
}

// Index 0..5 of the channel colour nearest to a pixel.
int nearestChannel(const unsigned char* p)
{
    // The index order of these six colours is the order used in colourOfBar below.
    static const int colours[6][3] = {{255, 0, 0}, {255, 102, 51}, {255, 255, 0},
                                      {0, 255, 0}, {0, 0, 255},    {255, 0, 255}};
    // Scales the pixel so its brightest component becomes 255, which compares hue rather than
    // brightness. The floor of 1 avoids dividing by zero on black. Example: (128, 0, 0) scales to
    // (255, 0, 0), giving index 0.
    const int top = std::max({p[0], p[1], p[2], (unsigned char)1});
    int best = 0;
    // A distance of -1 means none has been taken yet. The strict < keeps the earlier index on a
    // tie.
    long bestDistance = -1;
    for (int c = 0; c < 6; ++c) {
        long d = 0;
        for (int i = 0; i < 3; ++i) {
            const long v = p[i] * 255 / top - colours[c][i];
            d += v * v;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

TEST(Pictures, DisplayBarsShowTheChannelColoursInEachOrder)
{
    // colourOfBar holds the expected nearest-channel index for each of the 18 bars, left to right.
    struct Case {
        int number;
        int colourOfBar[18];
    };
    // Picture 86 cycles through the six colours, 87 shows each colour three bars in a row, and 88
    // is 87 reversed.
    const Case cases[] = {
        {86, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
        {87, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}},
        {88, {5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("image " + std::to_string(c.number));
        const Rgba img = decode(lv::imageBlob(c.number));
        ASSERT_EQ(img.width, 178);
        // Bars are sampled on a 10-pixel pitch at column 10k + 4; bar 17 is at column 174, inside
        // the width of 178.
        for (int k = 0; k < 18; ++k) {
            // Every row of a bar is lit (the display cuts bars at any row)
            // and opaque; the two columns between bars stay dark.
            for (int y = 0; y < 60; ++y) {
                const unsigned char* p = img.at(10 * k + 4, y);
                ASSERT_EQ(p[3], 255) << "bar " << k << " row " << y;
                ASSERT_GT(std::max({p[0], p[1], p[2]}), 40) << "bar " << k << " row " << y;
                // Rows with y % 3 == 2 (2, 5, 8, ...) must still be lit and opaque but are not
                // checked for colour.
                if (y % 3 != 2) {
                    EXPECT_EQ(nearestChannel(p), c.colourOfBar[k]) << "bar " << k << " row " << y;
                }
            }
            // Bar 17 has no gap after it. A gap pixel passes when it is either fully transparent
            // or pure black.
            if (k < 17) {
                const unsigned char* gap = img.at(10 * k + 8, 30);
                EXPECT_EQ(gap[3] == 0 || (gap[0] | gap[1] | gap[2]) == 0, true) << "gap after bar " << k;
            }
        }
    }
}

// ---- icons ----

struct IcoEntry {
    int width, height;
};

// The sizes in an .ico file, each entry checked for a PNG or a 32-bit DIB.
std::vector<IcoEntry> icoEntries(Blob b)
{
    // Checks the icon directory header: reserved word 0, type 1 and an entry count. Any bad entry
    // returns an empty vector, so the caller's size comparison fails.
    std::vector<IcoEntry> out;
    if (!b.data || b.size < 6 || le16(b.data) != 0 || le16(b.data + 2) != 1) return out;
    const int count = le16(b.data + 4);
    // The count entries of 16 bytes each, after the 6-byte header, must fit in the blob.
    if (b.size < 6 + 16 * size_t(count)) return out;
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = b.data + 6 + 16 * i;
        // In an .ico directory entry, a width or height byte of 0 stands for 256.
        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        const uint32_t bytes = le32(e + 8), offset = le32(e + 12);
        // Checks offset against size first, then bytes against size - offset, so offset + bytes is
        // never computed and cannot overflow.
        if (offset > b.size || bytes > b.size - offset) return {};
        const unsigned char* d = b.data + offset;
        const PngHeader png = pngHeader(d, bytes);
        if (png.ok) {
            // An entry stored as PNG must have the size that its directory entry states.
            if (png.width != w || png.height != h) return {};
        } else {
            // Otherwise the entry must be a 40-byte BITMAPINFOHEADER DIB. It holds w * h * 4
            // colour bytes, followed by a 1-bit mask whose rows are padded to 32 bits. For 16 x 16
            // that is 40 + 1024 + 64 = 1128 bytes at least. The header height is 2 * h, for the
            // colour and mask halves, and the bit count at offset 14 must be 32.
            const size_t maskBytes = size_t((w + 31) / 32) * 4 * h;
            if (bytes < 40 + size_t(w) * h * 4 + maskBytes || le32(d) != 40 || int(le32(d + 4)) != w
                || int(le32(d + 8)) != 2 * h || le16(d + 14) != 32)
                return {};
        }
        out.push_back({w, h});
    }
    return out;
}

TEST(Icons, MenuIconsParseWithTheirSizes)
{
    struct Case {
        int number;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {73, {16}},
        {74, {16}},
        {75, {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}},
        {78, {32}},
    };
    const auto numbers = lv::iconNumbers();
    // The icon numbers must be exactly 73, 74, 75 and 78, in this order. Each case's sizes are
    // compared in directory order.
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int>{73, 74, 75, 78}));
    for (const Case& c : cases) {
        SCOPED_TRACE("icon " + std::to_string(c.number));
        const std::vector<IcoEntry> entries = icoEntries(lv::iconBlob(c.number));
        ASSERT_EQ(entries.size(), c.sizes.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].width, c.sizes[i]);
            EXPECT_EQ(entries[i].height, c.sizes[i]);
        }
    }
}

// ---- splash ----

TEST(Splash, FourSeasonsWithSoftTransparentEdges)
{
    // Keeps each splash's bytes so the last loop can check all four differ.
    std::vector<std::vector<unsigned char>> seen;
    for (int season = 0; season < 4; ++season) {
        SCOPED_TRACE("season " + std::to_string(season));
        const Blob b = lv::splashBlob(season);
        const PngHeader h = pngHeader(b.data, b.size);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.width, 376);
        EXPECT_EQ(h.height, 317);
        EXPECT_EQ(h.colourType, 6);
        const Rgba img = decode(b);
        ASSERT_EQ(img.width, 376);
        // Corners transparent and the centre opaque: (188, 158) is the middle of 376 x 317.
        EXPECT_EQ(img.alpha(0, 0), 0);
        EXPECT_EQ(img.alpha(375, 316), 0);
        EXPECT_EQ(img.alpha(188, 158), 255);
        // Soft: along a line from the edge to the middle alpha passes
        // through partial values instead of jumping from 0 to 255.
        int partial = 0;
        // Counts pixels with partial alpha along the left half of the middle row. At least 4 are
        // needed.
        for (int x = 0; x < 188; ++x) partial += img.alpha(x, 158) > 0 && img.alpha(x, 158) < 255;
        EXPECT_GE(partial, 4);
        seen.emplace_back(b.data, b.data + b.size);
    }
    // Every pair of splash pictures must differ in their bytes.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " and " << j;
}

// ---- fonts ----

struct Font {
    // Reads TrueType tables from offsets stored in the file. The test first checks that the blob
    // is non-null and over 1000 bytes, and that the name and cmap tables exist.
    Blob b;
    // Offset of a table, 0 when absent.
    uint32_t table(const char* tag) const
    {
        // numTables sits at offset 4. Table records are 16 bytes from offset 12: tag, checksum,
        // offset and length, so the offset is at +8.
        const int count = be16(b.data + 4);
        for (int i = 0; i < count; ++i) {
            const unsigned char* r = b.data + 12 + 16 * i;
            if (std::memcmp(r, tag, 4) == 0) return be32(r + 8);
        }
        return 0;
    }
    // A Windows (platform 3, Unicode BMP) name, Latin letters only.
    std::string name(int id) const
    {
        // The name table holds a count at 2 and the string storage offset at 4. Its records are 12
        // bytes from 6: platform, encoding, language, name id, length and offset. The language is
        // ignored, so the first (3, 1) record with the id wins.
        const unsigned char* t = b.data + table("name");
        const int count = be16(t + 2);
        const unsigned char* strings = t + be16(t + 4);
        for (int i = 0; i < count; ++i) {
            const unsigned char* r = t + 6 + 12 * i;
            if (be16(r) != 3 || be16(r + 2) != 1 || be16(r + 6) != id) continue;
            std::string s;
            // Each UTF-16BE unit is cast to char, so only names made of ASCII letters compare
            // correctly.
            for (int k = 0; k < be16(r + 8); k += 2) s += char(be16(strings + be16(r + 10) + k));
            return s;
        }
        return {};
    }
    // Glyph index of a character through the (3, 1) format 4 map; 0 = none.
    int glyph(uint16_t ch) const
    {
        // The cmap header has numTables at 2. Its 8-byte records start at 4: platform, encoding
        // and subtable offset.
        const unsigned char* cmap = b.data + table("cmap");
        for (int i = 0; i < be16(cmap + 2); ++i) {
            const unsigned char* r = cmap + 4 + 8 * i;
            const unsigned char* sub = cmap + be32(r + 4);
            if (be16(r) != 3 || be16(r + 2) != 1 || be16(sub) != 4) continue;
            // Format 4 stores segCountX2 at 6. After it come the end codes from 14, a 2-byte pad,
            // then the start codes, idDelta and idRangeOffset arrays of segs entries each.
            const int segs = be16(sub + 6) / 2;
            const unsigned char *ends = sub + 14, *starts = ends + 2 * segs + 2;
            const unsigned char *deltas = starts + 2 * segs, *ranges = deltas + 2 * segs;
            for (int s = 0; s < segs; ++s) {
                if (ch > be16(ends + 2 * s) || ch < be16(starts + 2 * s)) continue;
                const int range = be16(ranges + 2 * s);
                // An idRangeOffset of 0 means glyph = ch + idDelta, modulo 65536 through the
                // uint16_t cast.
                if (range == 0) return uint16_t(ch + be16(deltas + 2 * s));
                // Otherwise idRangeOffset is a byte offset from its own slot into the glyph array,
                // stepped by 2 * (ch - start). A glyph of 0 there stays 0 rather than taking the
                // delta.
                const unsigned char* g = ranges + 2 * s + range + 2 * (ch - be16(starts + 2 * s));
                const int id = be16(g);
                return id ? uint16_t(id + be16(deltas + 2 * s)) : 0;
            }
        }
        return 0;
    }
};

TEST(Fonts, TrueTypeWithTheFamilyNamesAndCyrillic)
{
    const struct {
        int which;
        const char* family;
    } cases[] = {{1, "SonyFont"}, {2, "Synthetique"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const Font f{lv::fontBlob(c.which)};
        ASSERT_NE(f.b.data, nullptr);
        ASSERT_GT(f.b.size, 1000u);
        // An sfnt version of 0x00010000 marks TrueType outlines, which also need a glyf table.
        EXPECT_EQ(be32(f.b.data), 0x00010000u) << "not TrueType outlines";
        EXPECT_NE(f.table("glyf"), 0u);
        ASSERT_NE(f.table("name"), 0u);
        ASSERT_NE(f.table("cmap"), 0u);
        // Name ids 1, 4 and 16 are the family, full and typographic family names; id 2 is the
        // subfamily.
        EXPECT_EQ(f.name(1), c.family);
        EXPECT_EQ(f.name(4), c.family);
        EXPECT_EQ(f.name(16), c.family);
        EXPECT_EQ(f.name(2), "Regular");
        // The interface texts are Russian: А..я and Ё must be there.
        for (uint16_t ch : {u'A', u'0', u'А', u'Ж', u'я', u'Ё', u'ё'}) EXPECT_NE(f.glyph(ch), 0) << ch;
    }
}

// ---- skins shipped beside the program ----

// Label rectangles of the panel (x, y, width, height), only the text rows.
const int labelRects[][4] = {
    {30, 12, 70, 13},   {347, 12, 70, 13},  {24, 79, 80, 13},   {346, 79, 70, 13},
    {188, 129, 70, 13}, {113, 128, 70, 13}, {263, 129, 70, 13}, {12, 301, 120, 13},
    {12, 316, 120, 13}, {12, 331, 120, 13}, {12, 346, 120, 13}, {0, 361, 115, 13},
    {357, 217, 86, 13}, {357, 232, 86, 13}, {357, 247, 86, 13}, {357, 262, 86, 13},
    {357, 277, 86, 13}, {311, 301, 132, 13}, {311, 316, 132, 13}, {311, 331, 132, 13},
    {311, 346, 132, 13}, {311, 361, 132, 13}, {12, 376, 120, 13}, {12, 391, 120, 13},
    {311, 376, 120, 13}, {311, 391, 120, 13}};

// Rec. 601 weights: 8-bit inputs give 0..255.
double luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// Smallest difference in luminance between a label colour and the mean of
// the panel in any label rectangle.
double labelContrast(const Rgba& panel, const int colour[3])
{
    // A panel that is not 443 wide, including one that failed to decode, gives 0 and so fails any
    // contrast bound.
    if (panel.width != 443) return 0;
    const double text = luminance(colour[0], colour[1], colour[2]);
    double least = 255;
    for (const auto& r : labelRects) {
        double sum = 0;
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x) {
                const unsigned char* p = panel.at(x, y);
                sum += luminance(p[0], p[1], p[2]);
            }
        // Keeps the smallest distance between the text and each rectangle's mean luminance. White
        // text (255) over a mean of 100 gives 155.
        least = std::min(least, std::abs(text - sum / (r[2] * r[3])));
    }
    return least;
}

TEST(Pictures, BuiltInPanelCarriesWhiteLabels)
{
    const int white[3] = {255, 255, 255};   // the default label colour
    // For white labels, every label rectangle's mean luminance must be below 165.
    EXPECT_GT(labelContrast(decode(lv::imageBlob(81)), white), 90);
}

TEST(Skins, PanelsPointersAndLabelColours)
{
    const std::string files = std::string(LV_SOURCE_DIR) + "/Files/";
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("skin " + std::to_string(n));
        const std::vector<unsigned char> panel = readFile(files + "Cover/Panel" + std::to_string(n) + ".png");
        const Rgba p = decode(panel.data(), panel.size());
        ASSERT_EQ(p.width, 443);
        ASSERT_EQ(p.height, 420);
        // Skin panels are opaque at their corners. The pointer is 15 x 15, clear at its corner and
        // nearly opaque at its centre (7, 7).
        EXPECT_EQ(p.alpha(0, 0), 255);
        EXPECT_EQ(p.alpha(442, 419), 255);
        const std::vector<unsigned char> pointer = readFile(files + "Pointers/Pointer" + std::to_string(n) + ".png");
        const Rgba d = decode(pointer.data(), pointer.size());
        ASSERT_EQ(d.width, 15);
        ASSERT_EQ(d.height, 15);
        EXPECT_EQ(d.alpha(0, 0), 0);
        EXPECT_GT(d.alpha(7, 7), 200);
    }
    // One "skincolor_" line per skin, read at fixed places: three digits each.
    const std::vector<unsigned char> text = readFile(std::string(LV_SOURCE_DIR) + "/assets/skins.txt");
    std::istringstream in(std::string(text.begin(), text.end()));
    // "skincolor_N=RRR,GGG,BBB", three digits each.
    auto digits = [](const std::string& s, size_t from, size_t count) {
        // Returns false when the range runs past the end, so a short line fails instead of being
        // read out of bounds.
        if (from + count > s.size()) return false;
        for (size_t i = from; i < from + count; ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        return true;
    };
    std::vector<int> skins;
    for (std::string l; std::getline(in, l);) {
        // rfind at position 0 is a starts-with test; other lines are ignored.
        if (l.rfind("skincolor_", 0) != 0) continue;
        const size_t eq = l.find('=');
        // "skincolor_" is 10 characters, so eq > 10 requires at least one digit of skin number,
        // and all of them must be digits.
        ASSERT_TRUE(eq != std::string::npos && eq > 10 && digits(l, 10, eq - 10)) << l;
        // "=RRR,GGG,BBB" is 12 characters: for "skincolor_1=255,255,255", eq is 11 and the length
        // is 23.
        ASSERT_TRUE(l.size() == eq + 12 && digits(l, eq + 1, 3) && l[eq + 4] == ',' && digits(l, eq + 5, 3) &&
                    l[eq + 8] == ',' && digits(l, eq + 9, 3))
            << l;
        const int n = std::stoi(l.substr(10, eq - 10));
        const int colour[3] = {std::stoi(l.substr(eq + 1, 3)), std::stoi(l.substr(eq + 5, 3)),
                               std::stoi(l.substr(eq + 9, 3))};
        // Three digits allow up to 999, so each component is checked against 255.
        for (int v : colour) EXPECT_LE(v, 255) << l;
        // The labels must stand out from the panel where they are drawn.
        const std::vector<unsigned char> file = readFile(files + "Cover/Panel" + std::to_string(n) + ".png");
        EXPECT_GT(labelContrast(decode(file.data(), file.size()), colour), 90) << l;
        skins.push_back(n);
    }
    // The skin lines must name skins 1 and 2, in that order.
    EXPECT_EQ(skins, (std::vector<int>{1, 2}));
}

}  // namespace
