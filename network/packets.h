// The UDP packets of the three network light protocols, built into a
// caller's buffer (nothing is allocated).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lv::net {

// ---- DDP (Distributed Display Protocol) -----------------------------------
// A 10-byte header, then at most 1440 data bytes (480 RGB pixels). Header:
// flags (version 1 in bits 7..6, push in bit 0 on the last packet of a
// frame), a sequence number 1..15 in the low 4 bits, the data type (RGB, 8
// bits a component: 0x0B), the destination id (1, the display), the data
// offset (32 bits, big-endian) and the data length (16 bits, big-endian).
constexpr int ddpHeaderBytes = 10;
constexpr int ddpMaxData = 1440;
constexpr int ddpMaxPacket = ddpHeaderBytes + ddpMaxData;
constexpr uint8_t ddpVersion1 = 0x40;
constexpr uint8_t ddpPush = 0x01;
constexpr uint8_t ddpTypeRgb8 = 0x0B;
constexpr uint8_t ddpDisplay = 1;

// Packets a frame of `bytes` data bytes takes (at least 1).
int ddpPacketCount(int bytes);
// Packet `index` of the frame `data[0..bytes)` into out (ddpMaxPacket
// bytes); returns its length.
size_t ddpPacket(const uint8_t* data, int bytes, int index, uint8_t sequence, uint8_t* out);
// The next sequence number after s: 1..15, never 0 ("not used").
uint8_t ddpNextSequence(uint8_t s);

// ---- sACN (E1.31) data packet --------------------------------------------
// Root layer (preamble, ACN packet identifier, CID), framing layer (source
// name, priority, sequence, options, universe) and DMP layer (start code 0
// and up to 512 slots): 126 bytes plus the slots.
constexpr int e131HeaderBytes = 126;
constexpr int e131MaxPacket = e131HeaderBytes + 512;
constexpr uint8_t e131OptionTerminated = 0x40;
constexpr uint8_t e131DefaultPriority = 100;
using Cid = std::array<uint8_t, 16>;

size_t e131Packet(const Cid& cid, const std::string& sourceName, uint8_t priority, uint8_t sequence,
                  uint8_t options, uint16_t universe, const uint8_t* slots, int count, uint8_t* out);

// ---- sACN universe discovery (E1.31-2018) -----------------------------------
// Root layer as the data packet's but for its vector (extended: 8), framing
// layer (vector 2: discovery, the source name, 4 reserved bytes), discovery
// layer (vector 1: universe list, this page, the last page, the universes in
// ascending order, 2 bytes each, at most 512 a page): 120 bytes plus the list.
// Sent every 10 s to the discovery universe's group (64214) while sending.
constexpr int e131DiscoveryHeaderBytes = 120;
constexpr int e131DiscoveryMaxUniverses = 512;
constexpr int e131DiscoveryMaxPacket = e131DiscoveryHeaderBytes + 2 * e131DiscoveryMaxUniverses;
constexpr uint16_t e131DiscoveryUniverse = 64214;
constexpr int e131DiscoveryIntervalMs = 10000;

size_t e131DiscoveryPacket(const Cid& cid, const std::string& sourceName, uint8_t page, uint8_t lastPage,
                           const uint16_t* universes, int count, uint8_t* out);

// The multicast group of a universe: 239.255.{high byte}.{low byte}.
std::string e131MulticastAddress(uint16_t universe);

// ---- Art-Net ArtDmx --------------------------------------------------------
// "Art-Net\0", opcode 0x5000 (little-endian), protocol version 14, sequence
// (1..255; 0 would turn the receiver's reordering off), physical port 0,
// SubUni (SubNet and Universe: the low 8 bits of the 15-bit port address),
// Net (its high 7 bits), an even length 2..512 (big-endian), the slots.
constexpr int artHeaderBytes = 18;
constexpr int artMaxPacket = artHeaderBytes + 512;
constexpr uint16_t artOpDmx = 0x5000;

size_t artDmxPacket(uint8_t sequence, uint16_t portAddress, const uint8_t* slots, int count, uint8_t* out);
// 1..255, never 0.
uint8_t artNextSequence(uint8_t s);

// ---- the sACN source id ----------------------------------------------------
// 32 hex digits; false when text is anything else.
bool parseCid(const std::string& text, Cid* cid);
std::string cidText(const Cid& cid);
// A fresh random id (version 4 UUID).
Cid newCid();

}  // namespace lv::net
