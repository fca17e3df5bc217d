// The simulator's share of the start-up transfer: configuration files and plug-ins from a
// folder, the system blocks, ex-rights and finance data of its synthetic market, zip archives
// of the user folders, and, after the login, a server configuration and a block file.
//
//   --transfer-dir DIR          files asked for by name (0x0505, 0x0708) come from here; a
//                               missing one is answered with length 0 (hkstatic.dat and
//                               broker.ini from the market model); a "sysblock" there
//                               replaces the system blocks made from the market model
//   --transfer-date YYYYMMDD    the date of the data files and archives (default 20240102);
//                               a request that already carries it gets no answer
//   --transfer-log FILE         append one line per transfer request: "TYPE HEX" (the type in
//                               hexadecimal, then every byte of the request)
//   --server-config FILE        after the login send FILE's text as the server configuration
//   --server-config-target PATH the file that configuration updates (default
//                               "Setting\\ServerConfig.ini")
//   --block-file NAME:FILE      after the login send FILE as the block NAME
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/securities/MarketType.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

void PutInt(ByteBuffer& r, size_t offset, int32_t n) {
  for (int i = 0; i < 4; ++i) r[offset + i] = BYTE(static_cast<uint32_t>(n) >> (8 * i));
}
void PutShort(ByteBuffer& r, size_t offset, int16_t n) {
  r[offset] = BYTE(n & 0xFF);
  r[offset + 1] = BYTE(static_cast<uint16_t>(n) >> 8);
}
void PutFloat(ByteBuffer& r, size_t offset, float f) {
  int32_t n;
  std::memcpy(&n, &f, 4);
  PutInt(r, offset, n);
}
void PutText(ByteBuffer& r, size_t offset, size_t field, const std::string& s) {
  std::memcpy(&r[offset], s.data(), std::min(field, s.size()));
}
int32_t ReadInt(const ByteBuffer& r, size_t offset) {
  if (offset + 4 > r.size()) return 0;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(r[offset + i]) << (8 * i);
  return static_cast<int32_t>(n);
}
std::string ReadText(const ByteBuffer& r, size_t offset, size_t field) {
  if (offset >= r.size()) return {};
  const size_t n = std::min(field, r.size() - offset);
  const char* p = reinterpret_cast<const char*>(r.data() + offset);
  return std::string(p, strnlen(p, n));
}
// The answer's header: the request's type, sequence and requester key.
ByteBuffer AnswerTo(const ByteBuffer& request, size_t length) {
  ByteBuffer r(length, 0);
  std::memcpy(r.data(), request.data(), std::min<size_t>(8, request.size()));
  r[3] = 0;
  return r;
}
// The file part of a name sent with either slash.
std::string FilePart(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A zip archive of stored (uncompressed) files.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out, central;
  auto u16 = [](std::string& to, uint32_t v) { to += char(v & 0xFF), to += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& to, uint32_t v) { u16(to, v & 0xFFFF), u16(to, v >> 16); };
  for (const auto& [name, data] : files) {
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    auto common = [&](std::string& to) {
      u16(to, 10), u16(to, 0), u16(to, 0), u16(to, 0), u16(to, 0x21);
      u32(to, crc), u32(to, uint32_t(data.size())), u32(to, uint32_t(data.size())), u16(to, uint32_t(name.size())),
          u16(to, 0);
    };
    const uint32_t local = uint32_t(out.size());
    u32(out, 0x04034b50);
    common(out);
    out += name + data;
    u32(central, 0x02014b50), u16(central, 20);
    common(central);
    u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, local);
    central += name;
  }
  const uint32_t at = uint32_t(out.size());
  out += central;
  u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, uint32_t(files.size())), u16(out, uint32_t(files.size()));
  u32(out, uint32_t(central.size())), u32(out, at), u16(out, 0);
  return out;
}

