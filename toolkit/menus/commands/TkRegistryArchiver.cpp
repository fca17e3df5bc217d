/*
 * Stores a byte stream in the registry as many small values and reads it back with a check of its
 * bytes. A write fills a staging key beside the target, deletes the old tree, copies the staging
 * tree over and then drops the staging key; a read tries the key itself first and the staging key
 * second. Writing and reading share the chunk size, the key and value names and the running hash,
 * so a change to one side has to be made on the other as well.
 */
#include "toolkit/menus/commands/TkRegistryArchiver.h"

#include <vector>

#include "toolkit/menus/commands/TkCommandManager.h"

namespace {

// Both sizes are part of the stored layout: data written with other values would not be found
// again under the names built from them.
const UINT kChunkSize = 16;
const UINT kChunksPerBlock = 128;

bool SetValue(HKEY hKey, LPCSTR lpszName, DWORD dwType, const BYTE* pData, DWORD nSize) {
  return ::RegSetValueEx(hKey, lpszName, 0, dwType, pData, nSize) == ERROR_SUCCESS;
}

// Chunk 300 lies in block 300 / 128 = 2, so its key is block_0x00000002.
CString BlockKeyName(UINT nChunk) {
  CString name;
  name.Format("block_0x%08lX", static_cast<unsigned long>(nChunk / kChunksPerBlock));
  return name;
}

// The number runs on through all blocks instead of restarting in each: chunk 300 is
// data_0x0000012C inside block 2.
CString ChunkValueName(UINT nChunk) {
  CString name;
  name.Format("data_0x%08lX", static_cast<unsigned long>(nChunk));
  return name;
}

// Where a write puts its values until every one of them is in place: a sibling of the key.
CString StagingKey(LPCSTR lpszKey) { return CString(lpszKey) + ".new"; }

bool KeyExists(LPCSTR lpszKey) {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, lpszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  ::RegCloseKey(hKey);
  return true;
}

// Writes the stream's archiver values under lpszKey, which must not exist yet.
bool WriteArchiveValues(CFile& file, LPCSTR lpszKey) {
  file.SeekToBegin();
  const ULONGLONG nLength = file.GetLength();
  // The size is stored as a REG_DWORD, so a stream of 4 GiB or more is refused before any key is
  // created.
  if (nLength > 0xFFFFFFFFu) return false;
  HKEY hKey = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, lpszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD dwSize = static_cast<DWORD>(nLength);
  bool ok = SetValue(hKey, "data_size", REG_DWORD, reinterpret_cast<const BYTE*>(&dwSize), sizeof dwSize);
  CTkArchiveIntegrity integrity;
  BYTE chunk[kChunkSize];
  // A block key stays open for its 128 chunks: closing a changed key saves the whole registry.
  HKEY hBlock = nullptr;
  for (UINT nChunk = 0; ok; ++nChunk) {
    const UINT nRead = file.Read(chunk, kChunkSize);
    if (nRead == 0) break;
    // Chunks 0, 128, 256 and so on open the next block key; an empty stream leaves the loop before
    // this and gets no block key.
    if (nChunk % kChunksPerBlock == 0) {
      if (hBlock) ::RegCloseKey(hBlock);
      hBlock = nullptr;
      ok = ::RegCreateKeyEx(hKey, BlockKeyName(nChunk), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hBlock, nullptr) ==
           ERROR_SUCCESS;
      if (!ok) break;
    }
    // The last value may be shorter than the others: a 40-byte stream gives values of 16, 16 and 8
    // bytes.
    ok = SetValue(hBlock, ChunkValueName(nChunk), REG_BINARY, chunk, nRead);
    integrity.Add(chunk, nRead);
  }
  if (hBlock) ::RegCloseKey(hBlock);
  // Written after the chunks because the hash is complete only then; an empty stream stores the
  // text of four zero lanes.
  ok = ok && RegWriteString(hKey, "data_integrity", integrity.GetText());
  if (ok) {
    CString generator;
    const CString version = CTkCommandManager::GetToolkitVersionText('.');
    generator.Format("Toolkit v. %s registry archiver", static_cast<LPCSTR>(version));
    ok = RegWriteString(hKey, "data_generator", generator);
  }
  ::RegCloseKey(hKey);
  return ok;
}

// Copies every value and subkey of hFrom into hTo.
bool CopyTree(HKEY hFrom, HKEY hTo) {
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nName = sizeof name, dwType = 0, nData = 0;
    LONG rc = ::RegEnumValue(hFrom, i, name, &nName, nullptr, &dwType, nullptr, &nData);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // A name too long for the buffer also ends here, and the whole copy then counts as failed.
    if (rc != ERROR_SUCCESS) return false;
    // At least one byte is allocated, so that an empty value has a usable buffer too.
    std::vector<BYTE> data(nData ? nData : 1);
    if (::RegQueryValueEx(hFrom, name, nullptr, &dwType, data.data(), &nData) != ERROR_SUCCESS) return false;
    if (!SetValue(hTo, name, dwType, data.data(), nData)) return false;
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    LONG rc = ::RegEnumKey(hFrom, i, name, sizeof name);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return false;
    HKEY hSubFrom = nullptr, hSubTo = nullptr;
    if (::RegOpenKeyEx(hFrom, name, 0, KEY_READ, &hSubFrom) != ERROR_SUCCESS) return false;
    bool ok = ::RegCreateKeyEx(hTo, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hSubTo, nullptr) == ERROR_SUCCESS;
    if (ok) {
      // One pair of handles stays open per level; the trees written by the archiver have a single
      // level of block keys.
      ok = CopyTree(hSubFrom, hSubTo);
      ::RegCloseKey(hSubTo);
    }
    ::RegCloseKey(hSubFrom);
    if (!ok) return false;
  }
  return true;
}

