// Without its OLA module (or without libola) the OLA output stays dark and
// says what to install, rather than failing silently or crashing.
#include <gtest/gtest.h>

#include "network/ola_link.h"

namespace lv::net {
namespace {

TEST(OlaModule, MissingModuleSaysWhatToInstall) {
    setOlaModulePath("/nonexistent/lumivexor-ola.so");
    const OlaBackend& ola = olaBackend();
    std::string why;
    EXPECT_FALSE(ola.connect(&why));
    EXPECT_NE(why.find("libola"), std::string::npos) << why;
    std::vector<OlaUniverse> universes;
    std::string listWhy;
    EXPECT_FALSE(ola.listUniverses(&universes, &listWhy));
    EXPECT_EQ(listWhy, why);
    EXPECT_TRUE(universes.empty());
    EXPECT_FALSE(ola.send(1, nullptr, 0));
    ola.disconnect();
}

}  // namespace
}  // namespace lv::net
