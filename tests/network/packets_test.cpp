// The packet builders, read back by decoders written from the protocols'
// descriptions (not from the builders).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/levels_map.h"
#include "network/packets.h"

namespace lv::net {
namespace {

// Reads a big-endian 16-bit field, the order the DDP and E1.31 headers use for lengths and
// offsets; for example, bytes 0x05 0xA0 give 1440.
unsigned be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
// Big-endian 32-bit read, used for the DDP data offset and the E1.31 vectors.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A DDP receiver: takes packets, writes their data at their offsets and
// hands out the frame when a packet with the push flag comes.
struct DdpReceiver {
    // Stands for the receiving display: 4096 RGB pixels, or 12288 bytes. Any packet whose offset
    // plus length goes past that fails the assertion in take.
    std::vector<uint8_t> display = std::vector<uint8_t>(4096 * 3, 0);
    std::vector<std::vector<uint8_t>> shown;
    std::vector<uint32_t> offsets;
    std::vector<int> sequences;
    // Highest byte written so far. A pushed frame is the display cut at this point, so packets
    // covering 0..1440 and 1440..1800 push an 1800-byte frame.
    size_t extent = 0;

    // Decodes one DDP datagram from its 10-byte header: flags, sequence nibble, data type,
    // destination, 32-bit offset and 16-bit length. It then copies the payload into the display
    // and records the offset and sequence in arrival order.
    void take(const uint8_t* p, size_t n) {
        ASSERT_GE(n, 10u);
        const uint8_t flags = p[0];
        ASSERT_EQ(flags >> 6, 1) << "version 1";
        ASSERT_EQ(flags & 0x10, 0) << "no time code: the header is 10 bytes";
        ASSERT_EQ(flags & 0x0E, 0) << "no query, reply or storage";
        const int sequence = p[1] & 0x0F;
        EXPECT_EQ(p[1] & 0xF0, 0);
        EXPECT_NE(sequence, 0) << "0 would mean 'sequence not used'";
        EXPECT_EQ(p[2], 0x0B) << "RGB, 8 bits a component";
        EXPECT_EQ(p[3], 1) << "the default display";
        const uint32_t offset = be32(p + 4);
        const unsigned length = be16(p + 8);
        // The datagram must hold exactly the header and the declared payload, with nothing
        // trailing.
        ASSERT_EQ(n, 10u + length);
        ASSERT_LE(length, 1440u);
        ASSERT_LE(offset + length, display.size());
        std::memcpy(display.data() + offset, p + 10, length);
        extent = std::max<size_t>(extent, offset + length);
        offsets.push_back(offset);
        sequences.push_back(sequence);
        // The push flag (bit 0) snapshots the display, so a frame is shown only once its last
        // packet is in.
        if (flags & 0x01) shown.emplace_back(display.begin(), display.begin() + static_cast<long>(extent));
    }
};

TEST(Ddp, SixHundredPixelsInTwoPacketsPushedOnTheLast) {
    Levels lv{};
    // Levels 10, 24, ... 248 for the 18 runs, all different, so each pixel's value tells which run
    // lit it.
    for (int k = 0; k < 18; ++k) lv[k] = static_cast<uint8_t>(14 * k + 10);
    std::vector<uint8_t> frame(600 * 3);
    pixelColours(lv, 600, false, frame.data());

    DdpReceiver rx;
    uint8_t seq = 0;
    uint8_t packet[ddpMaxPacket];
    // 600 pixels are 1800 bytes: one full packet of 1440 bytes and one of 360.
    for (int round = 0; round < 9; ++round) {   // 18 packets: the 4-bit sequence wraps past 15
        const int count = ddpPacketCount(static_cast<int>(frame.size()));
        ASSERT_EQ(count, 2);
        for (int i = 0; i < count; ++i) {
            seq = ddpNextSequence(seq);
            const size_t n = ddpPacket(frame.data(), static_cast<int>(frame.size()), i, seq, packet);
            rx.take(packet, n);
            // After a round's first packet, the number of shown frames still equals the rounds
            // completed before it.
            if (i == 0) {
                EXPECT_EQ(rx.shown.size(), static_cast<size_t>(round)) << "no push before the frame is complete";
            }
        }
    }
    ASSERT_EQ(rx.shown.size(), 9u);
    EXPECT_EQ(rx.shown.back(), frame);
    EXPECT_EQ(rx.offsets[0], 0u);
    EXPECT_EQ(rx.offsets[1], 1440u);
    // Each sequence follows the previous one, and 15 goes back to 1: 15 % 15 + 1 = 1, never 0.
    for (size_t i = 1; i < rx.sequences.size(); ++i)
        EXPECT_EQ(rx.sequences[i], rx.sequences[i - 1] % 15 + 1) << "sequence goes 1..15 and round";
    // Pixel 0 is run 1 (red at level 10), the last pixel run 18 (magenta).
    EXPECT_EQ(frame[0], scaled(255, 10));
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[3 * 599], scaled(255, lv[17]));
    EXPECT_EQ(frame[3 * 599 + 2], scaled(255, lv[17]));
}

TEST(Ddp, ShortFrameIsOnePushedPacket) {
    std::vector<uint8_t> frame(54, 7);
    uint8_t packet[ddpMaxPacket];
    ASSERT_EQ(ddpPacketCount(54), 1);
    // 54 bytes give 10 + 54 = 64. The flags 0x41 are version 1 (0x40) with push (0x01), because
    // this single packet ends the frame.
    EXPECT_EQ(ddpPacket(frame.data(), 54, 0, 3, packet), 64u);
    EXPECT_EQ(packet[0], 0x41);
    EXPECT_EQ(be32(packet + 4), 0u);
    EXPECT_EQ(be16(packet + 8), 54u);
    // 1440 bytes is the most one packet carries; one byte more needs a second packet.
    EXPECT_EQ(ddpPacketCount(1440), 1);
    EXPECT_EQ(ddpPacketCount(1441), 2);
}

TEST(E131, DataPacketLayers) {
    Cid cid{};
    for (int i = 0; i < 16; ++i) cid[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t slots[512];
    for (int i = 0; i < 512; ++i) slots[i] = static_cast<uint8_t>(i * 7);
    uint8_t p[e131MaxPacket];
    struct Case {
        int count;
        uint8_t options;
        uint16_t universe;
    };
    // A full universe, 18 slots at universe 0x1234, and 54 slots with the terminated option at
    // universe 63999.
    for (const Case c : {Case{512, 0, 1}, Case{18, 0, 0x1234}, Case{54, e131OptionTerminated, 63999}}) {
        SCOPED_TRACE(c.count);
        const size_t n = e131Packet(cid, "Lumivexor on test", 100, 77, c.options, c.universe, slots, c.count, p);
        // The three layers' headers take 126 bytes before the slots, so 512 slots give 638.
        ASSERT_EQ(n, 126u + static_cast<size_t>(c.count));
        // Root layer.
        EXPECT_EQ(be16(p), 0x0010u);
        EXPECT_EQ(be16(p + 2), 0u);
        EXPECT_EQ(std::memcmp(p + 4, "ASC-E1.17\0\0\0", 12), 0);
        // The root layer's length has flags 0x7 in its top nibble and counts from byte 16 to the
        // end; for 18 slots n is 144, so the field is 0x7080.
        EXPECT_EQ(be16(p + 16), 0x7000u | (n - 16));
        EXPECT_EQ(be32(p + 18), 4u);
        EXPECT_EQ(std::memcmp(p + 22, cid.data(), 16), 0);
        // Framing layer.
        EXPECT_EQ(be16(p + 38), 0x7000u | (n - 38));
        EXPECT_EQ(be32(p + 40), 2u);
        EXPECT_STREQ(reinterpret_cast<const char*>(p + 44), "Lumivexor on test");
        // The source name field runs from byte 44 to byte 107, 64 bytes in all.
        EXPECT_EQ(p[107], 0) << "the name ends inside its 64 bytes";
        EXPECT_EQ(p[108], 100);
        EXPECT_EQ(be16(p + 109), 0u);
        EXPECT_EQ(p[111], 77);
        EXPECT_EQ(p[112], c.options);
        EXPECT_EQ(be16(p + 113), c.universe);
        // DMP layer.
        EXPECT_EQ(be16(p + 115), 0x7000u | (n - 115));
        EXPECT_EQ(p[117], 0x02);
        EXPECT_EQ(p[118], 0xA1);
        EXPECT_EQ(be16(p + 119), 0u);
        EXPECT_EQ(be16(p + 121), 1u);
        // The property count includes the start code as well as the slots, hence count + 1.
        EXPECT_EQ(be16(p + 123), static_cast<unsigned>(c.count + 1));
        EXPECT_EQ(p[125], 0) << "start code";
        EXPECT_EQ(std::memcmp(p + 126, slots, static_cast<size_t>(c.count)), 0);
    }
    // A source name longer than the field is cut and still ends in NUL.
    e131Packet(cid, std::string(100, 'x'), 100, 0, 0, 1, slots, 1, p);
    // A 100-character name keeps 63 characters and puts the NUL in byte 63 of the field.
    EXPECT_EQ(p[44 + 62], 'x');
    EXPECT_EQ(p[44 + 63], 0);
    EXPECT_EQ(e131MulticastAddress(1), "239.255.0.1");
    // The universe's high and low bytes form the last two octets: 0x12 is 18 and 0x34 is 52.
    EXPECT_EQ(e131MulticastAddress(0x1234), "239.255.18.52");
}

TEST(ArtNet, ArtDmxHeaderAndEvenLength) {
    uint8_t slots[512];
    for (int i = 0; i < 512; ++i) slots[i] = static_cast<uint8_t>(255 - i);
    uint8_t p[artMaxPacket];
    struct Case {
        uint16_t portAddress;
        int count, length, net, subUni;
    };
    // Odd slot counts are padded to an even length (27 to 28, 1 to 2). The port address splits
    // into net (high byte) and sub-universe (low byte).
    for (const Case c : {Case{0, 18, 18, 0, 0}, Case{2, 27, 28, 0, 2}, Case{0x7FFF, 512, 512, 0x7F, 0xFF},
                         Case{0x1234, 1, 2, 0x12, 0x34}}) {
        SCOPED_TRACE(c.portAddress);
        const size_t n = artDmxPacket(9, c.portAddress, slots, c.count, p);
        ASSERT_EQ(n, 18u + static_cast<size_t>(c.length));
        EXPECT_EQ(std::memcmp(p, "Art-Net\0", 8), 0);
        // Art-Net mixes byte orders: the opcode is little-endian, while the version and length are
        // big-endian.
        EXPECT_EQ(p[8] | p[9] << 8, 0x5000) << "opcode, low byte first";
        EXPECT_EQ(be16(p + 10), 14u) << "protocol version, high byte first";
        EXPECT_EQ(p[12], 9);
        EXPECT_EQ(p[14], c.subUni);
        EXPECT_EQ(p[15], c.net);
        EXPECT_EQ(be16(p + 16), static_cast<unsigned>(c.length));
        EXPECT_EQ(std::memcmp(p + 18, slots, static_cast<size_t>(c.count)), 0);
        if (c.length > c.count) {
            EXPECT_EQ(p[18 + c.count], 0) << "the padding slot is dark";
        }
    }
    // The sequence wraps from 255 to 1, skipping 0.
    EXPECT_EQ(artNextSequence(255), 1);
    EXPECT_EQ(artNextSequence(1), 2);
}

TEST(SourceId, KeptAsHexAndMadeAsVersion4) {
    const Cid a = newCid();
    const Cid b = newCid();
    EXPECT_NE(a, b);
    // Version nibble 4 in byte 6 and the top two bits 10 in byte 8, the UUID variant bits.
    EXPECT_EQ(a[6] >> 4, 4);
    EXPECT_EQ(a[8] >> 6, 2);
    Cid back{};
    ASSERT_TRUE(parseCid(cidText(a), &back));
    EXPECT_EQ(back, a);
    ASSERT_TRUE(parseCid("00112233445566778899AABBCCDDEEFF", &back));
    EXPECT_EQ(back[15], 0xFF);
    // Rejected inputs: empty, too short, 34 hex digits, and a non-hex first character.
    for (const char* bad : {"", "0011", "00112233445566778899aabbccddeeffaa", "g0112233445566778899aabbccddeeff"})
        EXPECT_FALSE(parseCid(bad, &back)) << bad;
}

}  // namespace
}  // namespace lv::net