// Reads the archiver values of one key into the stream.
bool ReadArchiveValues(CFile& file, LPCSTR lpszKey) {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, lpszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD dwType = 0, dwSize = 0, nData = sizeof dwSize;
  bool ok = ::RegQueryValueEx(hKey, "data_size", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwSize), &nData) ==
                ERROR_SUCCESS &&
            dwType == REG_DWORD;
  // With nothing stored, neither chunks nor the integrity text are looked up and the stream stays
  // as it is.
  if (ok && dwSize == 0) {
    ::RegCloseKey(hKey);
    return true;
  }
  CTkArchiveIntegrity integrity;
  DWORD nDone = 0;
  for (UINT nChunk = 0; ok && nDone < dwSize; ++nChunk) {
    BYTE chunk[kChunkSize];
    // The smaller of a full chunk and the rest: with 40 bytes stored, the third round asks for 8.
    DWORD nChunkSize = dwSize - nDone < kChunkSize ? dwSize - nDone : kChunkSize;
    // nChunkSize goes in as the room in the buffer and comes out as the stored size. The writer
    // stores no empty chunk, so a size of zero counts as damage.
    ok = RegReadBinary(hKey, BlockKeyName(nChunk), ChunkValueName(nChunk), chunk, &nChunkSize) && nChunkSize > 0;
    if (!ok) break;
    nDone += nChunkSize;
    integrity.Add(chunk, nChunkSize);
    // The bytes reach the stream before the integrity text is compared, so a false result can
    // leave some of them behind; RegistryArchiveRead cuts them off before its second attempt.
    file.Write(chunk, nChunkSize);
  }
  if (ok) {
    const CString expected = integrity.GetText();
    char stored[64] = "";
    // The 47 characters and the ending zero take 48 bytes, which fit into stored; a longer stored
    // text is refused by RegReadString and counts as a mismatch.
    ok = RegReadString(hKey, nullptr, "data_integrity", stored, expected.GetLength() + 1) && expected == stored;
  }
  ::RegCloseKey(hKey);
  return ok;
}

}  // namespace

// ---- CTkArchiveIntegrity ----

