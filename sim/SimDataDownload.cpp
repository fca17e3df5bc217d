// The quote server's download service (record type 0x0403): operation 128 lists the
// downloadable markets (66-byte entries), operation 1 sends the K-lines of every asked
// security (a market entry stands for the market's test securities) from a seeded history
// of day, 5-minute and 1-minute bars, then 0x1000. Operations 109, 110 and 111 correct bars of
// one security (1-minute, 5-minute, day): each 40-byte record after the key replaces the bar of
// its time in what later downloads serve, and the request is answered with 0x1000. The end
// record of a bundle of requests (0x1905) is answered with 4 bytes.
//
//   --download-seed N          the history (default 1); the same seed gives the same bars
//   --download-merge 1         K-lines come as sub-code 8 (merge) instead of 1 (replace)
//   --download-deleted CODE    a sub-code 0x10 answer for this code before the end
//   --download-notice TEXT     a server notice (0x0104) before the K-lines
//   --end-answer-length N      the length of the answer to 0x1905 (default 4)
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "sim/SimServer.h"

namespace {

uint32_t Get32(const ByteBuffer& r, size_t at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

struct Market {
  WORD type;
  const char* name;  // GBK
  const char* codes[2];
};
const Market kMarkets[] = {
    {0x1100, "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF", {"600000", "600001"}},  // 上海证券
    {0x1200, "\xC9\xEE\xDB\xDA\xD6\xA4\xC8\xAF", {"000001", "000002"}},  // 深圳证券
};

// Packed minute time: (year - 1990) x 10^8 + MMDDhhmm, unsigned.
uint32_t PackedMinute(int y, int mo, int d, int minuteOfDay) {
  const int yy = y < 2000 ? y % 10 : y % 100 + 10;
  return uint32_t(yy) * 100000000u + uint32_t(mo * 1000000 + d * 10000 + (minuteOfDay / 60) * 100 + minuteOfDay % 60);
}

// The trading days of the history: weekdays of January 2024 (2 ... 31).
std::vector<int> TradingDays() {
  std::vector<int> days;
  for (int d = 2; d <= 31; ++d)
    if ((d - 1) % 7 < 5) days.push_back(d);  // 2024-01-01 was a Monday
  return days;
}

class CSimDataDownload : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    for (const auto& [name, value] : options.extra) {
      if (name == "--download-seed") m_seed = unsigned(std::strtoul(value.c_str(), nullptr, 10));
      else if (name == "--download-merge") m_merge = value == "1";
      else if (name == "--download-deleted") m_deleted = value;
      else if (name == "--download-notice") m_notice = value;
      else if (name == "--end-answer-length") {
        m_endLength = std::atoi(value.c_str());
        if (m_endLength < 2 || m_endLength > 64) {
          error = "--end-answer-length must be 2 to 64";
          return false;
        }
      }
    }
    return true;
  }

  void AddHandlers(CSimServer&, std::map<WORD, Handler>& handlers) override {
    handlers[0x0403] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
    handlers[0x1905] = [this](CSimConnection& c, ByteBuffer&) {
      ByteBuffer end(size_t(m_endLength), 0);
      SimPut16(end, 0, 0x1905);
      c.SendRecord(std::move(end), false);
    };
  }

 private:
  static ByteBuffer Header(const ByteBuffer& request, WORD subCode, size_t length) {
    ByteBuffer r(length, 0);
    SimPut16(r, 0, 0x0403);
    std::memcpy(&r[4], &request[4], 4);  // the requester, echoed
    SimPut16(r, 16, subCode);
    return r;
  }

  void Answer(CSimConnection& c, const ByteBuffer& request) {
    if (request.size() < 62) return;
    const WORD operation = WORD(request[20] | request[21] << 8);
    if (operation == 128) {
      ByteBuffer r = Header(request, 128, 26);
      SimPut32(r, 22, uint32_t(std::size(kMarkets)));
      for (const Market& m : kMarkets) {
        ByteBuffer entry(66, 0);
        SimPut16(entry, 0, m.type);
        std::memcpy(&entry[2], m.name, std::strlen(m.name));
        r.insert(r.end(), entry.begin(), entry.end());
      }
      c.SendRecord(std::move(r));
      return;
    }
    if (operation >= 109 && operation <= 111) {
      Modify(request, operation);
      c.SendRecord(Header(request, 0x1000, 20));
      return;
    }
    if (operation != 1) return;
    const uint32_t period = Get32(request, 22), start = Get32(request, 26), end = Get32(request, 30);
    const uint32_t count = Get32(request, 42);
    if (count > (request.size() - 62) / 8) return;
    if (!m_notice.empty()) {
      ByteBuffer notice(20, 0);
      SimPut16(notice, 0, 0x0104);
      SimPut32(notice, 16, uint32_t(m_notice.size()));
      notice.insert(notice.end(), m_notice.begin(), m_notice.end());
      notice.push_back(0);
      c.SendRecord(std::move(notice));
    }
    for (uint32_t i = 0; i < count; ++i) {
      const BYTE* key = &request[46 + 8 * i];
      const WORD type = WORD(key[0] | key[1] << 8);
      std::string code(reinterpret_cast<const char*>(key + 2), 6);
      code.resize(std::strlen(code.c_str()));
      if (!code.empty()) {
        SendBars(c, request, type, code, period, start, end);
        continue;
      }
      for (const Market& m : kMarkets)
        if (m.type == (type & 0xFFF0))
          for (const char* member : m.codes) SendBars(c, request, WORD(m.type | 1), member, period, start, end);
    }
    if (!m_deleted.empty()) {
      ByteBuffer r = Header(request, 0x10, 20);
      SimPut16(r, 8, 0x1101);
      std::memcpy(&r[10], m_deleted.data(), std::min<size_t>(6, m_deleted.size()));
      c.SendRecord(std::move(r));
    }
    c.SendRecord(Header(request, 0x1000, 20));
  }

