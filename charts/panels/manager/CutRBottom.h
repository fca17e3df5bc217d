// The lower right pane: what the right-hand column shows for every security that is not a
// market index. From top to bottom a title table, a quote table chosen by the security's
// market and one sub-pane chosen by the display command (trade details, the intraday trend,
// the exchange's index trend, a table of the view). It builds each table on first use and
// keeps it, lays the column out, asks for the data of what it shows and hands answers, mouse
// and keys to its tables.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "platform/base/Array.h"

class CCutStockTrend;
class CCutRKLine;
class CDrawRForexInfo;
class CDrawRFuturesPosition;
class CDrawRPriceStat;
class CDrawRPriceVolume;
class CDrawRFuturesDetail;
class CDrawRFuturesInfo;
class CDrawRIndexInfo;
class CDrawRStockInfo;
class CDrawRStockTitle;
class CDrawRTable;
class CDrawRTradeDetail;
class CDrawRHKBrokerQueue;

// The display commands of the column.
enum : int {
  PANEL_CMD_QUOTE = 40000,
  PANEL_CMD_DETAIL = 40001,
  PANEL_CMD_PRICE_VOLUME = 40002,
  PANEL_CMD_TREND = 40003,
  PANEL_CMD_INDEX_TREND = 40004,
  PANEL_CMD_WEB = 40007,
  PANEL_CMD_COST = 40008,
  PANEL_CMD_DETAIL_ONLY = 40010,
  PANEL_CMD_PRICE_STAT = 40024,
  PANEL_CMD_POSITION = 40028,
  PANEL_CMD_KLINE = 40041,
  PANEL_CMD_FUTURES_DETAIL = 40025,
  PANEL_CMD_TITLE_ONLY = 40040,
};
// The view command that moves the views' auxiliary window.
constexpr int PANEL_CMD_AUX_WINDOW = 30018;

// What the pane hands the view with a panel command.
// A request for a panel carries the panel's command as its kind, the sequence, the length and
// the address of the pointer to the security; a panel shown carries its rectangle and kind 0.
struct PanelCommandBlock {
  INT32 kind = 0;  // or the command
  INT32 reserved = 0;
  const void* rectOrSequence = nullptr;
  void* length = nullptr;
  const void* stock = nullptr;  // the security, or in a request the address of its pointer
  CPtrArray* packets = nullptr;
  CWordArray* lengths = nullptr;
  INT32 extra = 0;
  HWND web = nullptr;
};

class CCutRBottom : public CCutBase {
  DECLARE_DYNCREATE(CCutRBottom)

 public:
  CCutRBottom();
  // Without a security an error line is written and the pane asks for nothing.
  CCutRBottom(const RECT& rect, const StockRecord* pStock, CViewObject* pView);
  ~CCutRBottom() override;

