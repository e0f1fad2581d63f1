// Virtual keys to X keysyms, checked against X11's own names.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "devices/keystate.h"

namespace lv {
namespace {

// Every entry pairs a virtual key with the keysym X11 defines for it. Keys outside the table (0,
// 7, 255 and the negative -3) must give 0, meaning no keysym.
TEST(VirtualKeySym, EveryKeyOfTheTable) {
    struct Case {
        int vk;
        unsigned long sym;
    };
    const Case cases[] = {
        {39, XK_Right}, {37, XK_Left}, {38, XK_Up}, {40, XK_Down}, {32, XK_space}, {121, XK_F10},
        {36, XK_Home}, {33, XK_Prior}, {34, XK_Next}, {35, XK_End}, {80, XK_p}, {69, XK_e}, {77, XK_m},
        {191, XK_slash}, {65, XK_a}, {48, XK_0}, {87, XK_w}, {81, XK_q}, {84, XK_t}, {82, XK_r},
        {85, XK_u}, {89, XK_y}, {79, XK_o}, {73, XK_i}, {221, XK_bracketright}, {219, XK_bracketleft},
        {68, XK_d}, {83, XK_s}, {71, XK_g}, {70, XK_f}, {74, XK_j}, {72, XK_h}, {76, XK_l}, {75, XK_k},
        {88, XK_x}, {90, XK_z}, {86, XK_v}, {67, XK_c}, {78, XK_n}, {66, XK_b}, {190, XK_period},
        {188, XK_comma}, {187, XK_equal}, {189, XK_minus}, {119, XK_F8}, {118, XK_F7}, {112, XK_F1},
        {16, XK_Shift_L}, {17, XK_Control_L}, {18, XK_Alt_L},
        {57, XK_9}, {27, XK_Escape}, {13, XK_Return}, {96, XK_KP_0}, {123, XK_F12},
        {0, 0}, {7, 0}, {255, 0}, {-3, 0},
    };
    // The streamed vk names the failing case, which the loop would not otherwise show.
    for (const Case& c : cases) EXPECT_EQ(virtualKeySym(c.vk), c.sym) << "vk " << c.vk;
}

// The second argument 1 asks for the right-hand key. Only 16, 17 and 18 have one, so 80 (p) and 39
// (Right) give 0 with it.
TEST(VirtualKeySym, ShiftCtrlAltOnEitherSide) {
    EXPECT_EQ(virtualKeySym(16, 1), static_cast<unsigned long>(XK_Shift_R));
    EXPECT_EQ(virtualKeySym(17, 1), static_cast<unsigned long>(XK_Control_R));
    EXPECT_EQ(virtualKeySym(18, 1), static_cast<unsigned long>(XK_Alt_R));
    EXPECT_EQ(virtualKeySym(80, 1), 0UL);   // other keys have one side
    EXPECT_EQ(virtualKeySym(39, 1), 0UL);
}

}  // namespace
}  // namespace lv
