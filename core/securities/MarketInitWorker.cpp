/*
 * Applies market-initialisation packets to the security list on a worker thread and keeps one
 * saved file per market, which is read back at start-up. A packet goes from EnqueueInitPacket
 * through the queue to Run, then to ApplyInitPacket, which cuts it into blocks, and to
 * ApplyInitPacketMarket, which refills one market's records and indexes. Two locks divide the
 * work: the mutex in WorkerState covers the queue and the applying flag, CStockListLock covers the
 * market records. The queue mutex is released before a packet is applied, so new packets can be
 * queued while the list is being rebuilt.
 */
#include "core/securities/MarketInitWorker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/FixedField.h"
#include "core/securities/HiddenStocks.h"
#include "core/securities/MarketType.h"
#include "core/base/Paths.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockListLock.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/PathMap.h"

namespace {

// Shared between the threads that queue packets and the worker. The two hooks are atomics because
// they are set without the mutex while the worker may be reading them.
struct WorkerState {
  std::mutex mutex;
  std::deque<std::unique_ptr<InitPacketHolder>> queue;
  bool bApplying = false;  // a packet taken from the queue is being applied; under the mutex
  std::atomic<bool> bRunning{false};
  bool bStarted = false;  // only the UI thread reads and writes it
  std::atomic<INITPACKETHOOK> pfnHook{nullptr};
  std::atomic<PFN_SAVE_MARKET_STORE> pfnSaveStore{nullptr};
  CMarketInitWorker worker;  // last: stopped before the queue goes
};

// Built on the first call, which C++ makes thread-safe, so no other static object depends on the
// order in which files are initialised.
WorkerState& State() {
  static WorkerState s_state;
  return s_state;
}

// The worker looks at its queue once a second and applies one packet each time.
constexpr DWORD kInitWorkerInterval = 1000;
constexpr size_t kBlockHead = sizeof(InitMarketBlockHead);
// Offset of the first record in a saved file: a 4-byte version, the MarketInfoHead and a 4-byte
// record count come before it.
constexpr size_t kFileHead = 4 + sizeof(MarketInfoHead) + 4;

// 84 bytes for the block market, 52 for the others. Saving and loading both take the size from
// here, so the table type alone decides the record layout of a file.
size_t RecordSizeOf(const MarketInfo* pInfo) {
  return pInfo->GetTableType() == MARKET_BLOCK ? sizeof(MarketFileBlockRecord) : sizeof(MarketFileRecord);
}

// Compares the whole table type without masking, so the caller has to clear the low four bits
// itself when it wants the market and not a sub-type.
MarketInfo* FindExactMarket(WORD wType) {
  for (MarketInfo* p : GetAllMarketInfos())
    if (p->GetTableType() == wType) return p;
  return nullptr;
}

}  // namespace

// Each count is read only after the length test that covers it, and through memcpy because a block
// may start at an unaligned address. With n = 2 and m = 3 the entry count lies at 32 + 160 = 192
// and the block takes 192 + 4 + 96 = 292 bytes; with 291 left the result is 0. ApplyInitPacket
// relies on a non-zero result both to read m and to find the next block.
size_t GetInitMarketBlockSize(const BYTE* p, size_t len) {
  if (!p || len < kBlockHead) return 0;
  SHORT n;
  std::memcpy(&n, p + offsetof(InitMarketBlockHead, m_nSubTypes), 2);
  if (n < 0) return 0;
  const size_t nAt = kBlockHead + 80 * (size_t)n;
  if (len < nAt + 4) return 0;
  SHORT m;
  std::memcpy(&m, p + nAt, 2);
  if (m < 0) return 0;
  const size_t total = nAt + 4 + sizeof(InitStockEntry) * (size_t)m;
  return total <= len ? total : 0;
}

// A null packet or a length of 0 or less gives a holder without data and with length 0, which Run
// drops.
std::unique_ptr<InitPacketHolder> InitPacketHolder::Copy(const void* pPacket, int nLength, HANDLE hConnection,
                                                         int nConnectionCode) {
  auto h = std::make_unique<InitPacketHolder>();
  h->m_hConnection = hConnection;
  h->m_nConnectionCode = nConnectionCode;
  if (pPacket && nLength > 0) {
    h->m_pPacket.reset(new BYTE[(size_t)nLength]);
    std::memcpy(h->m_pPacket.get(), pPacket, (size_t)nLength);
    h->m_nLength = nLength;
  }
  return h;
}

