// Look-up of the embedded files by number.
#include "assets/embedded.h"
#include "assets/embedded_tables.h"

#include <algorithm>
#include <vector>

namespace lv {

namespace {

// Scans the table in order and returns the first entry whose number matches, so a later duplicate
// is never reached. A number not in the table gives the null, zero-size blob.
Blob find(const embedded::NumberedBlob* table, std::size_t size, int number)
{
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].number == number) return table[i].blob;
    return {nullptr, 0};
}

// Copies every number from the table into a new vector and sorts it ascending, keeping any
// duplicates.
std::vector<int> sortedNumbers(const embedded::NumberedBlob* table, std::size_t size)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < size; ++i) out.push_back(table[i].number);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

Blob imageBlob(int number)
{
    return find(embedded::imageTable, embedded::imageTableSize, number);
}

Blob iconBlob(int number)
{
    return find(embedded::iconTable, embedded::iconTableSize, number);
}

Blob splashBlob(int season)
{
    // Seasons 0..3 index the four-entry table directly. Any other value gives the empty blob
    // rather than reading outside the table.
    if (season < 0 || season > 3) return {nullptr, 0};
    return embedded::splashTable[season];
}

Blob fontBlob(int which)
{
    if (which < 1 || which > 2) return {nullptr, 0};
    // Font numbers start at 1, so font 2 is fontTable[1].
    return embedded::fontTable[which - 1];
}

std::span<const int> imageNumbers()
{
    // Built once, on the first call, into a static vector, so the returned span stays valid for
    // the rest of the process.
    static const std::vector<int> all = sortedNumbers(embedded::imageTable, embedded::imageTableSize);
    return all;
}

std::span<const int> iconNumbers()
{
    static const std::vector<int> all = sortedNumbers(embedded::iconTable, embedded::iconTableSize);
    return all;
}

}  // namespace lv
