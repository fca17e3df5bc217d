// The quote server's download service (record type 0x0403): operation 128 lists the
// downloadable markets (66-byte entries: every market of the universe), operation 1 sends the
// K-lines of every asked security (a market entry stands for every security of the market)
// of its completed history in the market model (SimHistoryBars.h: the day bars of ten years,
// the 5-minute and 1-minute bars of the last sessions) inside the asked range, then 0x1000. Operations 109, 110 and 111 correct bars of
// one security (1-minute, 5-minute, day): each 40-byte record after the key replaces the bar of
// its time in what later downloads serve, and the request is answered with 0x1000. The end
// record of a bundle of requests (0x1905) is answered with 4 bytes.
//
//   --download-merge 1         K-lines come as sub-code 8 (merge) instead of 1 (replace)
//   --download-deleted CODE    a sub-code 0x10 answer for this code before the end
//   --download-notice TEXT     a server notice (0x0104) before the K-lines
//   --end-answer-length N      the length of the answer to 0x1905 (default 4)
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/local/KLineRequest.h"
#include "sim/SimHistoryBars.h"
#include "sim/SimServer.h"

namespace {

uint32_t Get32(const ByteBuffer& r, size_t at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

class CSimDataDownload : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    for (const auto& [name, value] : options.extra) {
      if (name == "--download-merge") m_merge = value == "1";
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

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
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
      const std::vector<SimInitMarket>& markets = m_server->Market().Universe().Markets();
      ByteBuffer r = Header(request, 128, 26);
      SimPut32(r, 22, uint32_t(markets.size()));
      for (const SimInitMarket& m : markets) {
        ByteBuffer entry(66, 0);
        SimPut16(entry, 0, m.type);
        std::memcpy(&entry[2], m.name, std::min<size_t>(63, std::strlen(m.name)));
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
      // The head, the text and its zero, in one piece.
      ByteBuffer notice(20 + m_notice.size() + 1, 0);
      SimPut16(notice, 0, 0x0104);
      SimPut32(notice, 16, uint32_t(m_notice.size()));
      std::memcpy(&notice[20], m_notice.data(), m_notice.size());
      c.SendRecord(std::move(notice));
    }
    const CSimUniverse& universe = m_server->Market().Universe();
    for (uint32_t i = 0; i < count; ++i) {
      StockKey key{};
      std::memcpy(&key, &request[46 + 8 * i], sizeof key);
      if (!SimCodeOfKey(key).empty()) {
        SendBars(c, request, key, period, start, end);
        continue;
      }
      bool known = false;
      for (const SimInitMarket& m : universe.Markets()) {
        if (m.type != (key.m_wMarketType & 0xFFF0)) continue;
        known = true;
        for (const SimSubType& sub : m.subTypes)
          for (const SimSecurity& security : sub.securities) {
            StockKey member{};
            member.m_wMarketType = sub.record.m_wType;
            std::memcpy(member.m_szCode, security.code.data(), std::min(security.code.size(), sizeof member.m_szCode));
            SendBars(c, request, member, period, start, end);
          }
      }
      if (!known) m_server->Log("download of a market the universe lacks: " + std::to_string(key.m_wMarketType));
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

  // The security's bars of the period inside [start, end] (all of them for the range's
  // marker), with the corrections made so far in place of the model's bars of their times.
  void SendBars(CSimConnection& c, const ByteBuffer& request, const StockKey& key, uint32_t period, uint32_t start,
                uint32_t end) {
    const std::string code = SimCodeOfKey(key);
    CSimUniverse::Listing listing;
    const CSimUniverse& universe = m_server->Market().Universe();
    if (!universe.Find(key, listing)) return m_server->Log("download for an unknown security " + code);
    // Drawn without keeping it: a whole market's history would otherwise stay in memory.
    const SimHistory history = m_server->Market().DrawHistory(key);
    std::vector<KLineRecord> bars;
    if (!SimHistoryKLines(universe.Seed(), key, listing, history, WORD(period), bars)) return;
    ByteBuffer records;
    records.reserve(bars.size() * KLINE_RECORD_SIZE);
    for (const KLineRecord& bar : bars) {
      if (start != DOWNLOAD_RANGE_ALL && (bar.m_dwTime < start || bar.m_dwTime > end)) continue;
      ByteBuffer record(KLINE_RECORD_SIZE, 0);
      WriteKLineRecord(bar, record.data(), record.size());
      if (const ByteBuffer* fixed = Corrected(key.m_wMarketType, code, period, bar.m_dwTime)) record = *fixed;
      records.insert(records.end(), record.begin(), record.end());
    }
    ByteBuffer r = Header(request, m_merge ? 8 : 1, 26);
    SimPut16(r, 8, key.m_wMarketType);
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
  CSimServer* m_server = nullptr;
  bool m_merge = false;
  std::string m_deleted, m_notice;
  int m_endLength = 4;
};

}  // namespace

QUELBO_SIM_MODULE(CSimDataDownload, "--download-merge", "--download-deleted", "--download-notice",
                  "--end-answer-length");