  // The corrected bars of the request: the one key after the body, then whole 40-byte records.
  void Modify(const ByteBuffer& request, WORD operation) {
    if (request.size() < 70 || Get32(request, 42) != 1) return;
    const uint32_t period = operation == 109 ? 0xC0 : operation == 110 ? 0x30 : 0x10;
    const WORD type = WORD(request[46] | request[47] << 8);
    std::string code(reinterpret_cast<const char*>(&request[48]), 6);
    code.resize(std::strlen(code.c_str()));
    for (size_t at = 70; at + 40 <= request.size(); at += 40)
      m_corrected[{type, code, period}][Get32(request, at)] = ByteBuffer(request.begin() + long(at), request.begin() + long(at) + 40);
  }

  void SendBars(CSimConnection& c, const ByteBuffer& request, WORD type, const std::string& code, uint32_t period,
                uint32_t start, uint32_t end) {
    if (period != 0x10 && period != 0x30 && period != 0xC0) return;
    std::mt19937 rng(m_seed * 131u + std::hash<std::string>{}(code) % 100000u + period);
    std::vector<uint32_t> times;
    for (int day : TradingDays()) {
      if (period == 0x10) {
        times.push_back(uint32_t(20240000 + 100 + day));
        continue;
      }
      const int step = period == 0x30 ? 5 : 1;
      for (int open : {570, 780})
        for (int m = open + step; m <= open + 120; m += step) times.push_back(PackedMinute(2024, 1, day, m));
    }
    ByteBuffer records;
    int price = 1000 + int(rng() % 1000);
    for (uint32_t t : times) {
      if (start != 0xFFFFFFFFu && (t < start || t > end)) continue;
      const int open = price;
      price = std::max(100, price + int(rng() % 21) - 10);
      ByteBuffer bar(40, 0);
      SimPut32(bar, 0, t);
      SimPut32(bar, 4, uint32_t(open));
      SimPut32(bar, 8, uint32_t(std::max(open, price) + 3));
      SimPut32(bar, 12, uint32_t(std::min(open, price) - 3));
      SimPut32(bar, 16, uint32_t(price));
      SimPut32(bar, 20, uint32_t(price * 10));
      SimPut32(bar, 24, 10 + rng() % 90);
      if (const ByteBuffer* fixed = Corrected(type, code, period, t)) bar = *fixed;
      records.insert(records.end(), bar.begin(), bar.end());
    }
    ByteBuffer r = Header(request, m_merge ? 8 : 1, 26);
    SimPut16(r, 8, type);
    std::memcpy(&r[10], code.data(), std::min<size_t>(6, code.size()));
    SimPut16(r, 18, WORD(period));
    SimPut32(r, 22, uint32_t(records.size()));
    r.insert(r.end(), records.begin(), records.end());
    c.SendRecord(std::move(r));
  }

  const ByteBuffer* Corrected(WORD type, const std::string& code, uint32_t period, uint32_t time) const {
    const auto bars = m_corrected.find({type, code, period});
    if (bars == m_corrected.end()) return nullptr;
    const auto bar = bars->second.find(time);
    return bar == bars->second.end() ? nullptr : &bar->second;
  }

  std::map<std::tuple<WORD, std::string, uint32_t>, std::map<uint32_t, ByteBuffer>> m_corrected;
  unsigned m_seed = 1;
  bool m_merge = false;
  std::string m_deleted, m_notice;
  int m_endLength = 4;
};

}  // namespace

QUELBO_SIM_MODULE(CSimDataDownload, "--download-seed", "--download-merge", "--download-deleted", "--download-notice",
                  "--end-answer-length");