void CTkArchiveIntegrity::Add(const BYTE* pData, UINT nCount) {
  for (UINT i = 0; i < nCount; ++i) {
    // Byte i of the stream goes to lane i mod 4. m_nLane keeps its place between calls, so the
    // result does not depend on how the stream is cut into calls.
    DWORD& h = m_lanes[m_nLane];
    h = (h << 4) + pData[i];
    // Keeps each lane below 2^28 by folding the top four bits into bits 4 to 7. For h = 0x0ABCDEF0
    // and the byte 0x41, the sum is 0xABCDEF41, high is 0xA0000000, and the lane ends as
    // 0x0BCDEFE1.
    const DWORD high = h & 0xF0000000u;
    if (high) {
      h ^= high >> 24;
      h &= ~high;
    }
    m_nLane = (m_nLane + 1) & 3;
  }
}

// The highest byte of a lane comes first: 0x0BCDEFE1 reads 0B CD EF E1.
CString CTkArchiveIntegrity::GetText() const {
  CString text;
  for (int lane = 0; lane < 4; ++lane)
    for (int shift = 24; shift >= 0; shift -= 8) {
      CString pair;
      pair.Format(text.IsEmpty() ? "%02X" : " %02X", static_cast<unsigned>((m_lanes[lane] >> shift) & 0xFF));
      text += pair;
    }
  return text;
}

// ---- The archiver ----

bool RegistryArchiveWrite(CFile& file, LPCSTR lpszKey) {
  // This check has to stay ahead of the deletes: an empty name opens HKEY_CURRENT_USER itself, and
  // RegDeleteKeyTree would then remove its subkeys.
  if (!lpszKey || !*lpszKey) return false;
  const CString staging = StagingKey(lpszKey);
  // A staging key left by an earlier failure goes first, or its old chunks would mix with the new
  // ones.
  RegDeleteKeyTree(HKEY_CURRENT_USER, staging);
  if (!WriteArchiveValues(file, staging)) {
    RegDeleteKeyTree(HKEY_CURRENT_USER, staging);
    return false;
  }
  // Every new value is written: the old tree gives way to the new one.
  RegDeleteKeyTree(HKEY_CURRENT_USER, lpszKey);
  // The target was cleared first because CopyTree only adds and overwrites; blocks beyond the new
  // size would otherwise remain.
  HKEY hFrom = nullptr, hTo = nullptr;
  bool ok = ::RegOpenKeyEx(HKEY_CURRENT_USER, staging, 0, KEY_READ, &hFrom) == ERROR_SUCCESS;
  if (ok) {
    ok = ::RegCreateKeyEx(HKEY_CURRENT_USER, lpszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hTo, nullptr) ==
         ERROR_SUCCESS;
    if (ok) {
      ok = CopyTree(hFrom, hTo);
      ::RegCloseKey(hTo);
    }
    ::RegCloseKey(hFrom);
  }
  // A copy that failed keeps the complete staging key, which the reader falls back on.
  if (ok) RegDeleteKeyTree(HKEY_CURRENT_USER, staging);
  return ok;
}

bool RegistryArchiveRead(CFile& file, LPCSTR lpszKey) {
  if (!lpszKey || !*lpszKey) return false;
  // Remembered so that a failed first attempt can be undone without losing what the caller already
  // had in the stream.
  const ULONGLONG nStart = file.GetPosition();
  bool ok = ReadArchiveValues(file, lpszKey);
  const CString staging = StagingKey(lpszKey);
  if (!ok && KeyExists(staging)) {
    // A write whose last step failed left its complete values beside the key.
    file.SetLength(nStart);
    file.Seek(static_cast<LONGLONG>(nStart), CFile::begin);
    ok = ReadArchiveValues(file, staging);
  }
  // This is the start of the whole stream, not nStart, so bytes that stood before the appended
  // ones are read first.
  if (ok) file.SeekToBegin();
  return ok;
}

// ---- Registry helpers ----

