// Files the analysis windows keep in the settings folder: the first byte picks the reader (the
// block report's saved values BlockReport.dat, the column file of the A/B/H comparison
// UniteAnalyseColName.def, the index ticker's groups UserDefineIndex.dat, the A/H price
// comparison's pairs HACompare.txt with the quote requests made of them, a quote answer or push
// over a pair of that window, the names of the files in a folder whose programs the updater's
// version file lists); the rest is the file or the record. Whatever is read is written again
// and must read back alike.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/IndexTickerConfig.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "frames/commands/VersionFile.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "platform/sys/files/PathMap.h"
#include "reports/analysis/BlockReportData.h"
#include "tests/grid_table/ListedMarket.h"
#include "tools/analysis/DlgUniteAnalysis.h"
#include "tools/analysis/Stock2HKDlg.h"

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

// The groups file is read as the status window reads it: a new configuration loads the file
// of the installation, and one that could not be read is set aside as ".bad". What was read is
// saved; read back and saved again it gives the same bytes.
void ReadTickerGroups(const fuzz::Input& in) {
  const std::string file = QMapPath(GetPathOfType(PATH_USER_INDEX_FILE), true);
  const auto write = [&file](const char* data, size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
  };
  const auto read = [&file] {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  write(reinterpret_cast<const char*>(in.data), in.size);
  IndexTickerConfig config;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  if (!TickerConfigFile(&config, FALSE)) return;
  const std::string saved = read();
  IndexTickerConfig again;
  if (!std::filesystem::exists(file, ec) || !TickerConfigFile(&again, FALSE) || read() != saved) __builtin_trap();
}

// The A/H comparison over the pairs of the file, its requests made; `answer` then comes in.
void ComparePairs(const CString& path, const fuzz::Input* answer) {
  CStock2HKDlg* pWindow = new CStock2HKDlg(nullptr, nullptr);
  pWindow->LoadPairs(path, TRUE);
  pWindow->SendQuoteRequests();
  if (answer) pWindow->ApplyPrices(answer->data, static_cast<int>(answer->size));
  if (pWindow->GetSafeHwnd()) pWindow->DestroyWindow();
  delete pWindow;
}

// The updater's version file lists the programs and libraries that lie in a folder: the
// input's lines name the files there.
void ListProgramFiles(const fuzz::Input& in) {
  const std::string folder = fuzz::Home() + "/Programs";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  std::string name;
  int files = 0;
  for (size_t i = 0; i <= in.size && files < 16; ++i) {
    const char c = i < in.size ? static_cast<char>(in.data[i]) : '\n';
    if (c != '\n') {
      if (c != '/' && c != '\\' && c != '\0') name += c;
      continue;
    }
    if (!name.empty() && name != "." && name != ".." && name.size() < 200) {
      const std::string path = folder + "/" + name;
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
        ::chmod(path.c_str(), 0755);
        ++files;
      }
    }
    name.clear();
  }
  std::vector<FileVersionEntry> list;
  CollectFileVersions(list, GetAppDirectory() + "Programs", "*.exe");
  CollectFileVersions(list, GetAppDirectory() + "Programs", "*.dll");
  MakeVersionFile(FALSE, GetAppDirectory() + "Programs");
}

}  // namespace

QUELBO_FUZZ_TARGET(analysis_files)(const uint8_t* data, size_t size) {
  // Shanghai stocks, and Hong Kong securities for the A/H pairs.
  static const bool ready = (fuzz::Home(), fuzz::AddStoreMarket(),
                             AddMarket(0x2100, 1000, {{"00005", 10000}, {"00006", 10000}}), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 6) {
    case 0: ReadBlockReport(in); break;
    case 1: ReadUniteColumnFile(in); break;
    case 2: ReadTickerGroups(in); break;
    case 3: ComparePairs(PutSetting("HACompare.txt", in), nullptr); break;
    case 4: {
      const char pairs[] = "600000,00005\r\n600001,00006\r\n";
      ComparePairs(PutSetting("HACompare.txt", fuzz::Input{reinterpret_cast<const uint8_t*>(pairs), sizeof pairs - 1}), &in);
      break;
    }
    default: ListProgramFiles(in); break;
  }
  return 0;
}
