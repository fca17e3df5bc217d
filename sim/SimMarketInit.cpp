// The simulator's market initialisation: serves the universe of the market model
// (SimUniverse.h: markets of every group with their sub-types, sessions and securities,
// the same for the same seed). A request 0x0101 is answered with one packet per market
// group it concerns; after the login the server can push packets of its own.
//
//   --init-seed N            the universe (default 1)
//   --init-date YYYYMMDD     the trading date sent (default: today)
//   --init-push GROUPS       after the login push the packets of these groups ("1000,8000",
//                            hexadecimal, or "all"); "own": each connection besides the
//                            quotes and info ones gets its own market group's packet
//   --init-subtypes TYPE:N,...  send market TYPE (hexadecimal) with N sub-type records,
//                            the places after its own filled with empty sub-types
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/securities/MarketInitPacket.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

// A text into a zero-padded field, cut at its size.
void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

template <class T>
void Put(ByteBuffer& out, const T& v) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

bool ParseHex(const std::string& text, unsigned& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (text.empty() || *end || v > 0xFFFF) return false;
  value = (unsigned)v;
  return true;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    out.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// The market group of a login's connection code; 0 for the info login and unknown codes.
WORD GroupOfLoginType(WORD type) {
  switch (type) {
    case 0x0102: return 0x1000;
    case 0x0107: return 0x2000;
    case 0x0108: return 0x4000;
    case 0x0109: return 0x8000;
    case 0x010A: return 0x5000;
    default: return 0;
  }
}

WORD GroupOfConnection(int id) {
  static const WORD groups[] = {0, 0x1000, 0x4000, 0, 0x8000, 0x2000, 0x5000};
  return id > 0 && id <= 6 ? groups[id] : 0;
}

class CSimMarketInit : public CSimModule {
 public:
  // The seed and the date (--init-seed, --init-date) are the market model's (SimMarketDay.h).
  bool Configure(const SimOptions& options, std::string& error) override {
    for (const auto& [name, value] : options.extra) {
      if (name == "--init-push") {
        if (value == "all") {
          m_push = {0x1000, 0x2000, 0x4000, 0x5000, 0x8000};
          continue;
        }
        if (value == "own") {
          m_pushOwn = true;
          continue;
        }
        for (const std::string& item : Split(value)) {
          unsigned group;
          if (!ParseHex(item, group) || !group || (group & 0x0FFF))
            return error = "--init-push takes market groups in hexadecimal (1000,8000) or all", false;
          m_push.push_back((WORD)group);
        }
      } else if (name == "--init-subtypes") {
        for (const std::string& item : Split(value)) {
          const size_t colon = item.find(':');
          unsigned type;
          const int n = colon == std::string::npos ? -1 : std::atoi(item.c_str() + colon + 1);
          if (colon == std::string::npos || !ParseHex(item.substr(0, colon), type) || n < 1 || n > 255)
            return error = "--init-subtypes takes TYPE:N,... (hexadecimal type, 1 to 255 sub-types)", false;
          m_padTo[(WORD)type] = n;
        }
      }
    }
    m_universe = &m_server->Market().Universe();
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[INIT_PACKET_TYPE] = [this](CSimConnection& c, ByteBuffer& r) { OnRequest(c, r); };
  }

  void OnLoggedIn(CSimConnection& c) override {
    for (WORD g : m_push) c.SendRecord(Packet(g, RequestHeader{}, 3));
    if (m_pushOwn)
      if (const WORD g = GroupOfLoginType(c.LoginType()); g && g != 0x1000) c.SendRecord(Packet(g, RequestHeader{}, 3));
  }

 private:
  // The group asked for: that of the first market the request names, else that of its
  // target connection, else that of the connection it came on (the terminal's batching sender
  // clears the target before a request goes out); every group when none names one.
  void OnRequest(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (r.size() < sizeof h) return;
    std::memcpy(&h, r.data(), sizeof h);
    WORD group = GroupOfConnection(h.m_cRouting >> 2);
    InitRequestHead head{};
    if (r.size() >= sizeof h + sizeof head + sizeof(InitRequestEntry)) {
      std::memcpy(&head, r.data() + sizeof h, sizeof head);
      InitRequestEntry e;
      std::memcpy(&e, r.data() + sizeof h + sizeof head, sizeof e);
      if (head.m_nEntries > 0 && e.m_wType) group = e.m_wType & 0xF000;
    }
    if (!group) group = GroupOfLoginType(c.LoginType());
    if (group) return c.SendRecord(Packet(group, h, 0));
    if ((h.m_cRouting >> 2) == 3 || c.LoginType() == 0x010B) return;  // the info server describes no market
    for (WORD g : {0x1000, 0x2000, 0x4000, 0x5000, 0x8000}) c.SendRecord(Packet(g, h, 0));
  }

  ByteBuffer Packet(WORD group, const RequestHeader& request, WORD option) const {
    ByteBuffer blocks;
    SHORT count = 0;
    for (const SimInitMarket& m : m_universe->Markets())
      if ((m.type & 0xF000) == group) {
        AppendBlock(blocks, m);
        ++count;
      }
    RequestHeader h = request;
    h.m_wType = INIT_PACKET_TYPE;
    h.m_nCount = count;
    h.m_wOption = option;
    ByteBuffer out;
    Put(out, h);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
  }

  void AppendBlock(ByteBuffer& out, const SimInitMarket& m) const {
    std::vector<MarketSubType> subs;
    std::vector<std::pair<WORD, const SimSecurity*>> securities;
    uLong crc = crc32(0, nullptr, 0);
    for (const SimSubType& s : m.subTypes) {
      subs.push_back(s.record);
      for (const SimSecurity& x : s.securities) {
        securities.push_back({s.record.m_wType, &x});
        crc = crc32(crc, reinterpret_cast<const Bytef*>(x.code.data()), (uInt)x.code.size());
      }
    }
    auto pad = m_padTo.find(m.type);
    if (pad != m_padTo.end())
      while ((int)subs.size() < pad->second) {
        MarketSubType empty{};
        std::snprintf(empty.m_szName, sizeof empty.m_szName, "#%d", (int)subs.size());
        empty.m_wType = (WORD)(m.type | (subs.size() & 0xF));
        empty.m_nFirstIndex = (SHORT)securities.size();
        subs.push_back(empty);
      }
    InitMarketBlockHead head{};
    CopyText(head.m_szName, sizeof head.m_szName, m.name);
    head.m_wType = m.type;
    head.m_nSubTypes = (SHORT)subs.size();
    head.m_lDate = m_universe->Date();
    head.m_dwCrc = (DWORD)crc;
    Put(out, head);
    for (const MarketSubType& s : subs) Put(out, s);
    Put(out, (SHORT)securities.size());
    Put(out, (SHORT)0);
    for (const auto& [type, x] : securities) {
      InitStockEntry e{};
      CopyText(e.m_szName, sizeof e.m_szName, x->name);
      e.m_Key.m_wMarketType = type;
      std::memset(e.m_Key.m_szCode, ' ', sizeof e.m_Key.m_szCode);
      std::memcpy(e.m_Key.m_szCode, x->code.data(), std::min<size_t>(x->code.size(), 6));
      e.m_lPrevClose = x->close;
      e.m_dwAvgVolume = x->volume;
      Put(out, e);
    }
  }

  CSimServer* m_server = nullptr;
  const CSimUniverse* m_universe = nullptr;
  std::vector<WORD> m_push;
  bool m_pushOwn = false;
  std::map<WORD, int> m_padTo;
};

}  // namespace

QUELBO_SIM_MODULE(CSimMarketInit, "--init-seed", "--init-date", "--init-push", "--init-subtypes");
