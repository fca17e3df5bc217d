/*
 * Checks the DES block routine, the login password encoding built on DES, its hex and padding
 * helpers, and the Base64 codec. DES is compared with Nettle on random blocks. The password
 * encoding is then rebuilt with Nettle alone, so a mistake in DesBlock cannot hide in the
 * reference, and fixed strings pin the result as well.
 */
#include <gtest/gtest.h>
#include <nettle/des.h>

#include <cstring>
#include <random>

#include "commlib/wire/Base64Codec.h"
#include "commlib/wire/LoginPassword.h"

namespace {

// Nettle takes the destination before the source; this wrapper puts the input first and sets the
// key anew on each call.
void NettleDecrypt(const BYTE in[8], BYTE out[8], const BYTE key[8]) {
  des_ctx ctx;
  des_set_key(&ctx, key);
  des_decrypt(&ctx, 8, out, in);
}

TEST(Des, MatchesSecondImplementationOverRandomBlocks) {
  // The fixed seed makes a failing case number reproduce with the same key and block.
  std::mt19937_64 rng(20240419);
  for (int i = 0; i < 2000; ++i) {
    BYTE key[8], in[8], ours[8], theirs[8];
    for (auto* b : {key, in})
      for (int j = 0; j < 8; ++j) b[j] = static_cast<BYTE>(rng());
    des_ctx ctx;
    des_set_key(&ctx, key);

    // The last argument selects the direction, 1 to encrypt and 0 to decrypt. Each direction is
    // checked against Nettle rather than by a round trip, where matching errors would cancel out.
    DesBlock(in, ours, key, 1);
    des_encrypt(&ctx, 8, theirs, in);
    ASSERT_EQ(0, std::memcmp(ours, theirs, 8)) << "encrypt, case " << i;

    DesBlock(in, ours, key, 0);
    des_decrypt(&ctx, 8, theirs, in);
    ASSERT_EQ(0, std::memcmp(ours, theirs, 8)) << "decrypt, case " << i;
  }
}

// The encoding rebuilt from the second implementation.
std::string ReferenceEncoding(std::string pw) {
  pw = pw.substr(0, 16);
  pw.resize(16, ' ');
  BYTE k0[8] = {0, 'P', 'L', 'U', 'V', 'O', 'R', 'I'};
  BYTE o1[8], o2[8], o3[8];
  // Each result is the key of the next step: the first half under k0 gives o1, the second half
  // under o1 gives o2, and the first half again under o2 gives o3.
  NettleDecrypt(reinterpret_cast<const BYTE*>(pw.data()), o1, k0);
  NettleDecrypt(reinterpret_cast<const BYTE*>(pw.data() + 8), o2, o1);
  NettleDecrypt(reinterpret_cast<const BYTE*>(pw.data()), o3, o2);
  char text[33];
  // Bytes of o3 and o2 alternate, so a blank password starts AD (o3[0]), 20 (o2[0]), 28 (o3[1]),
  // EE (o2[1]). Each terminator is overwritten by the next group; the last lands in text[32].
  for (int i = 0; i < 8; ++i) snprintf(text + 4 * i, 5, "%02X%02X", o3[i], o2[i]);
  return text;
}

TEST(LoginPassword, Encoding) {
  struct Case {
    const char* password;
    const char* expected;
  } cases[] = {
      {"", "AD2028EE1606B93E3A0D538994AEC643"},
      {"                ", "AD2028EE1606B93E3A0D538994AEC643"},  // empty = 16 blanks
      {"123456", "9B0A3BDFDEC2BE5EA84B26433FA18DEA"},
      {"abcdefghijklmnop", "AE2086FD485BF9683725333488BEB128"},
      {"abcdefghijklmnopqrs", "AE2086FD485BF9683725333488BEB128"},  // cut to 16
      {"\xc3\xdc\xc2\xeb" "pass", "C503E6DBC779A58AD9E38A23E2EE3064"},  // GBK bytes
  };
  for (const auto& c : cases) {
    std::string text = EncodeLoginPassword(c.password);
    EXPECT_EQ(ReferenceEncoding(c.password), text) << c.password;
    EXPECT_EQ(c.expected, text) << c.password;
    EXPECT_EQ(32u, text.size());
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789ABCDEF"));
  }
}

TEST(LoginPassword, HelpersAndPadding) {
  EXPECT_EQ("00", HexByte(0));
  EXPECT_EQ("0A", HexByte(10));
  EXPECT_EQ("FF", HexByte(255));
  EXPECT_EQ("7F", HexByte(0x7F));
  EXPECT_EQ("ab  ", PadText("ab", 4));
  EXPECT_EQ("  ab", PadText("ab", 4, false));
  // Text already longer than the width comes back whole; padding does not cut.
  EXPECT_EQ("abcdef", PadText("abcdef", 4));
}

TEST(Base64, Vectors) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  Base64Codec codec;
  // Starts non-empty so that the first case, an empty input, shows that the old content is
  // replaced.
  std::string text = "stale";
  for (const auto& c : cases) {
    EXPECT_TRUE(codec.EncodeToText(reinterpret_cast<const BYTE*>(c.in.data()), c.in.size(), text));
    EXPECT_EQ(c.out, text) << c.in;
  }
  // 60 bytes give 60 / 3 * 4 = 80 characters, long enough to show that the output is not broken
  // into lines.
  std::string pair(60, 'u');
  codec.EncodeToText(reinterpret_cast<const BYTE*>(pair.data()), pair.size(), text);
  EXPECT_EQ(80u, text.size());
  EXPECT_EQ(std::string::npos, text.find('\n'));
}

}  // namespace
