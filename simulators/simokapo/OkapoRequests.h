/*
 * Lays out requests byte by byte, low byte first, for callers that send them over a socket or hand
 * them straight to the server object. A payload builder makes the command's own bytes, and one of
 * the two wrappers then puts the header in front: the body form suits a client socket, the frame
 * form a direct call to the document. The functions share no state and return their buffers by
 * value.
 */
#pragma once
// Request bodies of the pod protocol as a client builds them (tests, benchmarks): the socket layer
// adds the leading word.

#include "CMsg.h"
#include "LeBytes.h"

#include <cstdint>
#include <vector>

inline CMsg okapoRequest(std::uint16_t code, const std::vector<unsigned char>& payload = {},
                         std::uint32_t tag = 0x12345678, std::uint16_t status = 0) {
    std::vector<unsigned char> b;
    le::add32(b, tag);
    le::add16(b, code);
    le::add16(b, status);
    b.insert(b.end(), payload.begin(), payload.end());
    return CMsg(std::move(b));
}

// The same request as the server receives it: the whole frame, leading word first.
inline CMsg okapoFrame(std::uint16_t code, const std::vector<unsigned char>& payload = {},
                       std::uint32_t tag = 0x12345678, std::uint16_t status = 0) {
    const CMsg body = okapoRequest(code, payload, tag, status);
    std::vector<unsigned char> f;
    // The leading word counts itself: an empty payload gives an 8-byte body and the word 12.
    le::add32(f, std::uint32_t(body.length() + 4));
    f.insert(f.end(), body.bytes().begin(), body.bytes().end());
    return CMsg(std::move(f));
}

struct OkapoGateSpec {
    std::uint8_t type;
    std::int32_t level; // tenths of a percent
    std::int32_t start;
    std::int32_t length;
    std::int32_t noise = 0;
};

// A CHAN_CONFIG payload.
inline std::vector<unsigned char> okapoChannelConfig(std::uint16_t index, std::uint16_t bits, std::int16_t gain,
                                                     std::uint32_t rate, const std::vector<OkapoGateSpec>& gates,
                                                     std::uint8_t shape = 0, std::int32_t f1 = 0, std::int32_t f2 = 0,
                                                     int gateCount = -1) {
    // The fixed part takes 56 bytes and each gate 24, so two gates make 104 bytes. Fields not
    // written below stay zero.
    std::vector<unsigned char> p(56 + 24 * gates.size(), 0);
    le::put16(&p[0], index);
    le::put16(&p[2], bits);
    le::put16(&p[18], std::uint16_t(gain));
    le::put32(&p[20], std::uint32_t(f2));
    le::put32(&p[24], std::uint32_t(f1));
    p[28] = shape;
    le::put32(&p[36], rate);
    // A gateCount of 0 or more overrides the count field but not the buffer size, which lets a
    // test announce more gates than it sends.
    le::put16(&p[52], std::uint16_t(gateCount < 0 ? int(gates.size()) : gateCount));
    for (std::size_t g = 0; g < gates.size(); ++g) {
        unsigned char* q = &p[56 + 24 * g];
        q[0] = gates[g].type;
        le::put32(q + 4, std::uint32_t(gates[g].level));
        le::put32(q + 8, std::uint32_t(gates[g].start));
        le::put32(q + 12, std::uint32_t(gates[g].length));
        le::put32(q + 20, std::uint32_t(gates[g].noise));
    }
    return p;
}

inline std::vector<unsigned char> okapoWords(std::initializer_list<std::uint32_t> words) {
    std::vector<unsigned char> p;
    for (std::uint32_t w : words)
        le::add32(p, w);
    return p;
}