// The caller must have made sure that the block holds all n sub-type records. The count kept in
// the record is clamped, but the returned offset uses the count as sent, because the entries lie
// behind all the sub-types: for n = 70, 60 records are copied and 32 + 5600 = 5632 is returned.
// Display names are copied raw here and trimmed in ApplyInitPacketMarket.
int ApplyMarketHeader(MarketInfo* pInfo, const BYTE* pBlock) {
  InitMarketBlockHead head;
  std::memcpy(&head, pBlock, sizeof head);
  const int n = std::clamp<int>(head.m_nSubTypes, 0, MARKET_MAX_SUBTYPES);
  std::memcpy(pInfo->m_szName, head.m_szName, sizeof pInfo->m_szName);
  pInfo->m_wType = head.m_wType;
  pInfo->m_nSubTypeCount = (SHORT)n;
  pInfo->m_dwDate = (DWORD)head.m_lDate;
  pInfo->m_dwCrc = head.m_dwCrc;
  for (int i = 0; i < n; ++i) {
    std::memcpy(&pInfo->m_SubTypes[i], pBlock + kBlockHead + 80 * (size_t)i, 80);
    std::memcpy(pInfo->m_szDisplayNames[i], pInfo->m_SubTypes[i].m_szName, 20);
  }
  return (int)(kBlockHead + 80 * (size_t)std::max<int>(head.m_nSubTypes, 0));
}

