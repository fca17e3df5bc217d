/*
 * Builds the paths of a market's OTHER folder and reads and writes its mass data file, a 16-byte
 * header followed by 24-byte records. Loading and saving both go through OpenMassDataFile, which
 * leaves a file whose header fits the market's current date, emptying it first if it does not.
 * Loading then copies the whole records into a MemBlock. Saving first sorts the records by market
 * in memory and then rewrites one file per market.
 */
#include "datastore/files/MassDataFile.h"

#include <map>
#include <new>
#include <vector>

#include "core/base/Folders.h"
#include "core/securities/StockManager.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/MarketGroupName.h"
#include "datastore/files/MemBlock.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

const char kMassSource[] = ".\\MassDataFile";

MassFileHeader FreshHeader(DWORD date) { return MassFileHeader{MASS_FILE_MAGIC, date, MASS_FILE_VERSION, 0}; }

}  // namespace

CString GetOtherDataPath(WORD wMarketType, WORD wDataType) {
  char group[MAX_PATH] = {};
  GetMarketGroupName(static_cast<SHORT>(wMarketType), group, sizeof group);
  CString path;
  path.Format("%s%s\\", static_cast<LPCSTR>(GetDataRootPath()), group);
  // Trailing separators go before the folder is added, so an empty group name or a root ending in
  // a backslash gives no doubled one.
  path.TrimRight(" \\/");
  path += "\\OTHER\\";
  CreatePathFolders(path, TRUE);
  CString name;
  if (wDataType == LOCAL_DATA_ANSWERS)
    name.Format("%X.GEN", static_cast<unsigned>(wMarketType));
  else if (wDataType == LOCAL_DATA_MASS)
    name.Format("%X.MSS", static_cast<unsigned>(LOCAL_DATA_MASS));
  return path + name;
}

int CMassDataFile::OpenMassDataFile(CFile& file, WORD wMarketType, BOOL bReset) {
  const MarketInfo* market = GetMarketInfoOfType(wMarketType);
  if (market == nullptr) return 0;
  const CString path = GetOtherDataPath(wMarketType, LOCAL_DATA_MASS);
  try {
    // A CFile that is still open is closed first, since opening over it would lose its handle.
    if (file.m_hFile != CFile::hFileNull) file.Close();
    if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary | CFile::modeCreate |
                             CFile::modeNoTruncate))
      return 0;
    MassFileHeader header{};
    file.SeekToBegin();
    const UINT got = file.Read(&header, sizeof header);
    // A file just created has no bytes to read and so also lands here. A header of another date
    // empties the file, which drops that day's records.
    if (bReset || got != sizeof header || header.m_dwDate != market->m_dwDate || header.m_nMagic != MASS_FILE_MAGIC ||
        header.m_nVersion != MASS_FILE_VERSION) {
      file.SetLength(0);
      const MassFileHeader fresh = FreshHeader(market->m_dwDate);
      file.SeekToBegin();
      file.Write(&fresh, sizeof fresh);
    }
    return 1;
  } catch (CFileException* e) {
    LogStoreFileException(kMassSource, 246, e);
    e->Delete();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kMassSource, 250);
  }
  file.Abort();
  return 0;
}

int CMassDataFile::LoadMassData(MemBlock* pBlock, WORD wMarketType) {
  if (pBlock == nullptr) return 0;
  CFile file;
  if (!OpenMassDataFile(file, wMarketType, FALSE)) return 0;
  int result = 0;
  try {
    const ULONGLONG length = file.GetLength();
    LONGLONG bytes = static_cast<LONGLONG>(length) - static_cast<LONGLONG>(sizeof(MassFileHeader));
    // Example: a file of 100 bytes has 84 after the header; 84 % 24 is 12, so 72 bytes, or 3
    // records, are loaded.
    bytes -= bytes % MASS_RECORD_SIZE;  // a record cut off at the end of the file is left out
    // With no whole record the result is 0 and the caller's block keeps its earlier contents; it
    // is freed only once there is data to load.
    if (bytes > 0 && bytes < 0x7FFFFFFF) {
      pBlock->Free();
      // Throwing sends a failed allocation to the handler below, which logs it and closes the
      // file.
      if (pBlock->Alloc(static_cast<int>(bytes)) == nullptr) throw std::bad_alloc();
      file.Seek(sizeof(MassFileHeader), CFile::begin);
      if (file.Read(pBlock->m_pData, static_cast<UINT>(bytes)) == static_cast<UINT>(bytes))
        result = 1;
      else
        pBlock->Free();
    }
    file.Close();
  } catch (CFileException* e) {
    LogStoreFileException(kMassSource, 83, e);
    e->Delete();
    file.Abort();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kMassSource, 87);
    file.Abort();
  }
  return result;
}

int CMassDataFile::SaveMassData(const MassRecord* pRecords, int nCount) {
  if (pRecords == nullptr || nCount <= 0) return 0;
  // Records of one market may come in several runs: each market's file is written once,
  // with all its records in their order, so that no run replaces an earlier one.
  std::vector<WORD> order;
  std::map<WORD, std::vector<MassRecord>> byMarket;
  try {
    for (int i = 0; i < nCount; ++i) {
      auto& records = byMarket[pRecords[i].m_wMarketType];
      // An empty list means the type is new, so each type enters the order once. Types 0x1100,
      // 0x1200, 0x1100 give two files, the first with records 0 and 2.
      if (records.empty()) order.push_back(pRecords[i].m_wMarketType);
      records.push_back(pRecords[i]);
    }
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kMassSource, 194);
    // Grouping ends before a file is opened, so running out of memory here leaves the stored files
    // unchanged.
    return 0;
  }
  int result = 1;
  for (WORD type : order) {
    const std::vector<MassRecord>& records = byMarket[type];
    CFile file;
    // The reset cuts the file to its header, so a shorter new list leaves no old records behind
    // it. A market that fails makes the result 0, but the others are still written.
    if (!OpenMassDataFile(file, type, TRUE)) {
      result = 0;
      continue;
    }
    try {
      file.Seek(sizeof(MassFileHeader), CFile::begin);
      file.Write(records.data(), static_cast<UINT>(records.size() * sizeof(MassRecord)));
      file.Close();
    } catch (CFileException* e) {
      LogStoreFileException(kMassSource, 190, e);
      e->Delete();
      file.Abort();
      result = 0;
    }
  }
  return result;
}
