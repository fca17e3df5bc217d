// Files the user keeps, copies from elsewhere or receives: the first byte picks the file and
// its reader, the rest is the file. The alert file (Setting\HqAlarm.Dat) is loaded and a quote
// answer is weighed against its conditions; a colour, font or column-group template file is
// listed and each template read and applied; a block file of the chart library is read, searched
// and grown; the block catalogues are read into the block lists; the two downloaded system-block
// files (the input split in two by its next two bytes) are converted into block files; the
// profit calculator's history file (.ykh) is opened, its rows recalculated against a quote
// answer, traded on and saved again; the futures calculator's contract table is read, each contract
// computed and the table written back.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/download/BlockConvertWorker.h"
#include "formula/values/AllocHooks.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/alerts/AlarmConditionSet.h"
#include "tools/calculators/FuturesFeeTable.h"
#include "tools/calculators/ProfitCalcBook.h"

namespace {

// Writes the input to a file named by its system path; that path.
CString PutAt(const CString& path, const uint8_t* data, size_t size) {
  CString rel = path.Mid(GetAppDirectory().GetLength());
  rel.Replace('\\', '/');
  fuzz::WriteFile(rel.GetString(), data, size);
  return path;
}

void ReadAlarms(const fuzz::Input& in) {
  const CString path = PutAt(AlarmConditionSet::GetFilePath(), in.data, in.size);
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  set.Load(path);
  // A quote answer of both securities, as the alert calculation weighs it.
  std::vector<BYTE> answer(20 + 2 * (32 + 112), 0);
  const WORD wType = 0x0201;
  std::memcpy(answer.data(), &wType, 2);
  const SHORT nCount = 2;
  std::memcpy(answer.data() + 16, &nCount, 2);
  for (int i = 0; i < 2; ++i) {
    BYTE* e = answer.data() + 20 + i * (32 + 112);
    StockKey key{};
    char code[8];
    std::snprintf(code, sizeof code, "%06d", 600000 + i);
    key.Set(0x1101, code);
    std::memcpy(e, &key, sizeof key);
    const INT32 price = 1100 - 200 * i;
    std::memcpy(e + 44, &price, 4);
  }
  set.EvaluateAnswer(answer.data(), static_cast<int>(answer.size()));
  set.Save(path);
}

void ReadTemplates(const fuzz::Input& in, int nKind) {
  PutAt(GetTemplateFilePath(nKind), in.data, in.size);
  CStringArray names;
  GetTemplateNames(names, nKind);
  for (INT_PTR i = 0; i < names.GetSize() && i < 8; ++i) {
    TemplateEntries entries;
    GetTemplateEntries(names[i], entries, nKind);
    FreeTemplateEntries(entries);
    TemplateEntries read;
    LoadDisplayTemplate(names[i], nKind, nKind == TEMPLATE_COLUMN_GROUP ? &read : nullptr);
    FreeTemplateEntries(read);
  }
}

void ReadUserBlock(const fuzz::Input& in) {
  CPublicData* pData = GetPublicData();
  const CString name = "fuzz";
  PutAt(GetPathOfType(PATH_BLOCK, 0) + name + ".blk", in.data, in.size);
  CPtrArray stocks;
  pData->ReadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
  StockKey key{};
  key.Set(0x1101, "600001");
  pData->ReadBlockFile(nullptr, name, TRUE, &key, nullptr, nullptr);
  CStringArray names;
  pData->ReadBlockFile(nullptr, name, FALSE, nullptr, nullptr, &names);
  CPtrArray add;
  StockKey other{};
  other.Set(0x1101, "600000");
  if (StockRecord* pRecord = FindStockOrDefault(&other)) add.Add(pRecord);
  pData->SaveBlockFile(name, BLOCK_ADD_RECORDS, &add, CString(), FALSE);
}

void ReadCatalogue(const fuzz::Input& in, BOOL bSystem) {
  CPublicData* pData = GetPublicData();
  PutAt(GetPathOfType(PATH_BLOCK, 0) + (bSystem ? "block.def" : "UsrDefblock.def"), in.data, in.size);
  pData->LoadSystemBlockNames();
  for (int kind : {BLOCK_LIST_USER, BLOCK_LIST_SYSTEM, BLOCK_LIST_FILES}) {
    CStringArray names;
    pData->GetBlockList(kind, &names, nullptr, CString());
  }
  StockKey key{};
  key.Set(0x1101, "600000");
  if (const StockRecord* pRecord = FindStockOrDefault(&key)) {
    CStringArray names;
    pData->GetBlocksOfStock(pRecord, names, nullptr);
  }
}

void ConvertSystemBlocks(fuzz::Input in) {
  const size_t split = std::min<size_t>(in.size, size_t(in.Byte()) | size_t(in.Byte()) << 8);
  const CString folder = GetAppDirectory() + "BlockOut\\";
  std::error_code ec;
  std::filesystem::remove_all(fuzz::Home() + "/BlockOut", ec);
  std::filesystem::create_directories(fuzz::Home() + "/BlockOut", ec);
  BlockConvertArgs args;
  args.m_strDefinition = PutAt(GetAppDirectory() + "Download\\block.ini", in.data, split);
  args.m_strData = PutAt(GetAppDirectory() + "Download\\block.dat", in.data + split, in.size - split);
  args.m_strBlockFolder = folder;
  BlockConvertWorker(&args);
}

// A quote answer of 600000 and 600001 as the calculator's own request brings it back.
std::vector<BYTE> ProfitQuoteAnswer() {
  std::vector<StockKey> keys(2);
  keys[0].Set(0x1101, "600000");
  keys[1].Set(0x1101, "600001");
  std::vector<BYTE> answer = BuildProfitQuoteRequest(keys);
  answer.resize(20);
  for (const StockKey& key : keys) {
    BYTE entry[32 + 112] = {};
    std::memcpy(entry, &key, sizeof key);
    const INT32 last = 1234;
    std::memcpy(entry + 32 + 12, &last, 4);
    answer.insert(answer.end(), entry, entry + sizeof entry);
  }
  return answer;
}

void ReadProfitHistory(const fuzz::Input& in) {
  const CString path = PutAt(GetAppDirectory() + "Setting\\fuzz.ykh", in.data, in.size);
  ProfitCalcBook book;
  try {
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load, 4096);
    book.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    return;
  }
  for (size_t r = 0; r < book.m_Rows.size(); ++r) book.Recalculate(static_cast<int>(r));
  book.UpdateRemaining();
  const std::vector<BYTE> answer = ProfitQuoteAnswer();
  std::vector<int> changed;
  book.ApplyQuoteAnswer(answer.data(), static_cast<int>(answer.size()), &changed);
  // The trades the user goes on with on the first row read: a buy, a sale, a buy taken back.
  if (!book.m_Rows.empty()) {
    const StockKey key = book.m_Rows[0].m_Key;
    const CString code = book.m_Rows[0].m_strCode, name = book.m_Rows[0].m_strName;
    book.Trade(key, code, name, TRUE, FALSE, 10.0f, 100);
    book.Trade(key, code, name, TRUE, TRUE, 11.0f, 50);
    book.Trade(key, code, name, FALSE, FALSE, 10.0f, 100);
  }
  volatile double sums = book.SumRealised() + book.SumFloating();
  (void)sums;
  // What was read is written again and reads back to as many rows.
  const size_t rows = book.m_Rows.size();
  try {
    {
      CFile file(path, CFile::modeCreate | CFile::modeWrite);
      CArchive ar(&file, CArchive::store, 4096);
      book.Serialize(ar);
    }
    ProfitCalcBook again;
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load, 4096);
    again.Serialize(ar);
    if (again.m_Rows.size() != rows) __builtin_trap();
  } catch (CException* e) {
    e->Delete();
    __builtin_trap();
  }
}