// Works in three stages under the list lock: find or create the market, test the header on a
// scratch record, then overwrite the header and refill the securities in packet order.
BOOL ApplyInitPacketMarket(const BYTE* pBlock, int nBlockLength, int nEntries, MarketInfo** ppInfo,
                           BOOL bAvgVolume) {
  if (!pBlock || nBlockLength < (int)kBlockHead) return FALSE;
  InitMarketBlockHead head;
  std::memcpy(&head, pBlock, sizeof head);
  CStockListLock lock;
  // The low four bits are sub-type bits, so a head of type 0x1101 is looked up as 0x1100.
  MarketInfo* pInfo = GetMarketInfo((WORD)(head.m_wType & 0xFFF0));
  if (!pInfo) {
    pInfo = new MarketInfo(head.m_wType);
    // The list takes over the record only when AddMarketInfo accepts it; a refused one still
    // belongs to this function and is deleted after its name has been logged.
    if (!AddMarketInfo(pInfo)) {
      CString strMsg;
      strMsg.Format("\xB7\xFE\xCE\xF1\xC6\xF7\xB6\xCB\xCE\xDE\xD0\xA7\xB5\xC4\xCA\xD0\xB3\xA1\xC0\xE0\xB1\xF0%s\xA3\xA1", (LPCSTR)FieldText(pInfo->m_szName, 20));  // 服务器端无效的市场类别%s！
      WriteCoreError("StockManager", 4740, strMsg);
      delete pInfo;
      return FALSE;
    }
  }
  {
    // The header is tried on a throwaway record, so that a refused block leaves the header of the
    // live market as it was.
    auto pScratch = std::make_unique<MarketInfo>(head.m_wType);
    ApplyMarketHeader(pScratch.get(), pBlock);
    const int n = pScratch->m_nSubTypeCount;
    // The upper limit is one below the array size: 59 sub-types pass and 60 do not. A larger count
    // has been clamped to 60 by ApplyMarketHeader and is therefore refused as well.
    if ((INT32)pScratch->m_dwDate <= 0 || n < 1 || n > MARKET_MAX_SUBTYPES - 1) return FALSE;
    const MarketSubType& last = pScratch->m_SubTypes[n - 1];
    if (last.m_nStockCount + last.m_nFirstIndex <= 0) return FALSE;
  }
  // The extra 4 bytes are the entry count and the two unused bytes between the sub-types and the
  // entries.
  const int nEntryAt = ApplyMarketHeader(pInfo, pBlock) + 4;
  // The last byte is zeroed before CString reads the name, since a 20-byte name may arrive without
  // a terminator. At most 18 bytes are copied back, so a display name ends in at least two zero
  // bytes.
  for (auto& name : pInfo->m_szDisplayNames) {
    name[19] = 0;
    CString s(name);
    s.Trim();
    std::memset(name, 0, sizeof name);
    std::memcpy(name, (LPCSTR)s, std::min<size_t>((size_t)s.GetLength(), 18));
  }
  const MarketSubType& last = pInfo->m_SubTypes[pInfo->m_nSubTypeCount - 1];
  // The smallest of three limits: the count sent, the end of the last sub-type and the number of
  // whole entries that fit in the block. With 100 entries sent, a last sub-type of 15 securities
  // from index 80 and room for 120, L is 95.
  const int L = std::min<int>({nEntries, last.m_nStockCount + last.m_nFirstIndex,
                               (nBlockLength - nEntryAt) / (int)sizeof(InitStockEntry)});
  if (ppInfo) *ppInfo = pInfo;
  // A market without entries still counts as applied: its header is new and ppInfo is set, while
  // its stock array is left alone.
  if (L <= 0) return TRUE;
  if (!pInfo->ResizeStockArray((WORD)L)) return FALSE;
  std::vector<StockRecord*> order;
  order.reserve((size_t)L);
  for (int j = 0; j < L; ++j) {
    InitStockEntry e;
    std::memcpy(&e, pBlock + nEntryAt + sizeof(InitStockEntry) * (size_t)j, sizeof e);
    // A record already held for this key is used again; only a key without one gets a new record.
    StockRecord* r = pInfo->TakeRecordForKey(e.m_Key, TRUE);
    if (!r) r = NewStockRecord(pInfo->GetTableType());
    // One record is pushed for each entry, hidden ones included, so order[j] is always entry j.
    // The index passed to AddStockToIndexes and the first indexes of the sub-types depend on that.
    order.push_back(r);
    r->m_Key = e.m_Key;
    std::memcpy(r->m_szName, e.m_szName, sizeof r->m_szName);
    // A block is known by its long name, and the packet's name is all there is of it.
    if (auto* pBlock = dynamic_cast<BlockStockRecord*>(r)) {
      std::memset(pBlock->m_szLongName, 0, sizeof pBlock->m_szLongName);
      std::memcpy(pBlock->m_szLongName, e.m_szName, sizeof e.m_szName);
    }
    MakePinyinInitials(e.m_szName, r->m_szPinyin, 16);
    r->m_lPrevClose = e.m_lPrevClose;
    r->m_dwAvgVolume = bAvgVolume ? e.m_dwAvgVolume : 0;
    const CString strCode = r->GetCode();
    if (IsHiddenSecurity(r->m_Key.m_wMarketType, strCode)) {
      // A hidden security leaves a blank slot that no lookup finds, by initials neither.
      std::memset(&r->m_Key, 0, sizeof r->m_Key);
      std::memset(r->m_szName, 0, sizeof r->m_szName);
      std::memset(r->m_szPinyin, 0, sizeof r->m_szPinyin);
      continue;
    }
    // The field may be filled to its sixteenth byte, so the length is bounded instead of trusting
    // a terminator.
    const std::string pinyin(r->m_szPinyin, strnlen(r->m_szPinyin, 16));
    pInfo->AddStockToIndexes(strCode, r->GetName(), pinyin.c_str(), j);
  }
  pInfo->ReplaceStockOrder(order);
  return TRUE;
}

