// Helpers of the import tests: files on disk, zip archives, K-line records, and a window
// that takes the installation's progress notices and can stop the job.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DatastoreTestUtil.h"
#include "ZipArchive.h"
#include "core/securities/StockKey.h"
#include "datastore/download/DadFileReader.h"
#include "datastore/download/InstallProgress.h"
#include "core/tables/KLineRecord.h"
#include "platform/platform.h"

namespace importtest {

inline std::string Dir(const std::string& name) {
  const std::string dir = TestHome() + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
inline void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
template <class T>
void Put(std::string& s, const T& v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
inline std::string Records(const std::vector<KLineRecord>& records) {
  std::string s;
  for (const KLineRecord& r : records) Put(s, r);
  return s;
}
inline KLineRecord Bar(DWORD time, INT32 price, INT32 volume) {
  return KLineRecord{time, price, price + 10, price - 10, price + 5, volume * 7, volume, 0, 0, 0, 0};
}

// .vkr files: a head of four words, then a block per security (its key and its 30-byte bars),
// then an end mark.
inline std::string VkrHead(INT32 second = 0) {
  std::string s;
  for (INT32 v : {INT32(VKR_MAGIC), second, 1, 4000}) Put(s, v);
  return s;
}
inline std::string VkrBar(DWORD time, INT32 price, INT32 volume) { return Records({Bar(time, price, volume)}).substr(0, 30); }
inline std::string VkrBlock(WORD type, const char* code, const std::string& bars) {
  std::string s;
  Put(s, INT32(-1));
  StockKey key;
  key.Set(type, code);
  Put(s, key);
  s += std::string(12, '\0');
  Put(s, INT32(bars.size()));
  return s + bars;
}
inline std::string VkrEnd() {
  std::string s;
  Put(s, INT32(-1)), Put(s, INT32(0));
  return s;
}

inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  return MakeStoredZip(entries);
}

// Answers the start notice with its continue flag, which it clears once `stopAt` count
// notices with a counter above 0 have arrived (-1: never); keeps the codes and the log.
class ProgressSink : public CWnd {
 public:
  explicit ProgressSink(int stopAt = -1) : m_stopAt(stopAt) {
    CreateEx(0, AfxRegisterWndClass(0), "progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }
  ~ProgressSink() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != GetDownloadDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == INSTALL_MSG_LOG) {
      log = *reinterpret_cast<const CString*>(lParam);
      return 0;
    }
    const auto* record = reinterpret_cast<const InstallProgressRecord*>(lParam);
    if (record == nullptr) return 0;
    codes.push_back(record->m_nCode);
    if (record->m_nCode == INSTALL_PROGRESS_START) return reinterpret_cast<LRESULT>(&flag);
    if (record->m_nCode == INSTALL_PROGRESS_DONE) done = record->m_nValue;
    if (record->m_nCode == INSTALL_PROGRESS_COUNT && record->m_nCounter > 0 && m_stopAt >= 0 && ++m_counted >= m_stopAt)
      flag = 0;
    return 0;
  }
  INT32 flag = 1;
  int done = 0;
  std::vector<int> codes;
  CString log;

 private:
  int m_stopAt;
  int m_counted = 0;
};

}  // namespace importtest