// The system blocks of the market model (SimSystemBlocks), listed in block.def under "\xD0\xD0\xD2\xB5\xB0\xE5\xBF\xE9", each a .blk file  // 行业板块
// (the magic 888, then the members' keys), packed as the archive the Block folder takes.
std::string SystemBlocksArchive(const CSimUniverse& universe) {
  std::string catalogue = "[\xD0\xD0\xD2\xB5\xB0\xE5\xBF\xE9]\r\n";  // 行业板块
  std::vector<std::pair<std::string, std::string>> files;
  const int32_t magic = 888;
  for (const auto& [trade, keys] : SimSystemBlocks(universe.Markets())) {
    catalogue += trade + "=\r\n";
    files.push_back({trade + ".blk", std::string(reinterpret_cast<const char*>(&magic), 4) +
                                         std::string(reinterpret_cast<const char*>(keys.data()), keys.size() * sizeof(StockKey))});
  }
  files.insert(files.begin(), {"block.def", catalogue});
  return StoredZip(files);
}

// The information tree of the simulated provider: two news popups under one path, whose items
// are title lists of the info server named in the installation's infopath.ini, items straight
// in the news menu, a custom popup inside the information menu and a system section that no
// menu shows.
const char kInfoTree[] =
    "[\xBB\xA6\xC9\xEE\xD7\xCA\xD1\xB6-\xB9\xAB\xCB\xBE\xB9\xAB\xB8\xE6]\r\n"  // [沪深资讯-公司公告]
    "\xBD\xF1\xC8\xD5\xB9\xAB\xB8\xE6=\xCA\xD0\xB3\xA1\xD2\xAA\xCE\xC5;info\r\n"  // 今日公告=市场要闻;info
    "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5=\r\n"  // 菜单分割条
    "\xC0\xFA\xCA\xB7\xB9\xAB\xB8\xE6=\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5;info\r\n"  // 历史公告=公司新闻;info
    "[\xBB\xA6\xC9\xEE\xD7\xCA\xD1\xB6-\xD0\xD0\xD2\xB5\xD1\xD0\xBE\xBF]\r\n"  // [沪深资讯-行业研究]
    "\xD0\xD0\xD2\xB5\xB6\xAF\xCC\xAC=\xCA\xD0\xB3\xA1\xD2\xAA\xCE\xC5;info\r\n"  // 行业动态=市场要闻;info
    "[\xCC\xED\xBC\xD3\xD7\xCA\xC1\xCF\xD7\xD3\xB2\xCB\xB5\xA5]\r\n"  // [添加资料子菜单]
    "\xB2\xC6\xBE\xAD\xC8\xD5\xC0\xFA=info/cjrl.htm;urlie\r\n"
    "[\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5-\xD7\xCA\xD1\xB6(&I)-\xC8\xAF\xC9\xCC\xD1\xD0\xBE\xBF]\r\n"  // [添加主菜单-资讯(&I)-券商研究]
    "\xB3\xBF\xBB\xE1\xBC\xCD\xD2\xAA=info/chjy.htm;urlie\r\n"
    "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5=\r\n"
    "\xB2\xDF\xC2\xD4\xD6\xDC\xB1\xA8=info/clzb.htm;urlie\r\n"
    "[_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_]\r\n"  // [_系统信息_]
    "\xB0\xE6\xB1\xBE=1\r\n";

// The provider's help pages, named in the system section of its information tree: the online
// help, the customer-service page and the home page, all served by the simulator's web
// provider at `webHost` ("http://127.0.0.1:port").
std::string InfoTreeText(const std::string& webHost) {
  return std::string(kInfoTree) +
         "\xCD\xF8\xC9\xCF\xB0\xEF\xD6\xFA=" + webHost + "/download/hqhelp/help.htm;url\r\n" +  // 网上帮助
         "\xBF\xCD\xB7\xFE\xD6\xD0\xD0\xC4=" + webHost + "/service/index.htm\r\n" +           // 客服中心
         "\xD6\xF7\xD2\xB3=" + webHost + "/index.htm\r\n";                                   // 主页
}