// Walks the blocks by their computed sizes. A block that is cut short ends the walk, because the
// start of the next one is then unknown, but the blocks before it stay applied. The result can
// therefore be 0 or less than the count in the header.
int ApplyInitPacket(const BYTE* p, int nLength) {
  RequestHeader hdr;
  if (!p || nLength <= (int)sizeof hdr || !ReadRequestHeader(p, (size_t)nLength, hdr)) return -1;
  const size_t len = (size_t)nLength;
  if (hdr.m_nCount <= 0 || len < sizeof hdr + kBlockHead) {
    WriteQuelboError("DataInitThread", 200, "\xB7\xC7\xB7\xA8\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC");  // 非法初始化包
    return -1;
  }
  InitMarketBlockHead first;
  std::memcpy(&first, p + sizeof hdr, sizeof first);
  CString strLog;
  // The market type is sign-extended before it is printed, so 0x8100 appears in the log as
  // ffff8100.
  strLog.Format("\xCA\xD5\xB5\xBD==%s\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC==\xCA\xD0\xB3\xA1\xB8\xF6\xCA\xFD\xA3\xBA%d -\xB0\xFC\xBA\xAC\xCA\xD0\xB3\xA1:%s(%x)", hdr.m_wOption ? "\xD6\xF7\xCD\xC6" : "\xC7\xEB\xC7\xF3", (int)hdr.m_nCount,  // 收到==%s初始化包==市场个数：%d -包含市场:%s(%x) 主推 请求
                (LPCSTR)FieldText(first.m_szName, 20), (UINT)(INT32)(SHORT)first.m_wType);
  strLog += "\r\n\t\t\t    \xCA\xD0\xB3\xA1\xD0\xC5\xCF\xA2\xC8\xE7\xCF\xC2:";  // \r\n\t\t\t    市场信息如下:
  int nApplied = 0;
  {
    // Held over the whole packet, file saving included, so code that takes this lock does not see
    // a half-applied packet. ApplyInitPacketMarket and SaveMarketInitFileOfMarket take it again on
    // the same thread, so the lock has to remain re-entrant.
    CStockListLock lock;
    size_t off = sizeof hdr;
    // The market groups the packet brought, each renumbered once all its blocks are in: numbered
    // at its first block, the markets after it in the packet (a first start's futures after
    // 大连期货) would have no sub-type commands, and their reports could not be opened.
    std::vector<WORD> groups;
    for (int i = 0; i < hdr.m_nCount; ++i) {
      const size_t nBlock = GetInitMarketBlockSize(p + off, len - off);
      if (!nBlock) {
        CString strMsg;
        strMsg.Format("\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC\xB2\xBB\xCD\xEA\xD5\xFB\xA3\xBA\xCA\xD0\xB3\xA1%d\xD6\xAE\xBA\xF3\xB5\xC4\xCA\xFD\xBE\xDD\xC8\xB1\xCA\xA7", i);  // 初始化包不完整：市场%d之后的数据缺失
        WriteQuelboError("DataInitThread", __LINE__, strMsg);
        break;
      }
      InitMarketBlockHead head;
      std::memcpy(&head, p + off, sizeof head);
      SHORT m;
      std::memcpy(&m, p + off + kBlockHead + 80 * (size_t)head.m_nSubTypes, 2);
      MarketInfo* pInfo = nullptr;
      // A refused block is stepped over: its length is known, so the rest still applies.
      if (ApplyInitPacketMarket(p + off, (int)nBlock, m, &pInfo, TRUE) && pInfo) {
        strLog.AppendFormat("\r\n\t\t\t\t\xCA\xD0\xB3\xA1%d:%s(%x), Date:%d, Count:%d, CRC:%x", i + 1,  // \r\n\t\t\t\t市场%d:%s(%x), Date:%d, Count:%d, CRC:%x
                            (LPCSTR)FieldText(head.m_szName, 20), (UINT)(INT32)(SHORT)head.m_wType, (int)head.m_lDate,
                            (int)head.m_nSubTypes, (UINT)head.m_dwCrc);
        // Only the last group is compared, which is enough while the blocks of one group follow
        // each other.
        if (groups.empty() || !IsSameMarket(head.m_wType, groups.back())) groups.push_back(head.m_wType);
        ++nApplied;
        // Has to follow the applying of the block, since the file's date is compared with the date
        // the packet has just put into the record.
        DeleteStaleMinuteFile(pInfo);
        if (PFN_SAVE_MARKET_STORE pfn = State().pfnSaveStore.load()) pfn(pInfo, TRUE);
        SaveMarketInitFileOfMarket(pInfo);
      }
      off += nBlock;
    }
    for (WORD wGroup : groups) AssignSubTypeCommands(wGroup);
    if (nApplied == hdr.m_nCount) AddAllClassesSubTypes(0x1140);
  }
  if (nApplied == hdr.m_nCount) {
    strLog += "\r\n\t\t\t\t\xB5\xB1\xC7\xB0\xB0\xFC\xB3\xF5\xCA\xBC\xBB\xAF==\xC8\xAB\xB2\xBF==\xB3\xC9\xB9\xA6!";  // \r\n\t\t\t\t当前包初始化==全部==成功!
    WriteQuelboError("DataInitThread", 335, strLog);
  } else {
    strLog.AppendFormat("\r\n\t\t\t\t\xB5\xB1\xC7\xB0\xB0\xFC\xB3\xF5\xCA\xBC\xBB\xAF--\xB2\xBF\xB7\xD6(%d/%d)--\xB3\xC9\xB9\xA6!", nApplied, (int)hdr.m_nCount);  // \r\n\t\t\t\t当前包初始化--部分(%d/%d)--成功!
    WriteQuelboError("DataInitThread", 342, strLog);
  }
  return nApplied;
}

