// A zip archive of stored (uncompressed) entries, made in memory for tests.
#pragma once

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

// Builds the archive in one pass: each entry's local header, name and content go to zip while its
// directory record collects in central, which is appended after the last entry and followed by the
// end record. Entry counts and name lengths must fit 16 bits, sizes and offsets 32.
inline std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string zip, central;
  // Low byte first, as zip requires: 0x04034b50 becomes the bytes 50 4B 03 04.
  auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, unsigned v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  for (const auto& [name, content] : entries) {
    const unsigned crc = unsigned(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
    // The offset must be taken before the local header is appended, because the directory record
    // points at that header's first byte.
    const unsigned offset = unsigned(zip.size()), size = unsigned(content.size()), length = unsigned(name.size());
    u32(zip, 0x04034b50), u16(zip, 20), u16(zip, 0), u16(zip, 0), u32(zip, 0), u32(zip, crc), u32(zip, size);
    u32(zip, size), u16(zip, length), u16(zip, 0);
    zip += name + content;
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u32(central, 0);
    u32(central, crc), u32(central, size), u32(central, size), u16(central, length), u16(central, 0);
    u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, offset);
    central += name;
  }
  const unsigned where = unsigned(zip.size());
  zip += central;
  u32(zip, 0x06054b50), u16(zip, 0), u16(zip, 0), u16(zip, unsigned(entries.size()));
  u16(zip, unsigned(entries.size())), u32(zip, unsigned(central.size())), u32(zip, where), u16(zip, 0);
  return zip;
}
