/*
 * Expands a page's security selector into records, gives the base behaviour of a data provider and
 * holds the process-wide helpers around it. GetStockSet reads market sub-types from the market
 * arrays, takes named blocks from the plugged-in reader, and for server-side blocks only sends a
 * request. The constructor makes the new provider the default and installs a lookup hook; through
 * it a stock lookup reaches the current security of the default view. Providers and views are
 * linked by bare pointers, while the local reader is owned here and lives until
 * ReleaseSharedCaches.
 */
#include "platform/platform.h"
#include "chartlib/data/DataProvider.h"

#include <cstring>

#include "chartlib/data/BlockFileReader.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/views/ViewObject.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/securities/HiddenStocks.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/local/LocalDataReader.h"
#include "core/securities/DragData.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/base/Array.h"

namespace {

CDataProvider* g_pDefaultProvider = nullptr;
CLocalDataReader* g_pLocalReader = nullptr;

// Built on the first call and shared from then on, so a writer and a later reader see the same
// record.
DragData& SharedDrag() {
  static DragData drag;
  return drag;
}

void CurrentStockHook(StockRecord* pRecord, int) { FillCurrentStockRecord(pRecord); }

// The class word of a selector: bits 8-11 of its second int.
int SelectorClass(const PageParams& selector) { return selector.selector & 0xF00; }

// Appends a record, noting the 1-based place of the selector's own security once.
void AppendRecord(StockRecord* pRecord, const StockKey& key, CPtrArray* pList, int* pCurrent) {
  pList->Add(pRecord);
  // The record is already added, so the list size is its 1-based place: the third entry gives 3.
  // Once the value is no longer -1, a second record with the same key leaves it alone.
  if (pCurrent && *pCurrent == -1 && pRecord->m_Key == key) *pCurrent = (int)pList->GetSize();
}

// Appends every listed record of one market sub-type.
void AppendSubType(WORD wType, const StockKey& key, CPtrArray* pList, int* pCurrent) {
  MarketInfo* pMarket = GetMarketInfoOfType(wType);
  const int nCount = GetSubTypeStockCount(wType), nFirst = GetSubTypeStartIndex(wType);
  if (!pMarket || nFirst < 0) return;
  // A sub-type is one contiguous run of the market's array: start 100 and count 3 read places 100,
  // 101 and 102. Empty places are skipped.
  for (int i = nFirst; i < nFirst + nCount; ++i) {
    StockRecord* pRecord = pMarket->GetStockAt(i);
    if (pRecord) AppendRecord(pRecord, key, pList, pCurrent);
  }
}

// A stock market type with bit 0x40 stands for the same sub-type on both exchanges.
bool IsBothExchangesType(WORD wType) { return (wType & 0xF000) == 0x1000 && (wType & 0x40); }

// Appends the securities of a market type as a class-0x100 entry: both exchanges for the
// 0x40 types (the Shanghai A-share one with the Shenzhen sub-type 6 as well), else the
// sub-type itself.
void ExpandMarketType(WORD wType, const StockKey& key, CPtrArray* pList, int* pCurrent) {
  if (!IsBothExchangesType(wType)) {
    AppendSubType(wType, key, pList, pCurrent);
    return;
  }
  // The low four bits choose the sub-type on both exchanges: 0x1141 gives 0x1101 and 0x1201, and
  // because it is 0x1101 without the 0x40 bit, 0x1206 follows. 0x1142 gives just 0x1102 and
  // 0x1202.
  AppendSubType((WORD)((wType & 0xF) | 0x1100), key, pList, pCurrent);
  AppendSubType((WORD)((wType & 0xF) | 0x1200), key, pList, pCurrent);
  if ((wType & ~0x40) == 0x1101) AppendSubType(0x1206, key, pList, pCurrent);
}

}  // namespace

CDataProvider::CDataProvider() : m_pSelf(this) {
  m_PageParams.Clear();
  g_pDefaultProvider = this;
  // A hook already present is kept. This one looks up its provider at each call, so it need not be
  // installed again when the default provider changes.
  if (!GetStockLookupHook()) SetStockLookupHook(&CurrentStockHook);
}

CDataProvider::~CDataProvider() { g_pDefaultProvider = nullptr; }

CDataProvider* GetDefaultDataProvider() { return g_pDefaultProvider; }