CString GetMarketFilePath(const MarketInfo* pInfo, LPCSTR pszExt) {
  CString s;
  s.Format("%s%i.%s", (LPCSTR)GetPathOfType(PATH_INIT_DAT), (int)(SHORT)pInfo->GetTableType(), pszExt);
  return s;
}

CString GetMarketMinuteFilePath(const MarketInfo* pInfo, LPCSTR pszExt) {
  CString s;
  s.Format("%s%i.%s", (LPCSTR)GetPathOfType(PATH_FENSHI), (int)(SHORT)pInfo->GetTableType(), pszExt);
  return s;
}

// The file is put together in memory and written in one call. A market without securities still
// gets a file, with a record count of 0, but the result is then FALSE.
BOOL SaveMarketInitFileOfMarket(MarketInfo* pInfo) {
  if (!pInfo) return FALSE;
  CStockListLock lock;
  std::string out;
  const INT32 nVersion = MARKET_FILE_VERSION;
  out.append(reinterpret_cast<const char*>(&nVersion), 4);
  // Only the MarketInfoHead part of the record is written, byte for byte, so the layout of that
  // struct is also the layout of the file.
  out.append(reinterpret_cast<const char*>(static_cast<const MarketInfoHead*>(pInfo)), sizeof(MarketInfoHead));
  const INT32 k = pInfo->HasStockArray() ? pInfo->GetStockCount() : 0;
  out.append(reinterpret_cast<const char*>(&k), 4);
  const bool bBlock = RecordSizeOf(pInfo) == sizeof(MarketFileBlockRecord);
  for (int b = 0; b < k; ++b) {
    const StockRecord* r = pInfo->GetStockAt(b);
    MarketFileBlockRecord f{};
    // An empty slot is written as a zeroed record, which keeps record b of the file at index b of
    // the array.
    if (r) {
      f.m_Key = r->m_Key;
      std::memcpy(f.m_szName, r->m_szName, 16);
      std::memcpy(f.m_szPinyin, r->m_szPinyin, 16);
      f.m_lPrevClose = r->m_lPrevClose;
      f.m_dwAvgVolume = r->m_dwAvgVolume;
      if (auto* pb = dynamic_cast<const BlockStockRecord*>(r)) std::memcpy(f.m_szLongName, pb->m_szLongName, 32);
    }
    // The larger record is always filled; for an ordinary market only its first 52 bytes, the
    // MarketFileRecord part, are written.
    out.append(reinterpret_cast<const char*>(&f), bBlock ? sizeof(MarketFileBlockRecord) : sizeof(MarketFileRecord));
  }
  FILE* fp = std::fopen(QMapPath(GetMarketFilePath(pInfo, "int"), true).c_str(), "wb");
  if (!fp) return FALSE;
  const bool bOk = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
  std::fclose(fp);
  return bOk && k > 0 ? TRUE : FALSE;
}

BOOL SaveMarketInitFileOfType(WORD wType) { return SaveMarketInitFileOfMarket(GetMarketInfo((WORD)(wType & 0xFFF0))); }

