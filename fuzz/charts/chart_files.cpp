// The chart library's own files: the first byte picks the reader (a shortcut-key template read
// in place of the tables, the line studies drawn on a minute figure, the former names of
// securities in oldname.ini, the program profile's texts with the recently used indicators);
// the rest is the file.
#include <cstdint>
#include <cstring>

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ShortcutKey.h"
#include "core/base/Folders.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "studies/DrawLineStudy.h"
#include "platform/platform.h"

namespace {

// A market of two stocks and the empty market that the former names fill.
void AddMarkets() {
  auto* m = new MarketInfo(0x1100);
  m->m_nSubTypeCount = 1;
  m->m_SubTypes[0].m_wType = 0x1101;
  m->m_SubTypes[0].m_nStockCount = 2;
  m->ResizeStockArray(2);
  for (int i = 0; i < 2; ++i) {
    StockRecord* r = m->GetStockAt(i);
    const char* code = i ? "600001" : "600000";
    r->m_Key.Set(0x1101, code);
    std::strncpy(r->m_szName, "X", sizeof r->m_szName);
    m->AddStockToIndexes(code, r->m_szName, "", i);
  }
  AddMarketInfo(m);
  AddMarketInfo(new MarketInfo(0xF000));
}

// The program profile's section of the daily analysis, with the recent indicators' key.
const char kSection[] = "\xC8\xD5\xCF\xDF\xB7\xD6\xCE\xF6";                                 // 日线分析
const char kRecentKey[] = "\xB5\xD7\xB2\xBF\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA\xC1\xD0\xB1\xED";  // 底部技术指标列表

}  // namespace

QUELBO_FUZZ_TARGET(chart_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), AddMarkets(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const int kind = in.Byte() % 4;
  if (kind == 2) {
    fuzz::WriteFile("Setting/oldname.ini", in.data, in.size);
    LoadFormerNames(TRUE);
    return 0;
  }
  if (kind == 3) {
    CString rel = GetProgramProfilePath().Mid(GetAppDirectory().GetLength());
    rel.Replace('\\', '/');
    fuzz::WriteFile(rel.GetString(), in.data, in.size);
    CPublicData* pData = GetPublicData();
    CDWordArray values;
    pData->ReadProfileIntList(kSection, kRecentKey, values);
    CStringArray keys;
    pData->ReadSectionKeys(kSection, keys, GetProgramProfilePath(), "");
    CString text;
    for (INT_PTR i = 0; i < keys.GetSize() && i < 16; ++i)
      pData->ReadProfileString(kSection, keys[i], text, GetProgramProfilePath(), "");
    return 0;
  }
  const std::string path = fuzz::WriteFile("Setting/chart.dat", in.data, in.size);
  const CString file = CString(path.c_str());
  if (kind == 0) {
    LoadShortcutKeyTemplate(file, 1);
    ClearShortcutTables();
  } else {
    CKPMinuteFigure figure(CRect(0, 0, 400, 300));
    ArchiveLineStudyFile(&figure, file, 1);
  }
  return 0;
}
