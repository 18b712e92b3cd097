/*
 * Checks SHA1Hex against fixed digests in a single table-driven test, with input lengths on both
 * sides of the points where the block count changes.
 */
#include "internal/http/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace http {
namespace {

// The digests of python3's hashlib, around the one- and two-block ends of
// the padding.
TEST(SHA1, AgreesWithKnownDigests) {
  struct Case {
    std::string Input;
    const char* Digest;
  };
  // 55 bytes plus marker and length fill one block exactly, 56 spill into a second; 119 and 120
  // repeat this after a full block. A million bytes are 15625 whole blocks, so the last block is
  // padding alone.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
      {std::string(63, 'x'), "0ddc4e0cccd9a12850deb5abb0853a4425559fec"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
      {std::string(65, 'x'), "78c741ddc482e4cdf8c474a0876347a0905b6233"},
      {std::string(119, 'x'), "4300320394f7ee239bcdce7d3b8bcee173a0cd5c"},
      {std::string(120, 'x'), "ceb2821639c4b6dcb10bce0e522ca2e608ce056d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"https://news.example/list?lang=ja", "f8102d082f67a24c85ceb986f9a9e179c5c1d179"},
  };
  for (const Case& c : cases) EXPECT_EQ(SHA1Hex(c.Input), c.Digest) << "input of " << c.Input.size() << " bytes";
}

}  // namespace
}  // namespace http