void ReadFuturesTable(const fuzz::Input& in) {
  const CString path = PutAt(GetAppDirectory() + "Setting\\FuturesCalc.ini", in.data, in.size);
  FuturesFeeTable table(path);
  for (int i = 0; i < table.GetCount() && i < 16; ++i) {
    FuturesResult result;
    CalculateFutures(table.GetAt(i), table, 3500.0f, 3600.0f, 2.0f, result);
  }
  table.FindByName("cu");
  table.Write();
}

}  // namespace

QUELBO_FUZZ_TARGET(user_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), InstallDefaultAllocHooks(), fuzz::AddStoreMarket(), true);
  (void)ready;
  fuzz::Input in{data, size};
  switch (in.Byte() % 10) {
    case 0: ReadAlarms(in); break;
    case 1: ReadTemplates(in, TEMPLATE_COLOUR); break;
    case 2: ReadTemplates(in, TEMPLATE_FONT); break;
    case 3: ReadTemplates(in, TEMPLATE_COLUMN_GROUP); break;
    case 4: ReadUserBlock(in); break;
    case 5: ReadCatalogue(in, TRUE); break;
    case 6: ReadCatalogue(in, FALSE); break;
    case 7: ConvertSystemBlocks(in); break;
    case 8: ReadProfitHistory(in); break;
    default: ReadFuturesTable(in); break;
  }
  return 0;
}
