// The whole-market selection benchmarks' store: a temporary installation of real day files
// (5000 securities of 2500 bars unless QUELBO_BENCH_SECURITIES says otherwise, about 100 KB
// each, written once and removed at exit) with the formulas they run, and the plain one-pass
// loop that reads a file and finds the crossings of its averages, set beside the engine.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"
#include "platform/sys/files/File.h"
#include "platform/sys/files/PathMap.h"

namespace jobstore {

constexpr int kJobBars = 2500;
constexpr WORD kJobMarket = 0x1100;

inline int SecurityCount() {
  const char* text = std::getenv("QUELBO_BENCH_SECURITIES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 5000;
}

using Clock = std::chrono::steady_clock;
inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The i-th weekday from 3 January 2000 as YYYYMMDD: the store keeps real dates.
inline DWORD TradingDay(int i) {
  const int weeks = i / 5, day = i % 5;
  std::tm t{};
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 3 + weeks * 7 + day;
  t.tm_hour = 12;
  std::mktime(&t);
  return DWORD((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

// The temporary installation: a market of N securities and a day file for each.
class JobStore {
 public:
  static JobStore& Get() {
    static JobStore* store = new JobStore();
    return *store;
  }
  const std::vector<std::string>& Files() const { return m_files; }
  MarketInfo* Market() const { return m_market; }
  CExpressionMap& Formulas() { return m_formulas; }
  bool Ok() const { return m_ok; }
  // Drops the files' pages from the page cache (clean pages need no privileges).
  void DropPages() const {
    for (const std::string& file : m_files) {
      const int fd = open(file.c_str(), O_RDONLY);
      if (fd < 0) continue;
      posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      close(fd);
    }
  }

 private:
  JobStore() {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/quelbo-wholejob-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return;
    m_home = dir;
    std::atexit([] { Get().Remove(); });
    setenv("QUELBO_HOME", m_home.c_str(), 1);
    std::filesystem::create_directories(m_home + "/Setting");
    std::ofstream(m_home + "/Setting/ZindleStar.ini", std::ios::binary)
        << "[\xCA\xFD\xBE\xDD\xB6\xC1\xC8\xA1\xC2\xB7\xBE\xB6]\r\n"  // 数据读取路径
        << "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD=" << m_home << "/\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD\r\n"  // 盘后数据=…/行情数据
        << "\xC5\xCC\xD6\xD0\xCA\xFD\xBE\xDD=\r\n";  // 盘中数据=
    InstallDefaultAllocHooks();
    InstallFormulaLibrary();
    m_market = MakeMarket(SecurityCount());
    std::vector<DWORD> days(static_cast<size_t>(kJobBars));
    for (int i = 0; i < kJobBars; ++i) days[size_t(i)] = TradingDay(i);
    for (int s = 0; s < SecurityCount(); ++s) {
      const StockKey& key = m_market->GetStockAt(s)->m_Key;
      std::vector<KLineRecord> bars = SyntheticBars(s, kJobBars);
      for (int i = 0; i < kJobBars; ++i) bars[size_t(i)].m_dwTime = days[size_t(i)];
      CString path;
      GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
      std::vector<BYTE> bytes(bars.size() * KLINE_RECORD_SIZE);
      WriteKLineRecords(bars.data(), int(bars.size()), bytes.data(), bytes.size());
      CFile* file = OpenDataFile(path, FALSE);
      if (!file) return;
      // A full disk or a vanished folder leaves the store unwritten: the benchmarks that
      // need it say so, and the folder still goes at exit.
      try {
        file->Write(bytes.data(), UINT(bytes.size()));
        file->Close();
      } catch (CFileException* e) {
        e->Delete();
        file->Abort();
        delete file;
        std::fprintf(stderr, "the store could not write %s\n", path.GetString());
        return;
      }
      delete file;
      m_files.push_back(QMapPath(path));
    }
    AddFormula("MACROSS", "X:CROSS(MA(C,5),MA(C,20));");
    AddFormula("ALWAYS", "X:C>0;");
    m_ok = true;
  }
  void Remove() {
    std::error_code ec;
    if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
  }
  static MarketInfo* MakeMarket(int count) {
    RemoveMarketInfo(kJobMarket);
    auto* m = new MarketInfo(kJobMarket);
    m->m_dwDate = 20121231;
    m->m_nSubTypeCount = 1;
    MarketSubType& sub = m->m_SubTypes[0];
    sub.m_wType = WORD(kJobMarket | 1);
    sub.m_nStockCount = SHORT(count);
    m->ResizeStockArray(WORD(count));
    for (int i = 0; i < count; ++i) {
      StockRecord* r = m->GetStockAt(i);
      char code[12];
      std::snprintf(code, sizeof code, "%06d", 600000 + i);
      r->m_Key.Set(sub.m_wType, code);
      std::snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
      m->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
    }
    AddMarketInfo(m);
    return m;
  }
  void AddFormula(const char* name, const char* text) {
    auto* f = new CExpression();
    f->name = name;
    f->type = FormulaTech;
    f->source = text;
    if (f->Compile() != 0) {
      delete f;
      return;
    }
    m_formulas.SetAt(name, FormulaTech, new CExpValue(f));
  }

  std::string m_home;
  std::vector<std::string> m_files;
  MarketInfo* m_market = nullptr;
  CExpressionMap m_formulas;
  bool m_ok = false;
};

// The crossings of the 5- and 20-bar averages in one file (over its first `bars` records),
// read and scanned in one pass.
inline long long PlainFileCrossings(const std::string& file, int bars = kJobBars) {
  static thread_local std::vector<BYTE> bytes;
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  bytes.resize(size_t(kJobBars) * KLINE_RECORD_SIZE + 1);
  const ssize_t n = read(fd, bytes.data(), bytes.size());
  close(fd);
  if (n <= 0) return 0;
  const BYTE* records = bytes.data();
  return CountAverageCrossings(std::min(bars, int(n / KLINE_RECORD_SIZE)), [records](int i) {
    INT32 raw;
    std::memcpy(&raw, records + size_t(i) * KLINE_RECORD_SIZE + 16, 4);  // the close
    return raw / 1000.0;
  });
}

}  // namespace jobstore
