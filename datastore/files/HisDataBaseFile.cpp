/*
 * Keeps the records of a limited number of days in one file: a 24-byte header, an index of fixed
 * capacity, then a block of records for each day. LoadIndex has to succeed before ReadDay or
 * WriteDay, which work from the index in memory and return 0 without it. ReadDay finds a day by
 * its key or by its distance from the newest. WriteDay finds or claims an entry, lets
 * MoveBlockToEnd make room when the block is too small, then sorts the index by day and writes it
 * back. That order is what makes entry 0 the oldest day and the last used entry the newest.
 */
#include "datastore/files/HisDataBaseFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/base/Paths.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/RecordSort.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

const char kHisSource[] = ".\\HisDataBaseFile";

// Zero, negative keys and keys whose low 16 bits are zero, such as 65536, count as unused.
bool IsKeyInUse(INT32 key) { return key > 0 && (key & 0xFFFF) != 0; }

// A zeroed entry fails this test, as does one that claims more records than its block has room
// for.
bool IsEntryValid(const HisDataBaseEntry& e) {
  return e.m_nBlockOffset > 0 && e.m_wRecordCount > 0 && e.m_wBlockCapacity >= e.m_wRecordCount;
}

}  // namespace

// These sizes also fix where the blocks begin: 24 + 250 * 16 = 4024 for the tick kinds, 24 + 250 *
// 140 = 35024 for the trend kind.
BOOL CHisDataBaseFile::GetKindSizes(INT32 nKind, int& nRecordSize, int& nEntrySize, int& nCapacity) {
  nRecordSize = nEntrySize = nCapacity = 0;
  switch (nKind) {
    case HISDB_KIND_BSO: nRecordSize = 96, nEntrySize = 16, nCapacity = 250; break;
    case HISDB_KIND_TREND: nRecordSize = 20, nEntrySize = 140, nCapacity = 250; break;
    case HISDB_KIND_TICKS: nRecordSize = 24, nEntrySize = 16, nCapacity = 250; break;
    case HISDB_KIND_TICKS16: nRecordSize = 16, nEntrySize = 16, nCapacity = 250; break;
    case HISDB_KIND_SHORT: nRecordSize = 16, nEntrySize = 16, nCapacity = 12; break;
    default: return FALSE;
  }
  return TRUE;
}

// Builds the header that the kind calls for, without reading the file; LoadIndex later compares
// the stored header with it. A failed open leaves m_pFile null, to which LoadIndex, ReadDay and
// WriteDay answer 0.
CHisDataBaseFile::CHisDataBaseFile(LPCSTR pszPath, INT32 nKind) {
  int recordSize = 0, entrySize = 0, capacity = 0;
  if (!GetKindSizes(nKind, recordSize, entrySize, capacity)) WriteDataStoreError(kHisSource, 108, "Close file fialed!");
  m_Header.m_nKind = nKind;
  m_Header.m_tCreated = static_cast<INT32>(time(nullptr));
  m_Header.m_nVersion = HISDB_VERSION;
  m_Header.m_nCount = 0;
  m_Header.m_nRecordSize = static_cast<SHORT>(recordSize);
  m_Header.m_nEntrySize = static_cast<SHORT>(entrySize);
  m_Header.m_nCapacity = capacity;
  if (pszPath == nullptr || *pszPath == '\0') return;
  m_pFile = new (std::nothrow) CFile;
  if (m_pFile == nullptr) return;
  if (!m_pFile->Open(pszPath, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary | CFile::modeCreate |
                                  CFile::modeNoTruncate)) {
    delete m_pFile;
    m_pFile = nullptr;
  }
}

CHisDataBaseFile::~CHisDataBaseFile() { CloseFile(); }