  // ---- The pane ----
  // The first command of a panel mode (3, 15, 17 trade details; 4 the trend).
  void SetPanelMode(int nMode);
  // Makes a command current, builds its sub-pane, asks for data and lays out. 0.
  int SwitchCommand(int nCommand);
  // The figure of a command while it is in force, else none.
  CKPBase* GetFigureForCommand(int nCommand);
  void RequestData();
  // The requests of a command (40000: the quote table's first, then the current command's);
  // the first record is answered, the rest appended to the lists.
  BYTE* BuildPaneRequest(StockRecord** ppStock, BYTE cSequence, int* pLength, int nCommand, LPARAM lExtra,
                         CPtrArray* pPackets, CWordArray* pLengths);
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bFlag);
  // Shows the quote table, the sub-pane, the current figure and (in a plain view) the title;
  // hides the rest; tells the view where the command's panel goes.
  void ShowSubPanes(CKPBase* pQuote, CKPBase* pSubPane, CViewObject* pView, int nCommand, const RECT& rect);
  void HideQuoteTables(CKPBase* pKeep);

  int GetCommand() const { return m_nCommand; }
  int GetPanelMode() const { return m_nPanelMode; }
  CDrawRTable* GetQuoteTable() const { return m_pQuote; }
  CDrawRTable* GetTradeTable() const { return m_pTrade; }
  CDrawRStockTitle* GetTitleTable() const { return m_pTitle; }
  CCutStockTrend* GetTrendPane() const { return m_pTrend; }
  CCutStockTrend* GetIndexTrendPane() const { return m_pIndexTrend; }
  CKPBase* GetCurrentFigure() const { return m_pCurrentFigure; }
  int GetSubPaneCount() const { return (int)m_SubPanes.GetSize(); }
  CKPBase* GetSubPane(int i) const { return (CKPBase*)m_SubPanes[i]; }

  // ---- Overrides ----
  void Serialize(CArchive& ar) override;
  void SetMark(const void* pMark) override;
  void DeleteContents() override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The marks of the trend pane (40003) or the index trend pane (40004) while it is shown.
  CPtrArray* GetInfoMarks() const override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  StockRecord* GetStockRecord() override;
  // Appends the pane's requests (command 40000) to the lists of the page's batch while no
  // answer to them came (requests sent before a connection are lost), or for a data refresh;
  // the quote table's security goes to `pStocks` either way, so that the batch's code list
  // keeps its pushes.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  int ChangeStock(const StockRecord* pRecord) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // The tables with the pane; the trend panes' figures as well.
  int AttachToView(CViewObject* pView, LPARAM lArg) override;

 private:
  void ChooseTables();
  // Builders: each appends a new table to the lists and the view, or answers none when refused.
  CDrawRStockInfo* StockTable(int nKind);
  CDrawRTradeDetail* DetailTable(int nWhich);  // 0, 1 or 4 (index 2)
  CDrawRFuturesInfo* FuturesTable(int nWhich);
  CDrawRFuturesDetail* FuturesDetail();
  CDrawRIndexInfo* IndexTable();
  CDrawRForexInfo* ForexTable();
  CDrawRStockTitle* TitleTable();
  CCutStockTrend* TrendPane();
  CCutStockTrend* IndexTrendPane();
  // The Hong Kong tables (CutRBottomHK.cpp): by slot, built on demand; the table of a command
  // 40012-40023 (none for another command); its layout under the quote table.
  CDrawRTable* HKTable(int nSlot);
  CDrawRTable* HKCommandTable(int nCommand);
  CDrawRHKBrokerQueue* HKBrokerTable(int nCommand);
  void LayoutHKCommandTable(int nCommand, const RECT& work, CViewObject* pView);
  int OnHKLanguageCommand(int nId);
  void SwitchHKCommand(int nCommand);
  void AddTable(CDrawRTable* pTable);
  void AddPane(CCutStockTrend* pPane);
  BOOL IsEmbedded() const;
  BOOL IsExpanded(int nCommand) const;
  void ToggleExpanded(int nCommand);
  PanelCommandBlock CommandBlock() const;
  BYTE* BuildTickRequest(StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pPackets,
                         CWordArray* pLengths);
  void AddQuoteExtras(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths);
  // The sub-panes of the price-volume, statistics, position and K-line commands
  // (CutRBottomPanes.cpp): built on first use; each answers FALSE for another command.
  BOOL BuildOwnPane(int nCommand);
  BOOL LayoutOwnPane(int nCommand, const RECT& rect, CViewObject* pView);
  BOOL BuildOwnPaneRequest(int nCommand, StockRecord** ppStock, BYTE cSequence, int* pLength, BYTE** ppOut);
  BOOL OwnPaneKey(UINT nChar, UINT nRepCnt, UINT nFlags, int* pResult);
  void ChangeOwnPanes(const StockRecord* pRecord);
  void ForgetOwnPanes();
  CKPBase* OwnPaneOf(int nCommand) const;

  CDrawRStockTitle* m_pTitle = nullptr;
  CDrawRStockInfo* m_pStockInfo[3] = {};  // kinds 1, 2, 3
  CDrawRFuturesInfo* m_pFuturesInfo[3] = {};
  CDrawRIndexInfo* m_pIndexInfo = nullptr;
  CDrawRTradeDetail* m_pDetail[3] = {};  // detail tables 0, 1 and 4
  CDrawRFuturesDetail* m_pFuturesDetail = nullptr;
  CDrawRForexInfo* m_pForexInfo = nullptr;
  CCutStockTrend* m_pTrend = nullptr;
  CCutStockTrend* m_pIndexTrend = nullptr;
  HWND m_hWeb = nullptr;
  int m_nPanelMode = -1;
  int m_nCommand = -1;
  CPtrArray m_SubPanes;  // every table and chart built, in creation order
  CKPBase* m_pCurrentFigure = nullptr;
  CDrawRTable* m_pQuote = nullptr;  // chosen by the layout
  CDrawRTable* m_pTrade = nullptr;
  CDrawRFuturesPosition* m_pPosition = nullptr;
  CDrawRPriceStat* m_pPriceStat = nullptr;
  CDrawRPriceVolume* m_pPriceVolume = nullptr;
  CCutRKLine* m_pKLine[2] = {};
  CDrawRTable* m_pHK[13] = {};  // the Hong Kong tables, by the slots of CutRBottomHK.cpp
  // An answer to the quote table's request came since the pane last asked for its security.
  BOOL m_bQuoteAnswered = FALSE;
};

// Run-time class test of the lower pane.
inline BOOL IsLowerPane(CKPBase* p) { return p && p->IsKindOf(RUNTIME_CLASS(CCutRBottom)); }
