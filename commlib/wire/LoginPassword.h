// The password encoding of the login packet: a chain of three DES block operations over
// the padded password, written as 32 upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// The library's fixed login key.
inline constexpr char kLoginKey[] = "PLUVORIK";

// Sixteen 48-bit round keys (in the low bits) from an 8-byte key; parity bits are ignored.
void DesKeyRound(const BYTE key[8], uint64_t subkeys[16]);
// The cipher function of one round: expansion, key mixing, S-boxes, permutation.
uint32_t DesRoundFunction(uint32_t right, uint64_t subkey);
// Sixteen rounds between the initial and final permutations; the block is read with the
// most significant bit of its first byte as bit 1.
uint64_t DesCore(uint64_t block, const uint64_t subkeys[16], bool decrypt);
// One DES operation on 8 bytes: mode 0 decrypts, any other mode encrypts.
void DesBlock(const BYTE input[8], BYTE output[8], const BYTE key[8], int mode);

char HexDigit(int value);
// Two upper-case digits, high nibble first.
std::string HexByte(BYTE value);
// Blanks added at the end (or in front) up to the width; a longer text stays as it is.
std::string PadText(std::string_view text, size_t width, bool atEnd = true);

// The 32-digit form of a password for the login packet.
std::string EncodeLoginPassword(std::string_view password, std::string_view key = kLoginKey);
