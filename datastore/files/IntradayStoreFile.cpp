/*
 * Keeps one binary file per market: a 16-byte header, a fixed array of slots, then data blocks
 * appended behind them. A store is first bound and opened, then BuildIndex either reloads the
 * slots or writes new ones, and fills the code map that the market owns. Per-security reads and
 * writes look up their entry head in that map and seek to the offsets it holds. The methods share
 * one CFile and its position, so they seek before reading or writing unless the previous call left
 * the position in place. File exceptions raised inside the guarded operations become return codes.
 */
#include "datastore/files/IntradayStoreFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/Paths.h"
#include "core/base/RecordBytes.h"
#include "core/securities/StockManager.h"
#include "datastore/files/MemBlock.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

// "分时数据文件已损坏：", GBK.
const char kBrokenStoreFile[] = "\xB7\xD6\xCA\xB1\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xBA";

// The text used as key of the market's code map. BuildIndex and FindEntryHead both go through
// here, so that what one stores the other finds.
std::string IntradayCodeOf(const StockKey& key) {
  char code[7] = {};
  key.GetCodeText(code);
  return code;
}

// Runs a file operation; a file error gives `failed`.
template <typename F>
auto Guarded(int failed, F&& f) -> int {
  try {
    return f();
  } catch (CFileException* e) {
    // MFC throws file exceptions by pointer, so the handler has to release the object. Other kinds
    // of exception pass through to the caller.
    e->Delete();
    return failed;
  }
}

// The file offset of the entry of slot i (the byte after its key): fixed by the layout.
INT32 SlotEntryOffset(int i) {
  // With a 16-byte header, 318-byte slots and an 8-byte key, slot 0 has its entry at 16 + 0 + 8 =
  // 24 and slot 1 at 16 + 318 + 8 = 342.
  return static_cast<INT32>(sizeof(IntradayStoreHeader) + static_cast<size_t>(i) * sizeof(IntradayEntrySlot) +
                            sizeof(StockKey));
}