// The news ticker's text items: two values make the text, a third is the link it opens (a
// web address, or "#argument#number" for a handler of the terminal).
const char kDynNews[] =
    "[1]\r\ntitle=\xC4\xA3\xC4\xE2\xD0\xD0\xC7\xE9\r\ntext=\xD0\xD0\xC7\xE9\xD3\xC9\xC4\xA3\xC4\xE2\xB7\xFE\xCE\xF1\xC6\xF7\xCC\xE1\xB9\xA9\r\n"  // [1]\r\ntitle=模拟行情\r\ntext=行情由模拟服务器提供\r\n
    "[2]\r\ntitle=\xBD\xBB\xD2\xD7\xCC\xE1\xCA\xBE\r\ntext=\xBD\xF1\xC8\xD5\xBB\xA6\xC9\xEE\xC1\xBD\xCA\xD0\xD5\xFD\xB3\xA3\xBD\xBB\xD2\xD7\r\nlink=http://127.0.0.1/notice.htm\r\n"  // [2]\r\ntitle=交易提示\r\ntext=今日沪深两市正常交易\r\nlink=http://127.0.0.1/notice.htm\r\n
    "[3]\r\ntitle=\xB7\xE7\xCF\xD5\xCC\xE1\xCA\xBE\r\ntext=\xB9\xC9\xCA\xD0\xD3\xD0\xB7\xE7\xCF\xD5\xA3\xAC\xCD\xB6\xD7\xCA\xD0\xE8\xBD\xF7\xC9\xF7\r\n"  // [3]\r\ntitle=风险提示\r\ntext=股市有风险，投资需谨慎\r\n
    // A handler link: the page of that name opens.
    "[4]\r\ntitle=\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0\r\ntext=\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF\xD2\xBB\xC0\xC0\r\nlink=#\xD7\xCA\xC1\xCF\xE4\xAF\xC0\xC0#2\r\n";  // [4]\r\ntitle=资料浏览\r\ntext=个股资料一览\r\nlink=#资料浏览#2\r\n

