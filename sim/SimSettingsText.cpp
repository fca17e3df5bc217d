// The server's settings text: after a login the server sends the client an ini-format text
// of settings (info tree, server lists, user rights...). The record has the login answer's
// layout: a 20-byte header whose type is the connection's login type, the signed 32-bit
// text length at offset 20, the text from offset 24 and one zero byte; it goes uncompressed.
//
//   --settings-text FILE       the text to send after every login (GBK bytes as they are)
//   --settings-text-type N     the record's type (decimal or 0x hexadecimal; default 0x102)

#include "sim/SimServer.h"

namespace {

class CSimSettingsText : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    auto type = options.extra.find("--settings-text-type");
    if (type != options.extra.end()) {
      char* end = nullptr;
      unsigned long value = std::strtoul(type->second.c_str(), &end, 0);
      if (!end || *end || value > 0xFFFF) {
        error = "--settings-text-type takes a 16-bit record type";
        return false;
      }
      m_type = static_cast<WORD>(value);
    }
    auto file = options.extra.find("--settings-text");
    if (file == options.extra.end()) return true;
    if (!ReadSimFile(file->second, m_text)) {
      error = "cannot read the settings text file " + file->second;
      return false;
    }
    m_enabled = true;
    return true;
  }

  void OnLoggedIn(CSimConnection& connection) override {
    if (!m_enabled) return;
    ByteBuffer record(24, 0);
    record[0] = BYTE(m_type & 0xFF);
    record[1] = BYTE(m_type >> 8);
    const auto length = static_cast<int32_t>(m_text.size());
    for (int i = 0; i < 4; ++i) record[20 + i] = BYTE(static_cast<uint32_t>(length) >> (8 * i));
    record.insert(record.end(), m_text.begin(), m_text.end());
    record.push_back(0);
    connection.SendRecord(std::move(record), false);
  }

 private:
  bool m_enabled = false;
  WORD m_type = 0x102;
  std::string m_text;
};

}  // namespace

QUELBO_SIM_MODULE(CSimSettingsText, "--settings-text", "--settings-text-type");