// The file is read and tested before the lock is taken and before the market is touched, so a
// refused file leaves the record unchanged.
BOOL LoadMarketInitFile(MarketInfo* pInfo) {
  if (!pInfo) return FALSE;
  const CString strPath = GetMarketFilePath(pInfo, "int");
  FILE* fp = std::fopen(QMapPath(strPath).c_str(), "rb");
  if (!fp) return FALSE;
  std::string data;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) data.append(buf, n);
  std::fclose(fp);
  if (data.size() <= 8) return FALSE;
  INT32 nVersion;
  std::memcpy(&nVersion, data.data(), 4);
  // Another version is left alone: the next packet of the market rewrites it.
  if (nVersion != MARKET_FILE_VERSION) return FALSE;
  const size_t nRecord = RecordSizeOf(pInfo);
  auto pHead = std::make_unique<MarketInfoHead>();
  INT32 k = 0;
  if (data.size() >= kFileHead) {
    std::memcpy(pHead.get(), data.data() + 4, sizeof(MarketInfoHead));
    std::memcpy(&k, data.data() + 4 + sizeof(MarketInfoHead), 4);
  }
  // The count may not exceed 0xFFFF because ResizeStockArray takes a WORD. For 100 records an
  // ordinary market needs 5200 bytes after the file head and the block market 8400; bytes beyond
  // that are ignored.
  if (data.size() < kFileHead || k < 0 || k > 0xFFFF || data.size() < kFileHead + nRecord * (size_t)k ||
      pHead->m_nSubTypeCount < 0 || pHead->m_nSubTypeCount > MARKET_MAX_SUBTYPES) {
    CString strMsg;
    strMsg.Format("\xCA\xD0\xB3\xA1\xCE\xC4\xBC\xFE%s\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xB4\xB6\xC1\xC8\xEB", (LPCSTR)strPath);  // 市场文件%s已损坏，未读入
    WriteCoreError("StockManager", __LINE__, strMsg);
    return FALSE;
  }
  CStockListLock lock;
  static_cast<MarketInfoHead&>(*pInfo) = *pHead;
  if (!pInfo->ResizeStockArray((WORD)k)) return TRUE;
  for (int b = 0; b < k; ++b) {
    MarketFileBlockRecord f{};
    // Copies only the bytes this market's record has; for an ordinary market the long name stays
    // zeroed.
    std::memcpy(&f, data.data() + kFileHead + nRecord * (size_t)b, nRecord);
    BlockStockRecord scratch;
    scratch.m_Key = f.m_Key;
    std::memcpy(scratch.m_szName, f.m_szName, 16);
    std::memcpy(scratch.m_szPinyin, f.m_szPinyin, 16);
    scratch.m_lPrevClose = f.m_lPrevClose;
    scratch.m_dwAvgVolume = f.m_dwAvgVolume;
    std::memcpy(scratch.m_szLongName, f.m_szLongName, 32);
    StockRecord* r = pInfo->GetStockAt(b);
    if (!r) continue;
    r->CopyFrom(&scratch);
    // A blank record keeps its place in the array but enters no index.
    if (r->IsBlank()) continue;
    const std::string pinyin(r->m_szPinyin, strnlen(r->m_szPinyin, 16));
    pInfo->AddStockToIndexes(r->GetCode(), r->GetName(), pinyin.c_str(), b);
  }
  return TRUE;
}

