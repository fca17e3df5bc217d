// The data provider: the interface through which chart objects and views reach their page
// frame's data and send requests. Every page frame implements it as a second base; one
// process-wide default provider stands in when no frame is reachable.
#pragma once

#include "core/securities/CodeHashIndex.h"
#include "core/securities/PageParams.h"

class CArchive;
class CKPBase;
class CLocalDataReader;
class CPtrArray;
class CViewObject;
class CWnd;
class CWordArray;
struct DragData;

class CDataProvider : public CCodeHashIndex {
 public:
  CDataProvider();
  ~CDataProvider() override;
  CDataProvider(const CDataProvider&) = delete;
  CDataProvider& operator=(const CDataProvider&) = delete;

  // Expands a page's security selector into security records. `pCount` receives the number
  // of securities (0 when there are none); with `pList` the records are appended to it;
  // `pCurrent`, when it holds -1, receives the 1-based place of the selector's own security.
  // Answers a single record only for a plain sub-type without a list (see the source).
  virtual StockRecord* GetStockSet(const PageParams* pSelector, int* pCount, CPtrArray* pList, int* pCurrent);
  // The next (previous) security after the given code in its market sub-type, wrapping.
  virtual StockRecord* NextStock(LPCSTR pszCode, WORD wMarketType, int nCurrent);
  virtual StockRecord* PrevStock(LPCSTR pszCode, WORD wMarketType, int nCurrent);
  // The current site's name (empty in the base).
  virtual CString GetServerName();
  virtual int OnRefreshRequest(WPARAM wParam, LPARAM lParam);
  // Fill request arrays for the current chart page (frames); 0 in the base.
  virtual int CollectRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pSecond, CWordArray* pLengths);
  virtual int CollectPageRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pSecond, CWordArray* pLengths);
  // Sends a request, the kind taken from the record when `nKind` is 0 (frames).
  virtual void SendRequestRouted(const void* pPacket, int nLength, int nFlags, int nKind);
  // Sends a request on the connection of `nKind` (frames).
  virtual void SendRequest(const void* pPacket, int nLength, int nFlags, int nKind);
  // The object of the frame's current page record (a view object); none in the base.
  virtual CViewObject* GetCurrentPage();
  virtual CViewObject* GetDefaultView();
  virtual void SetDefaultView(CViewObject* pView);
  // The page parameters of the current page's view; none without a current page.
  virtual PageParams* GetActivePageParams();
  // The provider's own parameter block.
  virtual PageParams* GetPageParams();
  virtual BOOL IsActiveProvider(void* pArgument);
  // The frame's window and its page record (frames); none in the base.
  virtual CWnd* GetProviderWindow();
  virtual void* GetPageRecord();
  // Takes a new packet sequence and dispatches the current page's requests (frames).
  virtual void RequestPageData();
  virtual LRESULT OnProviderCommand(WPARAM wParam, LPARAM lParam);
  virtual void Serialize(CArchive& ar);

  // The figures of the right-hand column's small K-line panes (0: the cost distribution, 1:
  // the indicator pane), which the K-line page of the same view fills with its bars; null
  // while no pane of that kind lives. Another slot number answers null and stores nothing.
  CKPBase* GetPaneFigure(int nSlot) const { return nSlot == 0 || nSlot == 1 ? m_pPaneFigures[nSlot] : nullptr; }
  void SetPaneFigure(int nSlot, CKPBase* pFigure) {
    if (nSlot == 0 || nSlot == 1) m_pPaneFigures[nSlot] = pFigure;
  }

 protected:
  CDataProvider* m_pSelf;
  PageParams m_PageParams;
  CViewObject* m_pDefaultView = nullptr;
  CKPBase* m_pPaneFigures[2] = {nullptr, nullptr};
};

// The provider that applies to a view: the view's own (even none); without a view the main
// window's answer to "QEV_GET_QEVMAIN", else the default provider (possibly none).
CDataProvider* GetDataProvider(CViewObject* pView);
// The most recently constructed provider; none once any provider has been destroyed.
CDataProvider* GetDefaultDataProvider();

// Copies the current security of the provider's default view over `pOut`; nothing happens
// when there is no provider, view or security.
void FillCurrentStockRecord(StockRecord* pOut);
// The price decimals of a key, 0 for the gold deferred codes ("AGTD...", "AGT+D").
int CheckStockCode(const StockKey* pKey);
// The listed security of a key; without a key, the default security's record when its
// code is not empty.
StockRecord* FindStockByCodeText(const StockKey* pKey);
// The shared drag record: the keyboard entry that a chart page reads on Enter.
DragData* GetSharedDragData();
// The shared local-data reader, created on first use.
CLocalDataReader* GetLocalDataObject();
// Frees the process-wide data caches at frame shut-down.
void ReleaseSharedCaches();
// The high four bits of a record's 32-bit flag word at its third position.
DWORD GetKindBits(const void* pRecord);
// Sends the block-member request (0x0F01) for a server-side block market at once; the
// requester key is the new packet sequence, which it answers.
int RequestBlockMembers(const StockKey* pKey, int nValue);

#pragma pack(push, 1)
// The block-member request: a header with count 34, then an opaque body of the server's
// whose only set field is a 32-bit value 260 bytes in.
struct BlockMemberRequest {
  BYTE header[20];
  BYTE body[260];
  INT32 nValue;
  BYTE tail[13];
};
#pragma pack(pop)
static_assert(sizeof(BlockMemberRequest) == 297);