LONG RegDeleteKeyTree(HKEY hKey, LPCSTR lpszSubKey) {
  HKEY hSub = nullptr;
  LONG rc = ::RegOpenKeyEx(hKey, lpszSubKey, 0, KEY_ALL_ACCESS, &hSub);
  // A key that cannot be opened, a missing one included, ends here. The archiver ignores this
  // code, while RegDeleteValueOrKey turns it into false.
  if (rc != ERROR_SUCCESS) return rc;
  DWORD nSubKeys = 0;
  ::RegQueryInfoKey(hSub, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
  // From the last subkey down, so that the indexes still to come stay valid.
  for (DWORD i = nSubKeys; i-- > 0;) {
    char name[256];
    if (::RegEnumKey(hSub, i, name, sizeof name) == ERROR_SUCCESS) RegDeleteKeyTree(hSub, name);
  }
  ::RegCloseKey(hSub);
  // RegDeleteKey refuses a key that still has subkeys, so a child that could not be deleted shows
  // up in this result too.
  return ::RegDeleteKey(hKey, lpszSubKey);
}

bool RegWriteString(HKEY hKey, LPCSTR lpszName, LPCSTR lpszText) {
  const DWORD nSize = static_cast<DWORD>(strlen(lpszText) + 1);
  return SetValue(hKey, lpszName, REG_SZ, reinterpret_cast<const BYTE*>(lpszText), nSize);
}

namespace {

// Opens the subkey for reading when one is named.
HKEY OpenForRead(HKEY hKey, LPCSTR lpszSubKey, bool* pbOpened) {
  *pbOpened = false;
  // The caller's own handle comes back with *pbOpened false, which tells the caller not to close
  // it.
  if (!lpszSubKey) return hKey;
  HKEY hSub = nullptr;
  if (::RegOpenKeyEx(hKey, lpszSubKey, 0, KEY_READ, &hSub) != ERROR_SUCCESS) return nullptr;
  *pbOpened = true;
  return hSub;
}

}  // namespace

bool RegReadString(HKEY hKey, LPCSTR lpszSubKey, LPCSTR lpszName, LPSTR lpszBuffer, DWORD nSize) {
  bool opened = false;
  HKEY hRead = OpenForRead(hKey, lpszSubKey, &opened);
  if (!hRead) return false;
  DWORD dwType = 0, nData = 0;
  // The first query passes no buffer and fetches just type and size, so a wrong type or an
  // oversized value is refused before the caller's buffer is touched.
  bool ok = ::RegQueryValueEx(hRead, lpszName, nullptr, &dwType, nullptr, &nData) == ERROR_SUCCESS &&
            (dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_LINK || dwType == REG_MULTI_SZ) &&
            nData <= nSize;
  if (ok) {
    ok = ::RegQueryValueEx(hRead, lpszName, nullptr, &dwType, reinterpret_cast<BYTE*>(lpszBuffer), &nData) ==
         ERROR_SUCCESS;
    // A stored text without its ending zero still ends inside the buffer.
    if (ok && nSize > 0) lpszBuffer[nData < nSize ? nData : nSize - 1] = '\0';
  }
  if (opened) ::RegCloseKey(hRead);
  return ok;
}

bool RegReadBinary(HKEY hKey, LPCSTR lpszSubKey, LPCSTR lpszName, BYTE* pBuffer, DWORD* pnSize) {
  bool opened = false;
  HKEY hRead = OpenForRead(hKey, lpszSubKey, &opened);
  if (!hRead) return false;
  DWORD dwType = 0, nData = 0;
  bool ok = ::RegQueryValueEx(hRead, lpszName, nullptr, &dwType, nullptr, &nData) == ERROR_SUCCESS &&
            dwType == REG_BINARY && nData <= *pnSize;
  if (ok) ok = ::RegQueryValueEx(hRead, lpszName, nullptr, &dwType, pBuffer, &nData) == ERROR_SUCCESS;
  // Changed on success only; after a failure it still holds the caller's buffer size.
  if (ok) *pnSize = nData;
  if (opened) ::RegCloseKey(hRead);
  return ok;
}

bool RegDeleteValueOrKey(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  // Only a null name selects the whole tree; an empty one stands for the key's default value.
  if (!lpszValueName) return RegDeleteKeyTree(hRoot, lpszSubKey) == ERROR_SUCCESS;
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(hRoot, lpszSubKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return false;
  const bool ok = ::RegDeleteValue(hKey, lpszValueName) == ERROR_SUCCESS;
  ::RegCloseKey(hKey);
  return ok;
}