// A folder that cannot be opened yields no files and no exception. The paths are sorted because a
// directory is listed in no particular order, which makes the loading order repeatable.
int ReadStockByFile(LPCSTR pszFolder) {
  const CString strFolder = (pszFolder && *pszFolder) ? CString(pszFolder) : GetPathOfType(PATH_INIT_DAT);
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(QMapPath(strFolder), ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = (char)std::tolower((unsigned char)c);
    if (e.is_regular_file(ec) && ext == ".int") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  CStockListLock lock;
  for (const auto& f : files) {
    // The file name is the signed type: "-32512" becomes 0x8100 once cut to 16 bits. A name that
    // does not start with a number gives 0 and is skipped.
    const long nType = std::strtol(f.stem().string().c_str(), nullptr, 10);
    if ((nType & 0xFFFF) == 0) continue;
    const WORD wType = (WORD)(nType & ~0xF);
    MarketInfo* pInfo = FindExactMarket(wType);
    if (!pInfo) {
      pInfo = new MarketInfo(wType);
      if (!AddMarketInfo(pInfo)) {
        delete pInfo;
        continue;
      }
    }
    LoadMarketInitFile(pInfo);
    AssignSubTypeCommands((WORD)nType);
  }
  AddAllClassesSubTypes(0x1140);
  return 0;
}

// The second of the four 32-bit values at the start of the file is its date. A file shorter than
// those 16 bytes counts as date 0, so it is deleted unless the market's own date is 0.
BOOL DeleteStaleMinuteFile(MarketInfo* pInfo) {
  if (!pInfo) return TRUE;
  const std::string path = QMapPath(GetMarketMinuteFilePath(pInfo, "fen"));
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return TRUE;
  INT32 head[4] = {};
  const size_t n = std::fread(head, 1, sizeof head, fp);
  std::fclose(fp);
  const INT32 nDate = n == sizeof head ? head[1] : 0;
  if ((DWORD)nDate != pInfo->m_dwDate) std::remove(path.c_str());
  return TRUE;
}

// ---- The worker ---------------------------------------------------------------------------

CMarketInitWorker::~CMarketInitWorker() { Stop(); }

BOOL CMarketInitWorker::StartWorker() { return Start(nullptr); }

// WaitForStop is both the pause between packets and the way out of the loop. A stop request
// therefore lets the current packet finish and leaves the rest of the queue unapplied.
DWORD CMarketInitWorker::Run() {
  WorkerState& s = State();
  s.bRunning = true;
  while (!WaitForStop(kInitWorkerInterval)) {
    std::unique_ptr<InitPacketHolder> h;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.queue.empty()) continue;
      h = std::move(s.queue.front());
      s.queue.pop_front();
      // Set under the same lock as the removal from the queue; otherwise IsInitWorkerIdle could
      // find the queue empty and report idle with this packet still to be applied.
      s.bApplying = true;
    }
    // Clears the flag on every way out of the loop body, including the continue for an unusable
    // holder.
    struct Applied {
      WorkerState& s;
      ~Applied() {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.bApplying = false;
      }
    } applied{s};
    if (!h || !h->m_pPacket || h->m_nLength <= (int)sizeof(RequestHeader) || !h->m_nMarker) continue;
    h->m_nState = InitPacketHolder::STATE_APPLYING;
    // An exception that left the thread function would end the process, so the packet is given up
    // and the loop goes on. Blocks applied before the exception stay in the list. The hook runs
    // whatever ApplyInitPacket returns, but not after it throws.
    try {
      ApplyInitPacket(h->m_pPacket.get(), h->m_nLength);
      if (INITPACKETHOOK pfn = s.pfnHook.load()) pfn();
    } catch (...) {
      WriteQuelboError("DataInitThread", __LINE__, "\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC\xB4\xA6\xC0\xED\xD2\xEC\xB3\xA3\xA3\xAC\xD2\xD1\xB6\xAA\xC6\xFA");  // 初始化包处理异常，已丢弃
    }
    h->m_nState = InitPacketHolder::STATE_DONE;
  }
  return 0;
}

// Belongs on the UI thread, because StartInitWorker uses bStarted without a lock.
void EnqueueInitPacket(std::unique_ptr<InitPacketHolder> pHolder) {
  WorkerState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The quotes login's packet holds the stock markets that the first page and the keyboard
    // wizard show: it goes before the queued packets of the other logins, which would each
    // hold it back a second. Packets of one login keep their order.
    auto at = s.queue.end();
    // Packets of the quotes login form the front of the queue: with Q1, H1, F1 waiting, a new Q2
    // goes in between Q1 and H1. A null holder counts as one of another login.
    if (pHolder && pHolder->m_nConnectionCode == LOGIN_QUOTES)
      at = std::find_if(s.queue.begin(), s.queue.end(),
                        [](const auto& h) { return !h || h->m_nConnectionCode != LOGIN_QUOTES; });
    s.queue.insert(at, std::move(pHolder));
  }
  StartInitWorker();
}

// Waits in steps of 20 ms until Run has set bRunning. If the thread could not be started, later
// calls return at once and packets stay queued. State() is constructed before the exit handler is
// registered, and exit runs these in reverse order, so the thread stops before the state is
// destroyed.
void StartInitWorker() {
  WorkerState& s = State();
  if (s.bStarted) return;
  s.bStarted = true;  // a worker that cannot be made is not tried again
  if (!s.worker.StartWorker()) return;
  // The worker must be gone before the process's statics are torn down, not after.
  std::atexit([] { State().worker.Stop(); });
  while (!s.bRunning) Sleep(20);
}

// Also TRUE before the worker has been started, as long as nothing is queued.
BOOL IsInitWorkerIdle() {
  WorkerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.queue.empty() && !s.bApplying;
}

int GetQueuedInitPacketCount() {
  WorkerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return (int)s.queue.size();
}

void SetInitPacketAppliedHook(INITPACKETHOOK pfnHook) { State().pfnHook = pfnHook; }

void SetMarketStoreSaver(PFN_SAVE_MARKET_STORE pfn) { State().pfnSaveStore = pfn; }
