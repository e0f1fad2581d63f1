/*
 * Turns a display mode number into operations on 18 channel entries: which groups of entries are
 * mirrored, which gain entry each slot uses, how the running-display modes redraw the entries as
 * bars or spots, and the order the levels are published in. reversedGroups is the shared table:
 * gainIndex, applyGains and the plain levels modes of layoutChannels all read it. Each running
 * display takes the highest level of a range, clears the range and draws positions scaled from
 * that level. publishedOrder only reorders entries.
 */
#include "analysis/modes.h"

#include <algorithm>

namespace lv {

namespace {

// Inclusive ranges within 0..17: the whole row, two halves of 9, thirds of 6, and pairs of thirds.
constexpr ChannelGroup whole[] = {{0, 17}};
constexpr ChannelGroup halves[] = {{0, 8}, {9, 17}};
constexpr ChannelGroup thirds[] = {{0, 5}, {6, 11}, {12, 17}};
constexpr ChannelGroup thirds01[] = {{0, 5}, {6, 11}};
constexpr ChannelGroup thirds02[] = {{0, 5}, {12, 17}};
constexpr ChannelGroup thirds12[] = {{6, 11}, {12, 17}};

// A view of count groups starting at index from; the callers keep from + count inside the table.
std::span<const ChannelGroup> part(const ChannelGroup* all, int from, int count) {
    return std::span<const ChannelGroup>(all + from, static_cast<size_t>(count));
}

// Highest level in entries a..b, kept within 0..254 so that every bar or
// spot position stays inside its group.
int32_t highest(const ChannelLevels& out, int a, int b) {
    const int32_t m = *std::max_element(out.begin() + a, out.begin() + b + 1);
    return std::clamp<int32_t>(m, 0, 254);
}

void fill(ChannelLevels& out, int a, int b, int32_t v) {
    for (int i = a; i <= b; ++i) out[i] = v;
}

// Modes 8..11: two halves.
void halvesDisplay(int mode, ChannelLevels& out, DisplayLevels d) {
    // Both maxima are read before the clear, because fill overwrites the levels they come from.
    const int32_t l = highest(out, 0, 8);
    const int32_t r = highest(out, 9, 17);
    fill(out, 0, 17, 0);
    if (mode == 8 || mode == 10) {   // from the middle outward
        // Steps of 28: level 254 gives 254 / 28 = 9, so pl = 0 and the left bar reaches the outer
        // end; a level under 28 gives pl = 9, which draws nothing on that side.
        const int pl = 9 - l / 28;   // 0..9
        const int pr = 8 + r / 28;   // 8..17
        if (pl < 9) out[pl] = d.tail;
        if (pr > 8) out[pr] = d.tail;
        if (mode == 8) {
            if (pl < 8) fill(out, pl + 1, 8, d.full);
            if (pr > 9) fill(out, 9, pr - 1, d.full);
        } else {
            if (pl < 8) out[pl + 1] = d.full;
            if (pl < 7) out[pl + 2] = d.tail;
            if (pr > 9) out[pr - 1] = d.full;
            if (pr > 10) out[pr - 2] = d.tail;
        }
        return;
    }
    // From the ends inward in steps of 25: 254 / 25 = 10 gives pl = 9, the middle edge, and a
    // level under 25 gives -1, which draws nothing; pr mirrors this, with 18 meaning none.
    const int pl = l / 25 - 1;       // -1..9, from the ends inward
    const int pr = 18 - r / 25;      // 8..18
    if (pl >= 0 && pl < 9) out[pl] = d.tail;
    if (pr > 8 && pr < 18) out[pr] = d.tail;
    if (mode == 9) {
        if (pl > 0) fill(out, 0, pl - 1, d.full);
        if (pr < 17) fill(out, pr + 1, 17, d.full);
    } else {
        if (pl > 0) out[pl - 1] = d.full;
        if (pl > 1) out[pl - 2] = d.tail;
        if (pr < 17) out[pr + 1] = d.full;
        if (pr < 16) out[pr + 2] = d.tail;
    }
}

// Modes 12..15: one bar or spot over all 18 channels.
void wholeDisplay(int mode, ChannelLevels& out, DisplayLevels d) {
    const int32_t m = highest(out, 0, 17);
    fill(out, 0, 17, 0);
    if (mode == 12 || mode == 14) {
        // Steps of 13: level 254 gives 18, one past the last entry, so mode 12 fills 0..17 with no
        // tail; a level under 13 gives -1 and leaves everything dark.
        const int p = m / 13 - 1;    // -1..18
        if (p >= 0 && p < 18) out[p] = d.tail;
        if (p > 0) {
            if (mode == 12) {
                fill(out, 0, p - 1, d.full);
            } else {
                out[p - 1] = d.full;
                if (p > 1) out[p - 2] = d.tail;
            }
        }
        return;
    }
    // The same measured from entry 17 downward: level 254 gives -1, which fills 0..17, and a level
    // under 13 gives 18, which draws nothing.
    const int p = 18 - m / 13;       // -1..18
    if (p >= 0 && p < 18) out[p] = d.tail;
    if (p < 17) {
        if (mode == 13) {
            fill(out, p + 1, 17, d.full);
        } else {
            out[p + 1] = d.full;
            if (p < 16) out[p + 2] = d.tail;
        }
    }
}

// Modes 24..27: spots or bars in the outer thirds, the middle third keeps
// its levels.
void outerThirdsDisplay(int mode, ChannelLevels& out, DisplayLevels d) {
    // Steps of 42 give -1..5, 5 being a full third. Only 0..5 and 12..17 are cleared, so the
    // middle third passes through unchanged.
    const int pl = highest(out, 0, 5) / 42 - 1;     // -1..5
    const int pr = highest(out, 12, 17) / 42 - 1;   // -1..5
    fill(out, 0, 5, 0);
    fill(out, 12, 17, 0);
    const int32_t t = d.tail;
    if (pl >= 0) {
        // Modes 24 and 26 grow from the middle third outward, 25 and 27 from the outer ends
        // inward; the right side is drawn as a mirror of the left.
        if (mode == 24) out[5 - pl] = t;
        if (mode == 25) out[pl] = t;
        if (mode == 26) fill(out, 5 - pl, 5, t);
        if (mode == 27) fill(out, 0, pl, t);
    }
    if (pr >= 0) {
        if (mode == 24) out[12 + pr] = t;
        if (mode == 25) out[17 - pr] = t;
        if (mode == 26) fill(out, 12, 12 + pr, t);
        if (mode == 27) fill(out, 17 - pr, 17, t);
    }
}

// Modes 28, 29: one spot in each third.
void spotPerThird(int mode, ChannelLevels& out, DisplayLevels d) {
    const int p = highest(out, 0, 17) / 42 - 1;     // -1..5
    fill(out, 0, 17, 0);
    if (p < 0) return;
    // Mode 28 counts from the start of each third and mode 29 from its end; since q stays within
    // 0..5, q + 12 never passes 17.
    const int q = mode == 28 ? p : 5 - p;
    out[q] = out[q + 6] = out[q + 12] = d.full;
}

}  // namespace

// Any unlisted mode gets an empty span, so nothing is mirrored for it.
std::span<const ChannelGroup> reversedGroups(int mode) {
    switch (mode) {
    case 1: case 3: return whole;
    case 5: return halves;
    case 6: return part(halves, 0, 1);
    case 7: return part(halves, 1, 1);
    case 17: return part(thirds, 2, 1);
    case 18: return part(thirds, 1, 1);
    case 19: return thirds12;
    case 20: return thirds;
    case 21: return thirds01;
    case 22: return thirds02;
    case 23: return part(thirds, 0, 1);
    default: return {};
    }
}

int gainIndex(int mode, int slot) {
    // Mirrors the slot within its group: in 9..17, slot 10 maps to 9 + 17 - 10 = 16. A slot
    // outside every group keeps its own index.
    for (const ChannelGroup& g : reversedGroups(mode))
        if (slot >= g.first && slot <= g.last) return g.first + g.last - slot;
    return slot;
}

void applyGains(int mode, const std::array<float, levelEntries>& gains, BandPeaks& slots) {
    for (int i = 0; i < channelCount; ++i) slots[i] *= gains[gainIndex(mode, i)];
}

void layoutChannels(int mode, ChannelLevels& out, DisplayLevels levels) {
    // The running displays are checked first; every other mode falls through to the reversals.
    if (mode >= 8 && mode <= 11) return halvesDisplay(mode, out, levels);
    if (mode >= 12 && mode <= 15) return wholeDisplay(mode, out, levels);
    if (mode >= 24 && mode <= 27) return outerThirdsDisplay(mode, out, levels);
    if (mode == 28 || mode == 29) return spotPerThird(mode, out, levels);
    // The end iterator is last + 1 because the groups include both ends.
    for (const ChannelGroup& g : reversedGroups(mode)) std::reverse(out.begin() + g.first, out.begin() + g.last + 1);
}

ChannelLevels publishedOrder(int mode, const ChannelLevels& channelOut, bool pauseFlag) {
    // Zero-initialised, so every entry the loop does not write stays 0.
    ChannelLevels order{};
    const bool interleave = (mode == 2 || mode == 3) && !pauseFlag;
    // With interleave, channel k goes to 6 * (k % 3) + k / 3: channels 0, 1 and 2 land on 0, 6 and
    // 12, channel 3 on 1, and channel 17 on 17.
    for (int k = 0; k < channelCount; ++k) order[interleave ? 6 * (k % 3) + k / 3 : k] = channelOut[k];
    return order;
}

}  // namespace lv