// May be called repeatedly, and the destructor calls it too. The file object is deleted even when
// closing fails, and the index goes with it.
void CHisDataBaseFile::CloseFile() {
  if (m_pFile != nullptr) {
    try {
      m_pFile->Close();
    } catch (CFileException* e) {
      e->Delete();
      WriteDataStoreError(kHisSource, 131, "Close file fialed!");
    }
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_Index.Free();
}

HisDataBaseEntry* CHisDataBaseFile::Entry(int i) const {
  // The limit is the capacity, not the count in use, so null means outside the index and a
  // returned entry may be unused.
  if (m_Index.m_pData == nullptr || i < 0 || i >= m_Header.m_nCapacity) return nullptr;
  // The step is the entry size of the kind, not the size of the struct: trend entry 3 starts at
  // byte 420.
  return reinterpret_cast<HisDataBaseEntry*>(static_cast<BYTE*>(m_Index.m_pData) +
                                             static_cast<size_t>(i) * m_Header.m_nEntrySize);
}

const HisDataBaseEntry* CHisDataBaseFile::GetEntry(int i) const { return Entry(i); }

int CHisDataBaseFile::LoadIndex() {
  if (m_pFile == nullptr) return 0;
  try {
    HisDataBaseHeader found{};
    m_pFile->SeekToBegin();
    const UINT got = m_pFile->Read(&found, sizeof found);
    // A newly created file fails this test too, through the short read, and gets its header below.
    // Matching sizes and capacity also guarantee that the index buffer fits what the file holds.
    const bool valid = got == sizeof found && found.m_nCount >= 0 && found.m_nCount <= found.m_nCapacity &&
                       found.m_nRecordSize != 0 && found.m_nEntrySize != 0 &&
                       found.m_nCapacity == m_Header.m_nCapacity && found.m_nRecordSize == m_Header.m_nRecordSize &&
                       found.m_nEntrySize == m_Header.m_nEntrySize && found.m_nKind == m_Header.m_nKind &&
                       found.m_nVersion == HISDB_VERSION;
    if (valid) {
      m_Header = found;
    } else {
      // The creation time and sizes set by the constructor are still in m_Header, so resetting the
      // count is enough for a new header.
      m_Header.m_nCount = 0;
      m_pFile->SetLength(0);
      m_pFile->SeekToBegin();
      m_pFile->Write(&m_Header, sizeof m_Header);
    }
    m_Index.Free();
    const int bytes = m_Header.m_nCapacity * m_Header.m_nEntrySize;
    if (bytes <= 0) return 1;
    if (m_Index.Alloc(bytes) == nullptr) throw std::bad_alloc();
    // A new file ends after its header, so the read below may deliver nothing; the zeroes then
    // stand for unused entries.
    memset(m_Index.m_pData, 0, static_cast<size_t>(bytes));
    m_pFile->Seek(HISDB_HEADER_SIZE, CFile::begin);
    m_pFile->Read(m_Index.m_pData, static_cast<UINT>(bytes));
    return 1;
  } catch (CFileException* e) {
    LogStoreFileException(kHisSource, 180, e);
    e->Delete();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kHisSource, 184);
  }
  return 0;
}

// A null pOut asks for the entry alone. The entry is copied before the records are read, so it can
// be filled even when the result is 0.
int CHisDataBaseFile::ReadDay(MemBlock* pOut, void* pEntry, int nSelector, SHORT nStart, SHORT nCount,
                              int nReferenceDay) {
  if (m_pFile == nullptr || m_Index.m_pData == nullptr || m_Header.m_nCapacity * m_Header.m_nEntrySize <= 0 ||
      m_Header.m_nCount < 1 || (pOut == nullptr && pEntry == nullptr))
    return 0;
  const int count = m_Header.m_nCount;
  int chosen = -1;
  int s = nSelector;
  if (s < 0) {
    const HisDataBaseEntry* newest = Entry(count - 1);
    if (newest == nullptr) return 0;
    // With 5 days and selector -1, a reference day later than the newest gives s = 0 and index 4,
    // the newest; a reference day equal to the newest keeps -1 and gives index 3, the day before.
    if (nReferenceDay > newest->m_nKey) ++s;
    // With -s equal to the count the index becomes -1, which Entry turns into null below.
    if (!IsEntryValid(*newest) || -s > count) return 0;
    chosen = count - 1 + s;
  } else {
    // Selector 0 becomes a search for the reference day. When no key matches, chosen stays -1 and
    // the lookup below returns null.
    if (s == 0) s = nReferenceDay;
    for (int i = 0; i < count; ++i) {
      if (Entry(i)->m_nKey == s) {
        chosen = i;
        break;
      }
    }
  }
  const HisDataBaseEntry* entry = Entry(chosen);
  if (entry == nullptr || !IsKeyInUse(entry->m_nKey)) return 0;

  int start = nStart, n = nCount;
  if (start == -1) {
    start = 0;
    n = entry->m_wRecordCount;
  } else {
    start = std::max(start, 0);
    n = std::clamp(n, 0, static_cast<int>(entry->m_wRecordCount));
  }
  const LONGLONG recordSize = m_Header.m_nRecordSize;
  // The start counts back from the end of the day: of 100 records, start 10 and count 20 give
  // records 70 to 89. The maximum keeps the position from falling before the block.
  const LONGLONG position = std::max<LONGLONG>(
      entry->m_nBlockOffset, entry->m_nBlockOffset + recordSize * (entry->m_wRecordCount - start - n));
  // The caller's buffer needs GetEntrySize() bytes, which is 140 for the trend kind, not just the
  // 16-byte head.
  if (pEntry != nullptr) memcpy(pEntry, entry, static_cast<size_t>(m_Header.m_nEntrySize));
  if (pOut == nullptr) return 1;
  try {
    // The old content of pOut is dropped before the read, so the caller loses it even when the
    // read fails.
    pOut->Free();
    const int bytes = static_cast<int>(recordSize * n);
    if (bytes <= 0) return 0;
    if (pOut->Alloc(bytes) == nullptr) throw std::bad_alloc();
    m_pFile->Seek(position, CFile::begin);
    // A short read counts as a failure, so the caller does not get a partly filled block.
    if (m_pFile->Read(pOut->m_pData, static_cast<UINT>(bytes)) != static_cast<UINT>(bytes)) {
      pOut->Free();
      return 0;
    }
    return 1;
  } catch (CFileException* e) {
    LogStoreFileException(kHisSource, 373, e);
    e->Delete();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kHisSource, 377);
  }
  pOut->Free();
  return 0;
}

