/*
 * Computes SHA-1 in one call: whole 64-byte blocks are folded into a five-word state straight from
 * the input, then the padded rest goes through the same step, and the state is written out as hex.
 * Nothing is kept between calls.
 */
#include "internal/http/sha1.h"

#include <array>
#include <cstdint>

namespace http {
namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the callers use 1, 5 and 30.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads 64 bytes at block, as big-endian words, and updates h in place.
void CompressBlock(std::array<uint32_t, 5>& h, const uint8_t* block) {
  std::array<uint32_t, 80> w{};
  for (int i = 0; i < 16; i++) {
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
           uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 80; i++) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; i++) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = t;
  }
  // Adding to the old state, not replacing it, chains each block to those before.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

std::string SHA1Hex(std::string_view bytes) {
  std::array<uint32_t, 5> h{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  size_t done = 0;
  for (; done + 64 <= size; done += 64) CompressBlock(h, data + done);
  // The tail, the 0x80 marker, zeros, and the length in bits (big-endian)
  // in the last 8 bytes of one or two blocks.
  std::array<uint8_t, 128> tail{};
  const size_t rest = size - done;
  for (size_t i = 0; i < rest; i++) tail[i] = data[done + i];
  tail[rest] = 0x80;
  // 55 leftover bytes still fit one block with marker and length (55 + 1 + 8 = 64); 56 need a
  // second.
  const size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  for (int i = 0; i < 8; i++) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t off = 0; off < tailSize; off += 64) CompressBlock(h, tail.data() + off);

  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(40);
  for (uint32_t word : h) {
    // Highest four bits first, so each word gives eight digits, leading zeros included.
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(Digits[(word >> shift) & 0xF]);
  }
  return out;
}

}  // namespace http
