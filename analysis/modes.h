// Display modes: channel gains, group reversals, running displays and the
// published channel order.
#pragma once

#include <span>

#include "analysis/analysis_types.h"

namespace lv {

// A run of channel entries a..b, both included.
struct ChannelGroup {
    int first;
    int last;
};

// The groups a levels mode reverses (none for the other modes).
std::span<const ChannelGroup> reversedGroups(int mode);

// The channelGain entry slot i is multiplied by: the position the slot
// takes after the mode's reversal, so channel slider n + 1 acts on
// position n.
int gainIndex(int mode, int slot);

// Multiplies slots 0..17 by their channel gains.
void applyGains(int mode, const std::array<float, levelEntries>& gains, BandPeaks& slots);

// The mode's layout of channelOut after the dynamics: reversals for the
// levels modes, the bars and spots of the running displays.
void layoutChannels(int mode, ChannelLevels& out, DisplayLevels levels);

// Levels in device channel order: the colour interleave of modes 2 and 3
// unless a pause flag is set, otherwise channelOut as it is. Entry 18 is 0.
ChannelLevels publishedOrder(int mode, const ChannelLevels& channelOut, bool pauseFlag);

}  // namespace lv