// Gives a block that is too small a place where it can grow. The caller has checked that the
// offset lies inside the file. Afterwards the slot either is still the last block, unchanged, or
// points to the end of the data with capacity 0.
void CHisDataBaseFile::MoveBlockToEnd(int nSlot) {
  HisDataBaseEntry* slot = Entry(nSlot);
  const LONGLONG oldBytes = static_cast<LONGLONG>(slot->m_wBlockCapacity) * m_Header.m_nRecordSize;
  const LONGLONG dataStart = HISDB_HEADER_SIZE + static_cast<LONGLONG>(m_Header.m_nCapacity) * m_Header.m_nEntrySize;
  LONGLONG length = static_cast<LONGLONG>(m_pFile->GetLength());
  const LONGLONG blockEnd = slot->m_nBlockOffset + oldBytes;
  if (blockEnd >= length) {
    // The last block of the file grows in place.
    return;
  }
  if (oldBytes > 0) {
    // The blocks after this one move down over it, and the file loses its room.
    std::vector<BYTE> tail(static_cast<size_t>(length - blockEnd));
    // The tail is read whole before it is written, because its old and new places can overlap.
    m_pFile->Seek(blockEnd, CFile::begin);
    const UINT got = m_pFile->Read(tail.data(), static_cast<UINT>(tail.size()));
    m_pFile->Seek(slot->m_nBlockOffset, CFile::begin);
    m_pFile->Write(tail.data(), got);
    // Example with 24-byte records: a 10-record block at 4024 takes 240 bytes. The next block
    // moves from 4264 to 4024, and a length of 5224 shrinks to 4984, which becomes the slot's new
    // offset.
    length -= oldBytes;
    m_pFile->SetLength(static_cast<ULONGLONG>(length));
    for (int i = 0; i < m_Header.m_nCount; ++i) {
      HisDataBaseEntry* e = Entry(i);
      if (i == nSlot) continue;
      if (!IsEntryValid(*e)) break;
      // Blocks in front of the gap did not move, so their offsets stay.
      if (e->m_nBlockOffset > slot->m_nBlockOffset) e->m_nBlockOffset -= static_cast<INT32>(oldBytes);
    }
  }
  // The lower bound keeps the block out of the index area when the file is still shorter than
  // that.
  slot->m_nBlockOffset = static_cast<INT32>(std::max(length, dataStart));
  slot->m_wBlockCapacity = 0;
}

