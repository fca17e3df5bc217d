/*
 * Reads block files, which hold a 4-byte magic number and then StockKey entries back to back.
 * ReadBlockKeys hands out the raw keys and accepts only the current format. ReadBlockStocks looks
 * each key up in the security list and first converts a file of the earlier format on disk, so
 * such a block is empty to ReadBlockKeys until then.
 */
#include "core/info/BlockFileReader.h"

#include <cstring>
#include <string>

#include "core/base/Folders.h"
#include "core/info/FileBytes.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/base/KeptFile.h"

namespace {
const int kKeySize = sizeof(StockKey);
const int kOldEntrySize = 12;

INT32 FirstInt(const std::string& bytes) {
  INT32 v = 0;
  // Fewer than four bytes fill only the start of v; the rest stays 0 and nothing past the end is
  // read.
  std::memcpy(&v, bytes.data(), std::min<size_t>(4, bytes.size()));
  return v;
}

bool WriteWhole(const CString& path, const std::string& bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  // CFile reports a failed write by exception; turned into false, it lets the conversion delete
  // the incomplete file.
  try {
    file.Write(bytes.data(), (UINT)bytes.size());
    file.Flush();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

// Converts a file of the earlier format into the current one. The security list must be
// filled, or every code would be dropped; the new file is written beside the old one and put
// in its place only when complete, and a file that lost codes keeps the old one as ".old".
bool ConvertOldBlockFile(const CString& path, const std::string& old) {
  if (CollectStocksOfGroup(nullptr, 0) == 0) return false;
  std::string converted(4, '\0');
  const INT32 magic = BLOCK_FILE_MAGIC;
  std::memcpy(converted.data(), &magic, 4);
  const size_t count = old.size() >= 4 ? (old.size() - 4) / kOldEntrySize : 0;
  bool dropped = false;
  for (size_t i = 0; i < count; ++i) {
    StockKey key{};
    key.m_wMarketType = 0;
    // Only the six code bytes at offset 2 of an entry are used; the key written to the new file
    // comes from the record found.
    std::memcpy(key.m_szCode, old.data() + 4 + i * kOldEntrySize + 2, 6);
    StockRecord* record = FindStockByCode(&key, FALSE);
    if (!record) {
      dropped = true;
      continue;
    }
    StockKey found{};
    found.SetFromRecord(record);
    converted.append(reinterpret_cast<const char*>(&found), kKeySize);
  }
  const CString fresh = path + ".new";
  if (!WriteWhole(fresh, converted)) {
    ::DeleteFile(fresh);
    return false;
  }
  // The dropped codes live on only in the ".old" copy: without it the original stays.
  if (dropped && !::CopyFile(path, path + ".old", FALSE)) {
    ::DeleteFile(fresh);
    WriteRunLog("cannot keep " + path + ".old; the block file stays in the earlier format");
    return false;
  }
  return CommitKeptFile(fresh, path) != FALSE;
}
}  // namespace

CString GetBlockFilePath(LPCSTR pszBlock) { return GetPathOfType(PATH_BLOCK, 0) + pszBlock + ".blk"; }

int ReadBlockKeys(CByteArray& keys, LPCSTR pszBlock) {
  keys.RemoveAll();
  if (!pszBlock || !*pszBlock) return 0;
  std::string bytes;
  if (!ReadFileBytes(GetBlockFilePath(pszBlock), bytes) || bytes.size() <= 4) return 0;
  if (FirstInt(bytes) != BLOCK_FILE_MAGIC) return 0;
  // A trailing partial entry is ignored: with 8-byte keys, 20 bytes behind the magic number give 2
  // keys.
  const int count = (int)((bytes.size() - 4) / kKeySize);
  if (count == 0) return 0;
  keys.SetSize((INT_PTR)count * kKeySize);
  std::memcpy(keys.GetData(), bytes.data() + 4, (size_t)count * kKeySize);
  return count;
}

int ReadBlockStocks(CPtrArray* pRecords, LPCSTR pszBlock) {
  if (!pszBlock || !*pszBlock) return 0;
  const CString path = GetBlockFilePath(pszBlock);
  std::string bytes;
  if (!ReadFileBytes(path, bytes) || bytes.empty()) return 0;
  if (FirstInt(bytes) != BLOCK_FILE_MAGIC) {
    WORD first = 0;
    std::memcpy(&first, bytes.data(), std::min<size_t>(2, bytes.size()));
    if (first != BLOCK_FILE_OLD_MAGIC || !ConvertOldBlockFile(path, bytes)) return 0;
    // The conversion changed the file, not bytes, so the content must be read again.
    if (!ReadFileBytes(path, bytes) || FirstInt(bytes) != BLOCK_FILE_MAGIC) return 0;
  }
  const size_t count = bytes.size() >= 4 ? (bytes.size() - 4) / kKeySize : 0;
  int found = 0;
  for (size_t i = 0; i < count; ++i) {
    StockKey key;
    std::memcpy(&key, bytes.data() + 4 + i * kKeySize, kKeySize);
    StockRecord* record = FindStockByCode(&key, FALSE);
    if (!record) continue;
    ++found;
    // A null list still gets the number of securities found.
    if (pRecords) pRecords->Add(record);
  }
  return found;
}

// With nVolume 10, an nChange of -10 means both sides close, 10 both open and 0 a change of hands.
// In between, 4 opens a long position for the buyer and a short one for the seller; -4 closes a
// short one for the buyer and a long one for the seller. The first sum is taken in 64 bits so that
// it cannot overflow.
LPCSTR GetOpenCloseText(int nVolume, int nChange, BOOL bBuyer) {
  if ((long long)nVolume + nChange == 0) return "\xCB\xAB\xC6\xBD\xB2\xD6";  // 双平仓
  if (nVolume == nChange) return "\xCB\xAB\xBF\xAA\xB2\xD6";  // 双开仓
  if (nChange == 0) return "\xBB\xBB\xCA\xD6";  // 换手
  if (nChange < 0) return bBuyer ? "\xBF\xD5\xC6\xBD\xB2\xD6" : "\xB6\xE0\xC6\xBD\xB2\xD6";  // 空平仓 多平仓
  return bBuyer ? "\xB6\xE0\xBF\xAA\xB2\xD6" : "\xBF\xD5\xBF\xAA\xB2\xD6";  // 多开仓 空开仓
}

CString GetAdvanceFilePath() {
  static const CString path = GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg";
  return path;
}