class CSimTransfer : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    auto option = [&options](const char* name) {
      const auto it = options.extra.find(name);
      return it == options.extra.end() ? std::string() : it->second;
    };
    m_dir = option("--transfer-dir");
    // The help pages of the information tree are the simulator's own web provider's.
    if (const std::string http = option("--http-port"); !http.empty()) m_webHost = "http://127.0.0.1:" + http;
    m_log = option("--transfer-log");
    const std::string date = option("--transfer-date");
    if (!date.empty()) {
      m_date = std::atoi(date.c_str());
      if (m_date < 19900101 || m_date > 99991231) {
        error = "--transfer-date takes YYYYMMDD";
        return false;
      }
    }
    const std::string config = option("--server-config");
    if (!config.empty() && !ReadSimFile(config, m_configText)) {
      error = "cannot read the server configuration " + config;
      return false;
    }
    m_sendConfig = !config.empty();
    const std::string target = option("--server-config-target");
    if (!target.empty()) m_configTarget = target;
    const std::string block = option("--block-file");
    if (!block.empty()) {
      const size_t colon = block.find(':');
      if (colon == std::string::npos || colon == 0 || !ReadSimFile(block.substr(colon + 1), m_blockBytes)) {
        error = "--block-file takes NAME:FILE of a readable file";
        return false;
      }
      m_blockName = block.substr(0, colon);
    }
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[0x0505] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerFile(c, r); };
    handlers[0x0708] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerPlugin(c, r); };
    handlers[0x0806] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerSystemBlocks(c, r); };
    handlers[0x0803] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerExRights(c, r); };
    handlers[0x0801] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerFinance(c, r); };
    handlers[0x0808] = [this](CSimConnection& c, ByteBuffer& r) { Logged(r), AnswerArchive(c, r); };
    handlers[0x0103] = [this](CSimConnection&, ByteBuffer& r) { Logged(r); };
    handlers[0x0502] = [this](CSimConnection&, ByteBuffer& r) { Logged(r); };
  }

  void OnLoggedIn(CSimConnection& connection) override {
    if (m_sendConfig) {
      ByteBuffer r(280, 0);
      r[0] = 0x05, r[1] = 0x04;
      PutText(r, 20, 256, m_configTarget);
      PutInt(r, 276, int32_t(m_configText.size()));
      r.insert(r.end(), m_configText.begin(), m_configText.end());
      connection.SendRecord(std::move(r));
    }
    if (!m_blockName.empty()) {
      ByteBuffer r(52, 0);
      r[0] = 0x08, r[1] = 0x04;
      PutInt(r, 4, 27190);
      PutText(r, 16, 32, m_blockName);
      PutInt(r, 48, int32_t(m_blockBytes.size()));
      r.insert(r.end(), m_blockBytes.begin(), m_blockBytes.end());
      connection.SendRecord(std::move(r));
    }
  }

 private:
  void Logged(const ByteBuffer& r) const {
    if (m_log.empty() || r.size() < 2) return;
    std::string line;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", unsigned(r[0] | r[1] << 8));
    line = hex;
    for (BYTE b : r) std::snprintf(hex, sizeof hex, "%02x", b), line += hex;
    if (FILE* f = std::fopen(m_log.c_str(), "ab")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
  // A name from a request, usable inside the folder.
  bool Load(const std::string& name, std::string& bytes) const {
    if (m_dir.empty() || name.empty() || name.find("..") != std::string::npos) return false;
    return ReadSimFile(m_dir + "/" + name, bytes);
  }
  static ByteBuffer FileRecord(const ByteBuffer& request, const std::string& bytes) {
    ByteBuffer r = AnswerTo(request, 420);
    PutInt(r, 416, int32_t(bytes.size()));
    r.insert(r.end(), bytes.begin(), bytes.end());
    return r;
  }

  void AnswerFile(CSimConnection& c, const ByteBuffer& request) {
    const std::string name = FilePart(ReadText(request, 228, 192));
    std::string bytes;
    if (!Load(name, bytes)) {
      if (name == "InfoTree.ini") bytes = InfoTreeText(m_webHost);
      if (name == "dynnews.ini") bytes = kDynNews;
      // The Hong Kong static data and the broker table come from the market model.
      if (name == "hkstatic.dat") bytes = SimHKStaticFile(m_server->Market().Universe());
      if (name == "broker.ini") bytes = SimBrokerIni();
    }
    ByteBuffer r = FileRecord(request, bytes);
    PutText(r, 224, 192, "Setting\\" + name);
    c.SendRecord(std::move(r));
  }
  void AnswerPlugin(CSimConnection& c, const ByteBuffer& request) {
    const std::string name = ReadText(request, 36, 256);
    std::string bytes;
    if (!Load(name, bytes)) return;
    ByteBuffer r = AnswerTo(request, 284);
    PutInt(r, 20, int32_t(bytes.size()) + 1000);  // the version: the server's own number
    PutText(r, 24, 256, name);
    PutInt(r, 280, int32_t(bytes.size()));
    r.insert(r.end(), bytes.begin(), bytes.end());
    c.SendRecord(std::move(r));
  }
  bool Stale(const ByteBuffer& request) const { return ReadInt(request, 20) < m_date; }

  void AnswerSystemBlocks(CSimConnection& c, const ByteBuffer& request) {
    if (!Stale(request)) return;
    std::string bytes;
    if (!Load("sysblock", bytes)) bytes = SystemBlocksArchive(m_server->Market().Universe());
    c.SendRecord(FileRecord(request, bytes));
  }
  // The ex-rights events of the market model's histories (every tenth A share), one group per
  // security: its key, 8 zero bytes, 20-byte records (local midnight of the date, bonus
  // ratio, rights ratio, rights price, dividend) and -1.
  void AnswerExRights(CSimConnection& c, const ByteBuffer& request) {
    if (!Stale(request)) return;
    ByteBuffer r = AnswerTo(request, 20);
    const CSimUniverse& universe = m_server->Market().Universe();
    for (const StockKey& key : universe.AllKeys()) {
      CSimUniverse::Listing listing;
      if (!universe.Find(key, listing)) continue;
      const std::vector<SimExRights> events =
          SimHistoryEvents(universe.Seed(), m_server->Market().HistoryDate(), key, listing);
      if (events.empty()) continue;
      ByteBuffer group(16 + 20 * events.size() + 4, 0);
      std::memcpy(group.data(), &key, sizeof key);
      for (size_t i = 0; i < events.size(); ++i) {
        const SimExRights& e = events[i];
        struct tm day {};
        day.tm_year = e.date / 10000 - 1900, day.tm_mon = e.date / 100 % 100 - 1, day.tm_mday = e.date % 100;
        day.tm_isdst = -1;
        PutInt(group, 16 + 20 * i, static_cast<int32_t>(mktime(&day)));
        PutFloat(group, 20 + 20 * i, e.bonus), PutFloat(group, 24 + 20 * i, 0.0f), PutFloat(group, 28 + 20 * i, 0.0f);
        PutFloat(group, 32 + 20 * i, e.dividend);
      }
      PutInt(group, 16 + 20 * events.size(), -1);
      r.insert(r.end(), group.begin(), group.end());
    }
    r.insert(r.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    PutInt(r, 16, int32_t(r.size() - 20));
    c.SendRecord(std::move(r));
  }
  // The share capital of every stock of the market model: total shares (field 11151) and the
  // tradable A or B shares (11157, 11155) in ten thousands; the other fields fixed numbers.
  void AnswerFinance(CSimConnection& c, const ByteBuffer& request) {
    if (!Stale(request)) return;
    ByteBuffer r = AnswerTo(request, 20);
    const CSimUniverse& universe = m_server->Market().Universe();
    int count = 0;
    for (const StockKey& key : universe.AllKeys()) {
      CSimUniverse::Listing listing;
      if (!universe.Find(key, listing) || IsStockIndexType(key.m_wMarketType) || count == 32767) continue;
      const SimShareCapital capital = SimShareCapitalOf(universe.Seed(), key, listing);
      ByteBuffer record(168, 0);
      std::memcpy(record.data(), &key, sizeof key);
      record[8] = 0x01;  // the record's flag word
      for (int i = 0; i < 39; ++i) PutFloat(record, 12 + 4 * i, float(1000 + i));
      const bool bShares = (key.m_wMarketType & 0xF) == 2;
      PutFloat(record, 12 + 4 * (3 - 1), capital.total);
      PutFloat(record, 12 + 4 * (7 - 1), bShares ? capital.tradable : 0.0f);
      PutFloat(record, 12 + 4 * (9 - 1), bShares ? 0.0f : capital.tradable);
      r.insert(r.end(), record.begin(), record.end());
      ++count;
    }
    PutShort(r, 16, int16_t(count));
    c.SendRecord(std::move(r));
  }
  void AnswerArchive(CSimConnection& c, const ByteBuffer& request) {
    if (!Stale(request)) return;
    const std::string name = ReadText(request, 24, 256);
    std::vector<std::pair<std::string, std::string>> files{{"readme.txt", "archive " + name + "\r\n"}};
    // The settings archive brings the information tree that the news and custom menus show.
    if (name == "_selfSetting.zip") files.push_back({"InfoTree.ini", InfoTreeText(m_webHost)});
    ByteBuffer r = FileRecord(request, StoredZip(files));
    PutInt(r, 16, m_date);
    PutInt(r, 28, ReadInt(request, 280));
    PutText(r, 224, 192, name);
    c.SendRecord(std::move(r));
  }

  CSimServer* m_server = nullptr;
  std::string m_dir, m_log;
  std::string m_webHost = "http://127.0.0.1";
  int32_t m_date = 20240102;
  bool m_sendConfig = false;
  std::string m_configText;
  std::string m_configTarget = "Setting\\ServerConfig.ini";
  std::string m_blockName, m_blockBytes;
};

}  // namespace

QUELBO_SIM_MODULE(CSimTransfer, "--transfer-dir", "--transfer-date", "--transfer-log", "--server-config",
                  "--server-config-target", "--block-file");
