// Files the analysis windows keep in the settings folder: the first byte picks the reader (the
// block report's saved values BlockReport.dat, the column file of the A/B/H comparison
// UniteAnalyseColName.def, the index ticker's groups UserDefineIndex.dat); the rest is the
// file. Whatever is read is written again and must read back alike.
#include <cstdint>
#include <string>
#include <vector>

#include "app/views/IndexTicker.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "reports/BlockReportData.h"
#include "tools/analysis/DlgUniteAnalysis.h"

namespace {

// The system path of a settings file, written from the input.
CString PutSetting(const char* name, const fuzz::Input& in) {
  fuzz::WriteFile(std::string("Setting/") + name, in.data, in.size);
  return GetAppDirectory() + "Setting\\" + name;
}

void ReadBlockReport(const fuzz::Input& in) {
  const CString path = PutSetting("BlockReport.dat", in);
  BlockReportData data;
  if (!data.OpenFrom(path)) return;
  data.IsValid(data.saveDate, data.saveTime);
  const size_t blocks = data.blocks.size();
  const CString again = GetAppDirectory() + "Setting\\BlockReportAgain.dat";
  if (!data.SaveAs(again, 20121231, 93000)) return;
  BlockReportData read;
  if (!read.OpenFrom(again) || read.blocks.size() != blocks) __builtin_trap();
}

void ReadUniteColumnFile(const fuzz::Input& in) {
  const CString path = PutSetting("UniteAnalyseColName.def", in);
  std::vector<UniteColumn> columns;
  if (!ReadUniteColumns(path, columns)) return;
  for (const UniteColumn& column : columns) UniteColumnText(column.id);
  const CString again = GetAppDirectory() + "Setting\\UniteAgain.def";
  std::vector<UniteColumn> read;
  if (!WriteUniteColumns(again, columns)) return;
  if (!ReadUniteColumns(again, read) || read.size() != columns.size()) __builtin_trap();
}

void ReadTickerGroups(const fuzz::Input& in) {
  const CString path = PutSetting("UserDefineIndex.dat", in);
  IndexTickerConfig config(FALSE);
  if (!LoadSaveTickerConfig(&config, path, TRUE)) return;
  LoadSaveTickerConfig(&config, path, FALSE);
  IndexTickerConfig again(FALSE);
  if (!LoadSaveTickerConfig(&again, path, TRUE)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), fuzz::AddStoreMarket(), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 3) {
    case 0: ReadBlockReport(in); break;
    case 1: ReadUniteColumnFile(in); break;
    default: ReadTickerGroups(in); break;
  }
  return 0;
}