// The limit of 65535 records comes from the 16-bit count in the entry. The records go to the file
// before the header and index.
int CHisDataBaseFile::WriteDay(const void* pRecords, int n, const void* pEntry, int nDay) {
  if (m_pFile == nullptr || m_Index.m_pData == nullptr || pRecords == nullptr || n <= 0 || n > 0xFFFF ||
      m_Header.m_nRecordSize <= 0)
    return 0;
  try {
    const LONGLONG dataStart =
        HISDB_HEADER_SIZE + static_cast<LONGLONG>(m_Header.m_nCapacity) * m_Header.m_nEntrySize;
    int slotIndex = -1;
    for (int i = 0; i < m_Header.m_nCount; ++i) {
      const HisDataBaseEntry* e = Entry(i);
      // A day already stored keeps its entry, and its records are replaced rather than added to.
      if (IsKeyInUse(e->m_nKey) && e->m_nKey == nDay) {
        slotIndex = i;
        break;
      }
    }
    if (slotIndex < 0) {
      if (m_Header.m_nCount < m_Header.m_nCapacity) {
        slotIndex = m_Header.m_nCount++;
        HisDataBaseEntry* e = Entry(slotIndex);
        memset(e, 0, static_cast<size_t>(m_Header.m_nEntrySize));
        // In a file with only its header, the first tick block goes to 4024, leaving room for the
        // index.
        e->m_nBlockOffset = static_cast<INT32>(std::max<LONGLONG>(m_pFile->GetLength(), dataStart));
      } else {
        // The oldest day gives way; its block is reused for the new day.
        slotIndex = 0;
        HisDataBaseEntry* e = Entry(0);
        e->m_wRecordCount = 0;
        // An entry that was not really in use has no room worth keeping; capacity 0 sends it
        // through MoveBlockToEnd.
        if (!IsKeyInUse(e->m_nKey) || e->m_nBlockOffset <= 0) e->m_wBlockCapacity = 0;
      }
    }
    HisDataBaseEntry* slot = Entry(slotIndex);
    const LONGLONG length = static_cast<LONGLONG>(m_pFile->GetLength());
    if (slot->m_nBlockOffset < dataStart) slot->m_nBlockOffset = static_cast<INT32>(dataStart);
    // A block outside the file (a damaged index) starts anew at the end.
    if (slot->m_nBlockOffset > length) {
      slot->m_nBlockOffset = static_cast<INT32>(std::max(length, dataStart));
      slot->m_wBlockCapacity = 0;
    }
    // A block with room for 100 records takes 80 in place and does not move.
    if (slot->m_wBlockCapacity < n) MoveBlockToEnd(slotIndex);

    if (pEntry != nullptr) {
      // The caller supplies the reserved word and the summary; the block's bookkeeping
      // stays the index's own, so that a stale size in the caller's copy cannot make a
      // block look larger than the room it has.
      const HisDataBaseEntry keep = *slot;
      // pEntry must hold a whole entry of this kind, as the full entry size is copied.
      memcpy(slot, pEntry, static_cast<size_t>(m_Header.m_nEntrySize));
      slot->m_nBlockOffset = keep.m_nBlockOffset;
      slot->m_wBlockCapacity = keep.m_wBlockCapacity;
    }
    // Set after the copy, so the key and count in the caller's entry have no effect.
    slot->m_nKey = nDay;
    slot->m_wRecordCount = static_cast<WORD>(n);
    // The capacity is raised but not lowered, so a shorter rewrite does not lose track of the
    // block's room.
    if (slot->m_wBlockCapacity < n) slot->m_wBlockCapacity = static_cast<WORD>(n);
    const LONGLONG offset = slot->m_nBlockOffset;
    m_pFile->Seek(offset, CFile::begin);
    m_pFile->Write(pRecords, static_cast<UINT>(n * m_Header.m_nRecordSize));

    RecordSortSpec spec;
    spec.data = m_Index.m_pData;
    spec.recordSize = m_Header.m_nEntrySize;
    // Offset 4 is m_nKey, behind the reserved word.
    spec.keyOffset = 4;
    spec.keyType = kKeyUInt32;
    spec.first = 0;
    // Just the used entries are sorted; the unused ones stay behind them.
    spec.last = m_Header.m_nCount - 1;
    // Entries may change places here, so slot and slotIndex need not refer to this day afterwards.
    SortRecordsAscending(&spec);

    m_pFile->SeekToBegin();
    m_pFile->Write(&m_Header, sizeof m_Header);
    // The whole index is written, not one entry, because the sort and MoveBlockToEnd may have
    // changed others.
    m_pFile->Write(m_Index.m_pData, static_cast<UINT>(m_Header.m_nCapacity * m_Header.m_nEntrySize));
    return 1;
  } catch (CFileException* e) {
    LogStoreFileException(kHisSource, 546, e);
    e->Delete();
  } catch (const std::bad_alloc&) {
    LogStoreMemoryException(kHisSource, 550);
  }
  return 0;
}

CString GetHisDataFilePath(const StockKey* pKey, INT32 nKind) {
  CString path;
  switch (nKind) {
    case HISDB_KIND_BSO: return GetDataFilePath(path, pKey, LOCAL_DATA_BSO, DATA_PATH_NORMAL, CString(), nullptr);
    case HISDB_KIND_TREND: return GetDataFilePath(path, pKey, LOCAL_DATA_TREND, DATA_PATH_NORMAL, CString(), nullptr);
    case HISDB_KIND_TICKS: return GetDataFilePath(path, pKey, LOCAL_DATA_TICKS, DATA_PATH_NORMAL, CString(), nullptr);
    case HISDB_KIND_TICKS16:
      GetDataFilePath(path, pKey, LOCAL_DATA_TICKS, DATA_PATH_NORMAL, CString(), nullptr);
      // Swaps the extension, so "x.tik" becomes "x.t16"; a path with another ending gets ".t16"
      // added.
      if (path.Right(4) == ".tik") path = path.Left(path.GetLength() - 4);
      return path + ".t16";
    // The twelve-day kind ends up here as well and gets an empty path.
    default: return path;
  }
}
