// BlockReport.dat: the header, then per block its record's fields and its value map, in the
// class library's archive form.
#include "reports/analysis/BlockReportData.h"

#include <cstring>
#include <vector>

#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "reports/analysis/GridBlockReport.h"

namespace {

constexpr char kBlockDataSource[] = "GridBlockReport";
// The archive's buffer: a report of several hundred blocks is some 100 KB, which a few large
// reads and writes move instead of one system call per 4 KB.
constexpr int kBlockFileBuffer = 1 << 16;

// Copies a text into a fixed field up to its first zero byte.
void CopyBlockField(char* field, size_t size, const CString& text) {
  std::memset(field, 0, size);
  const size_t n = std::min<size_t>(size, size_t(text.GetLength()));
  for (size_t i = 0; i < n && text[int(i)] != '\0'; ++i) field[i] = text[int(i)];
}

CString BlockFieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return CString(field, int(n));
}

CReportValueMap* BlockGridValuesOf(CGridBlockReport* pGrid, const BlockStockRecord& record) {
  if (!pGrid) return nullptr;
  StockRecord* pStock = FindSpecialMarketStock(BlockFieldText(record.m_szLongName, sizeof record.m_szLongName), 2);
  return pStock ? pGrid->GetOrCreateRowValues(pStock) : nullptr;
}

}  // namespace

BOOL BlockReportData::IsFresh(int nToday, int nNow) const {
  return saveDate == nToday && (nNow - saveTime) / 100 < 100;
}

BOOL BlockReportData::IsValid(int nToday, int nNow) const {
  return version == kVersion && reserved2 >= 0 && IsFresh(nToday, nNow) && !blocks.empty();
}

BOOL BlockReportData::AddBlockRow(const StockRecord* pRecord, CReportValueMap* pValues) {
  if (!pRecord) return FALSE;
  const std::string code = LPCSTR(pRecord->GetCode());
  auto it = blocks.find(code);
  if (it == blocks.end()) {
    BlockRowRecord row;
    row.CopyFrom(pRecord);
    if (const auto* pBlock = dynamic_cast<const BlockStockRecord*>(pRecord))
      std::memcpy(row.m_szLongName, pBlock->m_szLongName, sizeof row.m_szLongName);
    it = blocks.emplace(code, row).first;
  }
  it->second.values = pValues;
  return TRUE;
}

void BlockReportData::Clear() {
  blocks.clear();
  m_ownMaps.clear();
}

BOOL BlockReportData::SaveAs(LPCSTR path, int nToday, int nNow) {
  version = kVersion;
  saveDate = nToday;
  saveTime = nNow;
  reserved1 = reserved2 = 0;
  // The new contents are written over the old file's and the file is then cut to their
  // length: a file emptied on opening and written again makes the file system write it out
  // to the disk at its closing, which costs many times the writing itself.
  CFile file;
  if (!path || !file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary))
    return FALSE;
  try {
    CArchive ar(&file, CArchive::store, kBlockFileBuffer);
    ar << version << saveDate << saveTime << reserved1 << reserved2;
    ar << INT32(extra.GetSize());
    for (INT_PTR i = 0; i < extra.GetSize(); ++i) ar << INT32(extra[i]);
    ar << UINT32(blocks.size());
    for (auto& [code, row] : blocks) {
      ar << row.m_Key.m_wMarketType;
      ar << BlockFieldText(row.m_Key.m_szCode, 6);
      ar << BlockFieldText(row.m_szLongName, sizeof row.m_szLongName);
      ar << BYTE(16);
      ar.Write(row.m_szPinyin, 16);
      CReportValueMap* pValues = row.values ? row.values : BlockGridValuesOf(owner, row);
      if (pValues) {
        pValues->Serialize(ar);
      } else {
        CReportValueMap empty;
        empty.Serialize(ar);
      }
    }
    ar.Close();
    file.SetLength(file.GetPosition());
    file.Close();
  } catch (CException* e) {
    e->Delete();
    // No mix of new and old contents stays behind: an empty file is read as no results.
    try {
      file.SetLength(0);
    } catch (CException* again) {
      again->Delete();
    }
    file.Abort();
    WriteQuelboError(kBlockDataSource, 1360, "CGridBlockReport::SaveAs other Exception: BlockReport.dat not written");
    return FALSE;
  }
  return TRUE;
}

BOOL BlockReportData::OpenFrom(LPCSTR path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return FALSE;
  Clear();
  struct ReadBlock {
    BlockRowRecord record;
    std::unique_ptr<CReportValueMap> values;
  };
  std::vector<ReadBlock> read;
  INT32 header[5] = {};
  CDWordArray readExtra;
  // Everything is read before anything is kept: a file that breaks off loads nothing.
  try {
    CArchive ar(&file, CArchive::load, kBlockFileBuffer);
    for (INT32& v : header) ar >> v;
    INT32 nExtra = 0;
    ar >> nExtra;
    if (nExtra < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    ar.QRequireElements(ULONGLONG(nExtra), 4);
    for (INT32 i = 0; i < nExtra; ++i) {
      INT32 v = 0;
      ar >> v;
      readExtra.Add(DWORD(v));
    }
    UINT32 nBlocks = 0;
    ar >> nBlocks;
    // A block takes at least its type, three counted texts and a count.
    ar.QRequireElements(nBlocks, 2 + 3 + 16 + 4);
    read.reserve(nBlocks);
    for (UINT32 i = 0; i < nBlocks; ++i) {
      ReadBlock block;
      block.values = std::make_unique<CReportValueMap>();
      CString code, longName, pinyin;
      ar >> block.record.m_Key.m_wMarketType;
      ar >> code >> longName >> pinyin;
      CopyBlockField(block.record.m_Key.m_szCode, 6, code);
      CopyBlockField(block.record.m_szLongName, sizeof block.record.m_szLongName, longName);
      CopyBlockField(block.record.m_szPinyin, sizeof block.record.m_szPinyin, pinyin);
      block.values->Serialize(ar);
      read.push_back(std::move(block));
    }
    ar.Close();
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    WriteQuelboError(kBlockDataSource, 1424, "CGridBlockReport::OpenFrom other Exception: BlockReport.dat truncated or damaged");
    return FALSE;
  }
  version = header[0];
  saveDate = header[1];
  saveTime = header[2];
  reserved1 = header[3];
  reserved2 = header[4];
  extra.Copy(readExtra);
  // A saved file lists its blocks in code order: each goes in at the maps' ends.
  for (ReadBlock& block : read) {
    std::string code = BlockFieldText(block.record.m_Key.m_szCode, 6).str();
    CReportValueMap* pValues = BlockGridValuesOf(owner, block.record);
    if (pValues) {
      *pValues = *block.values;
    } else {
      pValues = block.values.get();
      m_ownMaps.insert_or_assign(m_ownMaps.end(), code, std::move(block.values));
    }
    block.record.values = pValues;
    blocks.insert_or_assign(blocks.end(), std::move(code), block.record);
  }
  return TRUE;
}
