/*
 * Builds the packets the UDP outputs send: DDP pixel chunks, sACN (E1.31) data and
 * universe-discovery packets, and Art-Net ArtDmx. Each is written into the caller's buffer, which
 * must hold the header plus the data, and the return value gives its size. Multi-byte fields go
 * out big-endian through put16 and put32, except Art-Net's opcode. The sequence helpers step each
 * protocol's counter, and the CID functions parse, print and create the 16-byte sender id that
 * sACN packets carry.
 */
#include "network/packets.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace lv::net {

namespace {

void put16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// An ACN PDU's flags-and-length word: 0x7 in the top nibble, the length
// from this word to the end of the packet in the low 12 bits.
void pduLength(uint8_t* p, size_t length) { put16(p, 0x7000u | static_cast<unsigned>(length & 0x0FFF)); }

}  // namespace

// Even no data makes one packet; otherwise the bytes are cut into ddpMaxData chunks, so
// 2*ddpMaxData+1 bytes give 3 packets.
int ddpPacketCount(int bytes) { return bytes <= 0 ? 1 : (bytes + ddpMaxData - 1) / ddpMaxData; }

size_t ddpPacket(const uint8_t* data, int bytes, int index, uint8_t sequence, uint8_t* out) {
    const int count = ddpPacketCount(bytes);
    const int offset = index * ddpMaxData;
    // An index past the data gives an empty payload rather than reading beyond it.
    const int length = std::max(0, std::min(ddpMaxData, bytes - offset));
    // Only the last packet of a frame carries the push flag, and the sequence keeps just its low 4
    // bits.
    out[0] = static_cast<uint8_t>(ddpVersion1 | (index == count - 1 ? ddpPush : 0));
    out[1] = static_cast<uint8_t>(sequence & 0x0F);
    out[2] = ddpTypeRgb8;
    out[3] = ddpDisplay;
    // Header bytes 4..7 hold the chunk's byte offset and bytes 8..9 its length.
    put32(out + 4, static_cast<uint32_t>(offset));
    put16(out + 8, static_cast<unsigned>(length));
    if (length > 0) std::memcpy(out + ddpHeaderBytes, data + offset, static_cast<size_t>(length));
    return static_cast<size_t>(ddpHeaderBytes + length);
}

// Counts 1..15 and wraps back to 1, never giving 0.
uint8_t ddpNextSequence(uint8_t s) { return static_cast<uint8_t>(s >= 15 ? 1 : s + 1); }