// The first slot whose head does not fit a file of `length` bytes: its entry where the layout
// puts it, and its data block (when it has one) after the slots and inside the file, with
// its length inside its room. -1 when every head fits.
int FindBadIndexSlot(const std::vector<IntradayEntrySlot>& slots, ULONGLONG length) {
  const LONGLONG slotsEnd =
      static_cast<LONGLONG>(sizeof(IntradayStoreHeader) + slots.size() * sizeof(IntradayEntrySlot));
  for (size_t i = 0; i < slots.size(); ++i) {
    const IntradayEntryHead head = slots[i].m_Entry.m_Head;  // a copy: the slots are packed
    const bool entryFits = head.m_nEntryOffset == SlotEntryOffset(static_cast<int>(i));
    // Capacity 0 means the room is unknown, as in older files, so any non-negative length passes
    // here and the file's end is the remaining limit.
    const bool sizesFit = head.m_nCapacity >= 0 && head.m_nDataLength >= 0 &&
                          (head.m_nCapacity == 0 || head.m_nDataLength <= head.m_nCapacity);
    // The larger of the two, so that an entry of unknown room is still measured by its length. The
    // sum below is made in 64 bits because two large INT32 values would overflow.
    const LONGLONG room = head.m_nCapacity > head.m_nDataLength ? head.m_nCapacity : head.m_nDataLength;
    const LONGLONG end = static_cast<LONGLONG>(head.m_nDataOffset) + room;
    const bool blockFits = head.m_nDataOffset == 0
                               ? head.m_nDataLength == 0
                               : head.m_nDataOffset >= slotsEnd && end <= static_cast<LONGLONG>(length);
    if (!entryFits || !sizesFit || !blockFits) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

BOOL ReadIntradayStoreHeader(const BYTE* p, size_t len, IntradayStoreHeader& header) {
  return ReadRecordBytes(p, len, header);
}

size_t WriteIntradayStoreHeader(const IntradayStoreHeader& header, BYTE* p, size_t cap) {
  return WriteRecordBytes(header, p, cap);
}

BOOL ReadIntradayEntryHead(const BYTE* p, size_t len, IntradayEntryHead& head) { return ReadRecordBytes(p, len, head); }

size_t WriteIntradayEntryHead(const IntradayEntryHead& head, BYTE* p, size_t cap) {
  return WriteRecordBytes(head, p, cap);
}

CIntradayStoreFile::CIntradayStoreFile() = default;

// The result of opening is dropped here; a caller learns it from IsFileOpen and still has to build
// the index.
CIntradayStoreFile::CIntradayStoreFile(MarketInfo* pMarket, BOOL bTruncate) : m_pMarket(pMarket) {
  OpenFile(bTruncate);
}

// During destruction a virtual call stops at this class, so an override of Close in a derived
// class would not run from here.
CIntradayStoreFile::~CIntradayStoreFile() { Close(); }

// Both tests are needed: the CFile object can exist while its handle is closed, as between closing
// and reopening a damaged file.
BOOL CIntradayStoreFile::IsFileOpen() const { return m_pFile != nullptr && m_pFile->m_hFile != CFile::hFileNull; }

// The index belongs to the market, not to this object, so it outlives Close and is shared by
// stores bound to the same market.
int CIntradayStoreFile::GetIndexSize() const {
  return m_pMarket != nullptr ? static_cast<int>(m_pMarket->m_mapStoreTexts.size()) : 0;
}

int CIntradayStoreFile::OpenForMarket(MarketInfo* pMarket, BOOL bTruncate) {
  if (pMarket == nullptr) return 0;
  m_pMarket = pMarket;
  if (IsFileOpen() && GetIndexSize() > 0) return 1;
  return OpenFile(bTruncate);
}

// The result tells whether the index has entries, not whether the file opened: a new file with an
// empty map opens well and still gives 0. Ask IsFileOpen for the file itself.
int CIntradayStoreFile::OpenFile(BOOL bTruncate) {
  if (m_pMarket == nullptr) return 0;
  m_strPath = GetMarketStoreFilePath(m_pMarket, "fen");
  if (m_pFile == nullptr) m_pFile = new (std::nothrow) CFile;
  if (m_pFile == nullptr) return 0;
  if (m_pFile->m_hFile != CFile::hFileNull) m_pFile->Close();
  // modeCreate alone empties an existing file; together with modeNoTruncate it opens the file with
  // its contents and creates it when absent.
  UINT flags = CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary | CFile::modeCreate;
  if (!bTruncate) flags |= CFile::modeNoTruncate;
  // This form of Open reports failure by its result. Dropping the object keeps IsFileOpen false
  // afterwards.
  if (!m_pFile->Open(m_strPath, flags)) {
    delete m_pFile;
    m_pFile = nullptr;
    return 0;
  }
  return GetIndexSize() > 0 ? 1 : 0;
}

void CIntradayStoreFile::Close() {
  if (m_pFile == nullptr) return;
  if (m_pFile->m_hFile != CFile::hFileNull) {
    try {
      m_pFile->Close();
    } catch (CFileException* e) {
      e->Delete();
    }
  }
  delete m_pFile;
  m_pFile = nullptr;
}

// The header is packed and has no padding, so comparing bytes compares all four fields, the count
// included. Only zero or non-zero matters: on little-endian fields the sign gives no numeric
// order.
int CIntradayStoreFile::CompareHeaders(const IntradayStoreHeader& a, const IntradayStoreHeader& b) const {
  return memcmp(&a, &b, sizeof a);
}

int CIntradayStoreFile::WriteHeader(const IntradayStoreHeader& header) {
  if (!IsFileOpen()) return 0;
  return Guarded(0, [&] {
    BYTE bytes[sizeof header];
    WriteIntradayStoreHeader(header, bytes, sizeof bytes);
    m_pFile->Seek(0, CFile::begin);
    m_pFile->Write(bytes, sizeof bytes);
    return 1;
  });
}

int CIntradayStoreFile::ReadHeader(IntradayStoreHeader& header) {
  if (!IsFileOpen()) return 0;
  return Guarded(0, [&] {
    BYTE bytes[sizeof header];
    m_pFile->Seek(0, CFile::begin);
    // A full read leaves the position just behind the header, where the slots begin;
    // ReadAllEntries depends on this.
    if (m_pFile->Read(bytes, sizeof bytes) != sizeof bytes) return 0;
    return ReadIntradayStoreHeader(bytes, sizeof bytes, header) ? 1 : 0;
  });
}

// First decides what to do with the existing contents: reload them, set them aside as damaged, or
// cut them off. An empty `slots` after that step means a new index must be written. Both ways end
// by filling the code map from `slots`.
int CIntradayStoreFile::BuildIndex(const IntradayStoreHeader& wantedIn, const std::vector<StockRecord*>* pStocks,
                                   BOOL bRebuild) {
  if (!IsFileOpen() || m_pMarket == nullptr || pStocks == nullptr) return 0;
  IntradayStoreHeader wanted = wantedIn;
  // Stored counts have the same upper limit, so 12000 wanted slots must become 10000 before the
  // headers are compared, or the file would be started anew at each call.
  if (wanted.m_nCount > INTRADAY_STORE_MAX_SLOTS) wanted.m_nCount = INTRADAY_STORE_MAX_SLOTS;
  return Guarded(-1, [&] {
    std::vector<IntradayEntrySlot> slots;
    IntradayStoreHeader found{};
    // A damaged file is set aside and made anew, to be filled again from the server's answers;
    // FALSE when no new one could be opened.
    auto setAside = [&](const CString& why) {
      // The slots may already be sized or filled when the damage is found; emptying them sends the
      // code below into write mode.
      slots.clear();
      m_pFile->Close();
      SetDamagedFileAside(__FILE__, __LINE__, m_strPath, CString(kBrokenStoreFile) + why);
      OpenFile(TRUE);
      // OpenFile's result cannot be used here, since it reports the index size.
      return IsFileOpen();
    };
    // A file no longer than a header has no slots to reload and goes straight to write mode,
    // without a look at its contents.
    if (m_pFile->GetLength() > sizeof(IntradayStoreHeader)) {
      const BOOL bRead = ReadHeader(found);
      // The program's own header of an earlier day or another market size is started anew; one
      // that is not a store's header at all is damage.
      const BOOL bStore = bRead && found.m_nMagic == INTRADAY_STORE_MAGIC && found.m_nVersion == INTRADAY_STORE_VERSION;
      if (!bRebuild && bStore && CompareHeaders(found, wanted) == 0) {
        if (found.m_nCount <= 0) return 0;
        slots.resize(static_cast<size_t>(std::min(found.m_nCount, INTRADAY_STORE_MAX_SLOTS)));
        const size_t bytes = slots.size() * sizeof(IntradayEntrySlot);
        m_pFile->Seek(sizeof(IntradayStoreHeader), CFile::begin);
        if (m_pFile->Read(slots.data(), static_cast<UINT>(bytes)) != bytes) {
          if (!setAside("the file ends inside its index")) return 0;
        } else if (const int bad = FindBadIndexSlot(slots, m_pFile->GetLength()); bad >= 0) {
          // Its offsets would send reads and writes anywhere.
          CString why;
          why.Format("the index entry of slot %d points outside the file", bad);
          if (!setAside(why)) return 0;
        }
      } else if (!bRebuild && !bStore) {
        if (!setAside("its header is not an intraday store's")) return 0;
      } else {
        // Cutting to zero removes old data blocks as well, so new blocks are appended directly
        // behind the new slots. A forced rebuild comes here even when the header is not a store's.
        m_pFile->SetLength(0);
      }
    }
    const bool writeMode = slots.empty();
    const int count = writeMode ? std::min(static_cast<int>(pStocks->size()), INTRADAY_STORE_MAX_SLOTS)
                                : static_cast<int>(slots.size());
    if (count <= 0) return 0;
    auto& map = m_pMarket->m_mapStoreTexts;
    // Heads of a file that is written anew would point into other securities' slots.
    if (writeMode) map.clear();
    // Reserves about a fifth more than the slot count, so that the inserts below do not rehash the
    // map.
    if (map.empty()) map.reserve(static_cast<size_t>(count * 1.2));

    if (writeMode) {
      slots.assign(static_cast<size_t>(count), IntradayEntrySlot{});
      IntradayStoreHeader header = wanted;
      // The number of slots really written, which may differ from the wanted count. The next call
      // reloads this file only if it asks for exactly this number.
      header.m_nCount = count;
      for (int i = 0; i < count; ++i) {
        const StockRecord* record = (*pStocks)[static_cast<size_t>(i)];
        // A null record still takes up its slot, because the offsets of later slots are computed
        // from their position.
        if (record != nullptr) slots[static_cast<size_t>(i)].m_Key = record->m_Key;
        slots[static_cast<size_t>(i)].m_Entry.m_Head.m_nEntryOffset = SlotEntryOffset(i);
      }
      // WriteHeader catches its own file error, so a failure here gives 0, while one in writing
      // the slots gives -1.
      if (!WriteHeader(header)) return 0;
      m_pFile->Seek(sizeof(IntradayStoreHeader), CFile::begin);
      m_pFile->Write(slots.data(), static_cast<UINT>(slots.size() * sizeof(IntradayEntrySlot)));
    }
    for (const IntradayEntrySlot& slot : slots) {
      // Puts a new head object in place of an earlier one with the same code, so pointers obtained
      // from FindEntryHead must not be kept across a rebuild.
      map[IntradayCodeOf(slot.m_Key)] = std::make_shared<IntradayEntryHead>(slot.m_Entry.m_Head);
    }
    return 1;
  });
}

// The code is taken from the listed security's own key, so a key that the security list does not
// know has no entry, even if the file has a slot for it. The head returned is the map's own
// object: changing it changes the index in memory, and RewriteEntryHead carries it to the file.
IntradayEntryHead* CIntradayStoreFile::FindEntryHead(const StockKey* pKey) const {
  if (pKey == nullptr || m_pMarket == nullptr) return nullptr;
  const StockRecord* record = FindStockByCode(pKey, FALSE);
  if (record == nullptr) return nullptr;
  auto it = m_pMarket->m_mapStoreTexts.find(IntradayCodeOf(record->m_Key));
  if (it == m_pMarket->m_mapStoreTexts.end()) return nullptr;
  // The cast is unchecked and relies on BuildIndex having stored IntradayEntryHead objects in this
  // map.
  return static_cast<IntradayEntryHead*>(it->second.get());
}

int CIntradayStoreFile::RewriteEntryHead(const IntradayEntryHead& head) {
  // Heads stand inside the slots: never a write that would grow the file elsewhere.
  if (head.m_nEntryOffset <= 0 ||
      static_cast<ULONGLONG>(head.m_nEntryOffset) + sizeof(IntradayEntry) > m_pFile->GetLength()) {
    WriteDataStoreError(__FILE__, __LINE__, CString(kBrokenStoreFile) + m_strPath);
    return 0;
  }
  // Just the 16 head bytes are written, which leaves the snapshot body behind them untouched. The
  // caller must have an open file and handle file exceptions.
  BYTE bytes[sizeof head];
  WriteIntradayEntryHead(head, bytes, sizeof bytes);
  m_pFile->Seek(head.m_nEntryOffset, CFile::begin);
  m_pFile->Write(bytes, sizeof bytes);
  return 1;
}

int CIntradayStoreFile::WriteDataBlock(const StockKey* pKey, const void* pData, int nLength, int nCapacity) {
  if (!IsFileOpen() || pData == nullptr) return 0;
  IntradayEntryHead* head = FindEntryHead(pKey);
  if (head == nullptr) return 0;
  return Guarded(0, [&] {
    const BYTE* data = static_cast<const BYTE*>(pData);
    // Offset 0 marks a security without a block, so this first write appends one at the file's end
    // and fixes its place and room.
    if (head->m_nDataOffset == 0) {
      if (nCapacity < 1) return 0;
      const ULONGLONG end = m_pFile->SeekToEnd();
      // Offsets are stored as INT32, so the whole block must end within 2^31 - 1: with a capacity
      // of 1000 it may start at 2147482647 at the latest.
      if (end > 0x7FFFFFFF - static_cast<ULONGLONG>(nCapacity)) return 0;
      head->m_nDataOffset = static_cast<INT32>(end);
      head->m_nDataLength = nLength;
      head->m_nCapacity = nCapacity;
      // Writes the full capacity, not just the used length, so the file really contains the
      // reserved room. With length 504 and capacity 9072 the file grows by 9072, and the next
      // security's block starts behind that.
      m_pFile->Write(data, static_cast<UINT>(nCapacity));
    } else {
      // A block never moves: a longer write would run into the next security's block.
      if (head->m_nCapacity > 0 && nLength > head->m_nCapacity) return 0;
      // A later write longer than the block head stores the records alone: for length 504, the 72
      // bytes from 432 on. The first 432 bytes in the file stay as they were until a write of at
      // most 432 bytes replaces them.
      if (nLength > INTRADAY_BLOCK_HEAD_SIZE) {
        head->m_nDataLength = nLength;
        m_pFile->Seek(static_cast<LONGLONG>(head->m_nDataOffset) + INTRADAY_BLOCK_HEAD_SIZE, CFile::begin);
        m_pFile->Write(data + INTRADAY_BLOCK_HEAD_SIZE, static_cast<UINT>(nLength - INTRADAY_BLOCK_HEAD_SIZE));
      } else if (nLength >= 1) {
        // A short write refreshes the start of the block and leaves m_nDataLength alone, so the
        // records behind it still count as in use.
        m_pFile->Seek(head->m_nDataOffset, CFile::begin);
        m_pFile->Write(data, static_cast<UINT>(nLength));
      }
    }
    // The head goes last: a file error while writing the data leaves the head stored in the file
    // unchanged.
    return RewriteEntryHead(*head);
  });
}

MemBlock* CIntradayStoreFile::ReadDataBlock(const StockKey* pKey, MemBlock* pBlock, void* pBuffer, int nSize) {
  if (!IsFileOpen() || pBlock == nullptr) return nullptr;
  IntradayEntryHead* head = FindEntryHead(pKey);
  if (head == nullptr || head->m_nDataOffset <= 0 || head->m_nDataLength <= 0) return nullptr;
  const int ok = Guarded(0, [&] {
    // The head comes from the file: a length past its end is a damaged index, not a block
    // to make room for (it would ask for up to 2 GB only to fail the read).
    if (static_cast<ULONGLONG>(head->m_nDataOffset) + static_cast<ULONGLONG>(head->m_nDataLength) >
        m_pFile->GetLength()) {
      WriteDataStoreError(__FILE__, __LINE__, CString(kBrokenStoreFile) + m_strPath);
      return 0;
    }
    m_pFile->Seek(head->m_nDataOffset, CFile::begin);
    // Up to here a failure leaves the caller's block as it was; from here on its former contents
    // are gone.
    pBlock->Free();
    if (pBlock->Alloc(head->m_nDataLength) == nullptr) return 0;
    if (m_pFile->Read(pBlock->m_pData, static_cast<UINT>(head->m_nDataLength)) !=
        static_cast<UINT>(head->m_nDataLength)) {
      pBlock->Free();
      return 0;
    }
    // The entry part is optional and begins with the 16-byte head, followed by the body. If this
    // read fails the result is null, although the block has been filled.
    if (pBuffer != nullptr && nSize > 0) {
      m_pFile->Seek(head->m_nEntryOffset, CFile::begin);
      if (m_pFile->Read(pBuffer, static_cast<UINT>(nSize)) != static_cast<UINT>(nSize)) return 0;
    }
    return 1;
  });
  return ok ? pBlock : nullptr;
}

int CIntradayStoreFile::WriteBody(const StockKey* pKey, const void* pData, int nOffset, int nSize) {
  if (!IsFileOpen() || pData == nullptr || nOffset < 0 || nSize <= 0) return 0;
  // The body has its fixed room inside the slot; a longer write would spill into the
  // next slot.
  if (nOffset + nSize > INTRADAY_BODY_SIZE) return 0;
  IntradayEntryHead* head = FindEntryHead(pKey);
  if (head == nullptr || head->m_nEntryOffset <= 0) return 0;
  return Guarded(0, [&] {
    // For slot 0 the entry is at 24 and its body at 40, so nOffset 10 writes at 50. Bodies are not
    // kept in the index, so nothing in memory needs updating.
    m_pFile->Seek(static_cast<LONGLONG>(head->m_nEntryOffset) + sizeof(IntradayEntryHead) + nOffset, CFile::begin);
    m_pFile->Write(pData, static_cast<UINT>(nSize));
    return 1;
  });
}

// The buffer receives the head first and then the body. An entry has 310 bytes; a larger nSize
// would read on into the next slot's key.
int CIntradayStoreFile::ReadEntry(const StockKey* pKey, void* pBuffer, int nSize) {
  if (!IsFileOpen() || pBuffer == nullptr || nSize <= 0) return 0;
  IntradayEntryHead* head = FindEntryHead(pKey);
  if (head == nullptr || head->m_nEntryOffset <= 0) return 0;
  return Guarded(0, [&] {
    m_pFile->Seek(head->m_nEntryOffset, CFile::begin);
    return m_pFile->Read(pBuffer, static_cast<UINT>(nSize)) == static_cast<UINT>(nSize) ? 1 : 0;
  });
}

const IntradayEntrySlot* CIntradayStoreFile::ReadAllEntries(int& nCount) {
  nCount = 0;
  if (!IsFileOpen()) return nullptr;
  // One buffer per thread, used for all stores: a call for another market on the same thread also
  // overwrites the earlier result.
  thread_local std::vector<IntradayEntrySlot> all;
  const int ok = Guarded(0, [&] {
    if (m_pFile->GetLength() <= sizeof(IntradayStoreHeader)) return 0;
    IntradayStoreHeader header{};
    if (!ReadHeader(header) || header.m_nMagic != INTRADAY_STORE_MAGIC) return 0;
    // A count out of range is refused here, not cut to the limit as in BuildIndex.
    if (header.m_nCount <= 0 || header.m_nCount > INTRADAY_STORE_MAX_SLOTS) return 0;
    all.resize(static_cast<size_t>(header.m_nCount));
    const UINT bytes = static_cast<UINT>(all.size() * sizeof(IntradayEntrySlot));
    if (m_pFile->Read(all.data(), bytes) != bytes) return 0;
    // Set after the full read, so the caller sees 0 on each failure.
    nCount = header.m_nCount;
    return 1;
  });
  return ok ? all.data() : nullptr;
}

CString GetMarketStoreFilePath(const MarketInfo* pMarket, LPCSTR pszExtension) {
  if (pMarket == nullptr) return CString();
  CString path;
  // No separator is added, so the folder text must bring its own. Table type 1 with "fen" gives
  // the folder followed by "1.fen".
  path.Format("%s%i.%s", static_cast<LPCSTR>(GetPathOfType(PATH_FENSHI, 0)),
              static_cast<int>(pMarket->GetTableType()), pszExtension != nullptr ? pszExtension : "");
  return path;
}

CMarketIntradayStore* GetMarketIntradayStore(MarketInfo* pMarket) {
  if (pMarket == nullptr) return nullptr;
  // The market's store data may be of another type, which the dynamic cast turns into null; it is
  // then replaced below and the old object destroyed.
  auto* store = dynamic_cast<CMarketIntradayStore*>(pMarket->m_pStoreData.get());
  if (store == nullptr) {
    // The new store is neither bound nor open; OpenForMarket and BuildIndex have to follow before
    // it can hold entries.
    pMarket->m_pStoreData = std::make_unique<CMarketIntradayStore>();
    store = static_cast<CMarketIntradayStore*>(pMarket->m_pStoreData.get());
  }
  return store;
}

// Accepts null, so the result of a failed lookup can be passed in directly.
int IsStoreReady(const CIntradayStoreFile* pStore) {
  return pStore != nullptr && pStore->IsFileOpen() && pStore->IsValid() ? 1 : 0;
}