StockRecord* CDataProvider::GetStockSet(const PageParams* pSelector, int* pCount, CPtrArray* pList, int* pCurrent) {
  int nDummy = 0;
  // The reference lets the code below write a count even when the caller wants none; zeroing it
  // first makes the early returns report no securities.
  int& nCount = pCount ? *pCount : nDummy;
  nCount = 0;
  if (!pSelector) return nullptr;
  const WORD wType = pSelector->stock.m_wMarketType;
  const StockKey& key = pSelector->stock;

  // A server-side block market: its members come from the server.
  if (LookupTypeMapEntry(wType)) {
    // Nothing is waited for: the caller gets null and a count of 0, and the list stays as it was.
    RequestBlockMembers(&key, 8);
    return nullptr;
  }

  switch (SelectorClass(*pSelector)) {
    case 0x100: {
      // The tail lists up to 12 market types and ends at the first value not above 0, so 0x1101,
      // 0x1206, 0 expands two. Without a list this step is passed over and the key's own market
      // type decides.
      if (pSelector->tail[0] > 0 && pList) {
        for (int i = 0; i < 12 && pSelector->tail[i] > 0; ++i) ExpandMarketType((WORD)pSelector->tail[i], key, pList, pCurrent);
        nCount = (int)pList->GetSize();
        return nullptr;
      }
      // A type spanning both exchanges has no single run and so no first security to answer;
      // without a list the result is null and a count of 0.
      if (IsBothExchangesType(wType)) {
        if (pList) {
          ExpandMarketType(wType, key, pList, pCurrent);
          nCount = (int)pList->GetSize();
        }
        return nullptr;
      }
      break;
    }
    case 0x200:
    case 0x300: {
      if (pList) {
        // The selector's name, not its key, chooses the block, and the place in pCurrent is not
        // set on this path.
        const CString strName = pSelector->GetName();
        if (!strName.IsEmpty()) nCount = ReadBlockMembers(strName, pList);
      }
      return nullptr;
    }
    case 0x700:
      return nullptr;
    default:
      break;
  }

  // A market sub-type.
  if (wType == 0xFFFF) return nullptr;
  MarketInfo* pMarket = GetMarketInfoOfType(wType);
  if (!pMarket) return nullptr;
  nCount = GetSubTypeStockCount(wType);
  const int nFirst = GetSubTypeStartIndex(wType);
  if (nFirst < 0) return nullptr;
  // With a list the answer is null even on success, so callers must look at the list and the
  // count, not at the returned pointer.
  if (pList) {
    const INT_PTR nBefore = pList->GetSize();
    for (int i = nFirst; i < nFirst + nCount; ++i) {
      StockRecord* pRecord = pMarket->GetStockAt(i);
      if (pRecord) AppendRecord(pRecord, key, pList, pCurrent);
    }
    if (pList->GetSize() - nBefore != nCount) nCount = (int)pList->GetSize();
    return nullptr;
  }
  // The sub-type's first security, also when the sub-type starts the market's array.
  return nCount > 0 ? pMarket->GetStockAt(nFirst) : nullptr;
}

// The last argument is ignored: the code alone tells where the step starts.
StockRecord* CDataProvider::NextStock(LPCSTR pszCode, WORD wMarketType, int) {
  return pszCode ? FindNextStockInSubType(pszCode, wMarketType, FIND_BY_CODE) : nullptr;
}

StockRecord* CDataProvider::PrevStock(LPCSTR pszCode, WORD wMarketType, int) {
  return pszCode ? FindPrevStockInSubType(pszCode, wMarketType, FIND_BY_CODE) : nullptr;
}

CString CDataProvider::GetServerName() { return CString(); }
int CDataProvider::OnRefreshRequest(WPARAM, LPARAM) { return 0; }
int CDataProvider::CollectRequests(CPtrArray*, int*, CPtrArray*, CWordArray*) { return 0; }
int CDataProvider::CollectPageRequests(CPtrArray*, int*, CPtrArray*, CWordArray*) { return 0; }
void CDataProvider::SendRequestRouted(const void*, int, int, int) {}
void CDataProvider::SendRequest(const void*, int, int, int) {}
CViewObject* CDataProvider::GetCurrentPage() { return nullptr; }
CViewObject* CDataProvider::GetDefaultView() { return m_pDefaultView; }
void CDataProvider::SetDefaultView(CViewObject* pView) { m_pDefaultView = pView; }

PageParams* CDataProvider::GetActivePageParams() {
  // The call is virtual and answers null in this class, so page parameters appear only once a
  // frame overrides it.
  CViewObject* pPage = GetCurrentPage();
  return pPage ? pPage->GetPageParams() : nullptr;
}

PageParams* CDataProvider::GetPageParams() { return &m_PageParams; }
BOOL CDataProvider::IsActiveProvider(void*) { return 0; }
CWnd* CDataProvider::GetProviderWindow() { return nullptr; }
void* CDataProvider::GetPageRecord() { return nullptr; }
void CDataProvider::RequestPageData() {}
LRESULT CDataProvider::OnProviderCommand(WPARAM, LPARAM) { return 0; }
void CDataProvider::Serialize(CArchive&) {}