size_t e131Packet(const Cid& cid, const std::string& sourceName, uint8_t priority, uint8_t sequence,
                  uint8_t options, uint16_t universe, const uint8_t* slots, int count, uint8_t* out) {
    count = std::clamp(count, 0, 512);
    const size_t total = static_cast<size_t>(e131HeaderBytes + count);
    // Zeroing the header first leaves every unset field, and the tail of the source name, at 0.
    std::memset(out, 0, e131HeaderBytes);
    // Root layer.
    put16(out + 0, 0x0010);   // preamble size
    put16(out + 2, 0x0000);   // post-amble size
    static const char acnId[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    std::memcpy(out + 4, acnId, 12);
    // Each layer's length runs from its own flags word to the end of the packet, so the root
    // counts from byte 16, framing from 38 and DMP from 115.
    pduLength(out + 16, total - 16);
    put32(out + 18, 0x00000004);   // root vector: E1.31 data
    std::memcpy(out + 22, cid.data(), 16);
    // Framing layer.
    pduLength(out + 38, total - 38);
    put32(out + 40, 0x00000002);   // framing vector: E1.31 data packet
    // At most 63 bytes are copied, so the 64-byte field always keeps a terminating 0.
    std::memcpy(out + 44, sourceName.data(), std::min<size_t>(sourceName.size(), 63));   // 64 bytes, NUL-ended
    out[108] = priority;
    put16(out + 109, 0);           // synchronisation address: none
    out[111] = sequence;
    out[112] = options;
    put16(out + 113, universe);
    // DMP layer.
    pduLength(out + 115, total - 115);
    out[117] = 0x02;               // set property
    out[118] = 0xA1;               // address and data type
    put16(out + 119, 0x0000);      // first property address
    put16(out + 121, 0x0001);      // address increment
    // The property count includes the start code at byte 125, so 512 slots give 513.
    put16(out + 123, static_cast<unsigned>(count + 1));
    out[125] = 0;                  // start code
    if (count > 0) std::memcpy(out + e131HeaderBytes, slots, static_cast<size_t>(count));
    return total;
}

size_t e131DiscoveryPacket(const Cid& cid, const std::string& sourceName, uint8_t page, uint8_t lastPage,
                           const uint16_t* universes, int count, uint8_t* out) {
    // Same root and framing layout as the data packet, followed by the page numbers and up to
    // e131DiscoveryMaxUniverses universes, two big-endian bytes each.
    count = std::clamp(count, 0, e131DiscoveryMaxUniverses);
    const size_t total = static_cast<size_t>(e131DiscoveryHeaderBytes + 2 * count);
    std::memset(out, 0, e131DiscoveryHeaderBytes);
    // Root layer.
    put16(out + 0, 0x0010);
    put16(out + 2, 0x0000);
    static const char acnId[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    std::memcpy(out + 4, acnId, 12);
    pduLength(out + 16, total - 16);
    put32(out + 18, 0x00000008);   // root vector: E1.31 extended
    std::memcpy(out + 22, cid.data(), 16);
    // Framing layer.
    pduLength(out + 38, total - 38);
    put32(out + 40, 0x00000002);   // framing vector: universe discovery
    std::memcpy(out + 44, sourceName.data(), std::min<size_t>(sourceName.size(), 63));
    // 108..111 reserved
    // Universe discovery layer.
    pduLength(out + 112, total - 112);
    put32(out + 114, 0x00000001);  // vector: universe list
    out[118] = page;
    out[119] = lastPage;
    for (int i = 0; i < count; ++i) put16(out + e131DiscoveryHeaderBytes + 2 * i, universes[i]);
    return total;
}

std::string e131MulticastAddress(uint16_t universe) {
    // Uses the high and low bytes of the universe: universe 300 gives 239.255.1.44.
    return "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xFF);
}

size_t artDmxPacket(uint8_t sequence, uint16_t portAddress, const uint8_t* slots, int count, uint8_t* out) {
    count = std::clamp(count, 0, 512);
    // The data length is even and at least 2: 0 slots send 2, 5 send 6 and 512 send 512. The pad
    // bytes are zero.
    const int length = std::max(2, count + (count & 1));
    static const char id[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
    std::memcpy(out, id, 8);
    out[8] = static_cast<uint8_t>(artOpDmx & 0xFF);   // opcode, low byte first
    out[9] = static_cast<uint8_t>(artOpDmx >> 8);
    out[10] = 0;    // protocol version, high byte
    out[11] = 14;   // protocol version, low byte
    out[12] = sequence;
    out[13] = 0;    // physical input port
    // Bits 8..14 of portAddress go to the second byte, and bit 15 is dropped.
    out[14] = static_cast<uint8_t>(portAddress & 0xFF);          // SubUni
    out[15] = static_cast<uint8_t>((portAddress >> 8) & 0x7F);   // Net
    // The length field is big-endian, unlike the opcode.
    put16(out + 16, static_cast<unsigned>(length));
    std::memset(out + artHeaderBytes, 0, static_cast<size_t>(length));
    if (count > 0) std::memcpy(out + artHeaderBytes, slots, static_cast<size_t>(count));
    return static_cast<size_t>(artHeaderBytes + length);
}

// Counts 1..255 and wraps back to 1, never giving 0.
uint8_t artNextSequence(uint8_t s) { return static_cast<uint8_t>(s == 255 ? 1 : s + 1); }

bool parseCid(const std::string& text, Cid* cid) {
    // Needs exactly 32 hex digits of either case, two to a byte, high nibble first; "0a..." makes
    // the first byte 0x0a. cid is left alone on failure.
    if (text.size() != 32) return false;
    Cid c{};
    for (int i = 0; i < 32; ++i) {
        const char ch = text[static_cast<size_t>(i)];
        int v;
        if (ch >= '0' && ch <= '9') v = ch - '0';
        else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
        else return false;
        c[static_cast<size_t>(i / 2)] = static_cast<uint8_t>(c[static_cast<size_t>(i / 2)] << 4 | v);
    }
    *cid = c;
    return true;
}

std::string cidText(const Cid& cid) {
    // Lower-case hex, which parseCid reads back.
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : cid) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

Cid newCid() {
    std::random_device rd;
    Cid c{};
    for (auto& b : c) b = static_cast<uint8_t>(rd());
    // Marks the random bytes as a version-4 UUID: version nibble 4 in byte 6 and variant bits 10
    // in byte 8.
    c[6] = static_cast<uint8_t>((c[6] & 0x0F) | 0x40);
    c[8] = static_cast<uint8_t>((c[8] & 0x3F) | 0x80);
    return c;
}

}  // namespace lv::net