CDataProvider* GetDataProvider(CViewObject* pView) {
  if (pView) return pView->GetDataProvider();
  // Windows gives the same number for the same text throughout a session, so registering once is
  // enough.
  static const UINT nGetMain = ::RegisterWindowMessage("QEV_GET_QEVMAIN");
  CWnd* pMain = AfxGetMainWnd();
  if (pMain && pMain->GetSafeHwnd()) {
    const LRESULT lAnswer = pMain->SendMessage(nGetMain, 0, 0);
    // The answer is cast without a check, so the window must return the address of the
    // CDataProvider part. For a frame that has it as second base, this differs from the frame's
    // own address.
    if (lAnswer) return reinterpret_cast<CDataProvider*>(lAnswer);
  }
  return g_pDefaultProvider;
}

void FillCurrentStockRecord(StockRecord* pOut) {
  // A view that knows no current security falls back on the default security, which asks
  // this hook again: the inner call leaves the record as it is.
  static bool s_bBusy = false;
  if (!pOut || s_bBusy) return;
  // Any path added between here and the reset below must reach that reset, or the hook would do
  // nothing from then on.
  s_bBusy = true;
  CDataProvider* pProvider = GetDataProvider(nullptr);
  CViewObject* pView = pProvider ? pProvider->GetDefaultView() : nullptr;
  StockRecord* pCurrent = pView ? pView->GetCurrentStock() : nullptr;
  // When the caller's record is itself the current one there is nothing to copy.
  if (pCurrent && pCurrent != pOut) pOut->CopyFrom(pCurrent);
  s_bBusy = false;
}

int CheckStockCode(const StockKey* pKey) {
  if (!pKey) return GetPriceDecimals(pKey);
  char code[7];
  pKey->GetCodeText(code);
  // The exact comparison below needs the blanks gone: "AGT+D " becomes "AGT+D". The four-character
  // prefix test would match either way.
  for (int n = (int)std::strlen(code); n > 0 && code[n - 1] == ' '; --n) code[n - 1] = 0;  // blank padding
  if (std::strncmp(code, "AGTD", 4) == 0 || std::strcmp(code, "AGT+D") == 0) return 0;
  return GetPriceDecimals(pKey);
}

StockRecord* FindStockByCodeText(const StockKey* pKey) {
  if (pKey) return FindStockByCode(pKey, FALSE);
  StockRecord* pDefault = GetDefaultStock();
  if (!pDefault || pDefault->GetCode().IsEmpty()) return nullptr;
  return FindStockByCode(&pDefault->m_Key, FALSE);
}

DragData* GetSharedDragData() { return &SharedDrag(); }

CLocalDataReader* GetLocalDataObject() {
  // When memory runs out the answer is null and the next call tries again, so callers must test
  // the pointer.
  if (!g_pLocalReader) g_pLocalReader = new (std::nothrow) CLocalDataReader;
  return g_pLocalReader;
}

void ReleaseSharedCaches() {
  delete g_pLocalReader;
  // Resetting the pointer lets a later GetLocalDataObject build a new reader; pointers handed out
  // earlier are dead after this call.
  g_pLocalReader = nullptr;
  FreeFinanceData(TRUE);
  FreeExRightData(TRUE);
}

DWORD GetKindBits(const void* pRecord) {
  if (!pRecord) return 0;
  DWORD dwFlags;
  // Copies bytes 8 to 11, so the record needs at least 12 bytes but no alignment. A word of
  // 0x30000005 gives 0x30000000.
  std::memcpy(&dwFlags, static_cast<const BYTE*>(pRecord) + 2 * sizeof(DWORD), sizeof(dwFlags));
  return dwFlags & 0xF0000000;
}

int RequestBlockMembers(const StockKey* pKey, int nValue) {
  // The one number goes into the header, to the dispatcher and back to the caller. The header
  // keeps only its low byte: 300 is sent there as 44, while the other two get 300.
  const int nSequence = NextPacketSequence(1);
  BYTE* p = NewRequestPacket(sizeof(BlockMemberRequest));
  RequestHeader hdr{};
  hdr.m_wType = 0x0F01;
  hdr.m_cSequence = (BYTE)nSequence;
  if (pKey)
    hdr.m_Key = *pKey;
  else
    hdr.m_Key.m_wMarketType = 0x1000;
  hdr.m_nCount = 34;
  WriteRequestHeader(hdr, p, sizeof(BlockMemberRequest));
  // The value lies at byte 280, after the 20-byte header and the 260-byte body; copying bytes
  // suits the packed layout.
  std::memcpy(p + offsetof(BlockMemberRequest, nValue), &nValue, sizeof(nValue));
  CPtrArray packets;
  CWordArray lengths;
  // The two arrays run in parallel: each packet needs its length at the same index.
  packets.Add(p);
  lengths.Add((WORD)sizeof(BlockMemberRequest));
  DispatchDataRequests(nSequence, &packets, &lengths, nullptr, 1);
  return nSequence;
}
