// The right-panel hosts: a small window per grid panel of a page's right-hand column (finance
// figures, order-book history, ex-rights events, big orders, related values). A host owns its
// one grid, sizes it to its client area, hands it the page's security and relays keys,
// double-clicks and the building of the panel's requests between the grid and the page.
// CGridRightBase is the thin grid layer that makes a report table behave as part of a panel.
#pragma once

#include "core/tables/FinanceData.h"
#include "grid/KPGridTable.h"

struct StockRecord;

// The panel command ids of the right-hand column's grid tabs.
enum : int {
  PANEL_FINANCE = 40030,
  PANEL_BOOK_HISTORY = 40031,
  PANEL_EX_RIGHTS = 40032,
  PANEL_BIG_ORDERS = 40033,
  PANEL_RELATED_VALUES = 40034,
};

// What the right-hand view hands a panel with "QEV_PARENT_MSG" and the panel's command id when
// it collects the requests of its panels: the command id again, the request's sequence byte,
// where the request's length goes, the current security, two lists that take further requests
// and their lengths, and a value passed on.
struct PanelRequestRecord {
  INT32 command = 0;
  INT32 second = 0;
  const BYTE* sequence = nullptr;
  int* length = nullptr;
  StockRecord** stock = nullptr;
  CPtrArray* packets = nullptr;
  CWordArray* lengths = nullptr;
  INT32 value = 0;
};

// The key record a grid offers its host first (seven 32-bit fields: the message in field 2,
// the key code in field 3, which the host may rewrite).
constexpr int kPanelKeyMessageField = 2;
constexpr int kPanelKeyCodeField = 3;

class CDefRightBase : public CWnd {
  DECLARE_DYNCREATE(CDefRightBase)
 public:
  CDefRightBase() = default;
  ~CDefRightBase() override;

  // A child with no class name and no title, visible, with an empty rectangle.
  BOOL Create(CWnd* pParent, UINT nID);

  // ---- Virtual operations ----
  virtual void DestroyGrid();
  virtual void OnPanelKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnPanelDblClk(UINT nFlags, CPoint point);
  virtual void OnPanelCommand(int nCommand, StockRecord* pStock);
  // Stores the security, creates the grid when there is none; returns the grid.
  virtual CKPGridTable* SetStock(StockRecord* pStock);
  virtual CKPGridTable* CreateGrid() { return nullptr; }
  virtual LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam);
  virtual void LayoutGrid(CRect rect);
  virtual void DrawPanel(CDC* pDC, CRect rect) { (void)pDC, (void)rect; }

  CKPGridTable* GetGrid() const { return m_pGrid; }
  StockRecord* GetStock() const { return m_pStock; }

 protected:
  // Creates a grid as the host's child with the panel's display options.
  CKPGridTable* MakeGrid(CKPGridTable* pGrid, UINT nID, CGridStyleInfo info);
  // The grid's request for the panel, from the right-hand view's record.
  LRESULT BuildPanelRequest(int nCommand, WPARAM wParam, const PanelRequestRecord* pRecord, BOOL bExtra);
  // Arrow keys stay with the grid (0); any other key goes to the active page (1).
  LRESULT RelayGridKey(WPARAM wParam, LPARAM lParam);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { OnPanelKeyDown(nChar, nRepCnt, nFlags); }
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) { OnPanelDblClk(nFlags, point); }
  afx_msg void OnDestroy();
  afx_msg LRESULT OnParentMsgStub(WPARAM wParam, LPARAM lParam) { return OnParentMsg(wParam, lParam); }
  DECLARE_MESSAGE_MAP()

 public:
  StockRecord* m_pStock = nullptr;  // not owned
  CKPGridTable* m_pGrid = nullptr;  // owned
};

class CDefBuySellOrder : public CDefRightBase {
  DECLARE_DYNCREATE(CDefBuySellOrder)
 public:
  CKPGridTable* CreateGrid() override;
  LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam) override;
};

class CDefFinance : public CDefRightBase {
  DECLARE_DYNCREATE(CDefFinance)
 public:
  CKPGridTable* CreateGrid() override;
  CKPGridTable* SetStock(StockRecord* pStock) override;
  // One row of a finance field: the next row counter, or -1 when the field has no title.
  int AddFinanceRow(CKPGridTable* pGrid, int nId, int nRow);
  // The unit text and divisor of a field's value.
  static const char* GetFinanceUnit(int nId, double dValue, double* pDivisor);
  // The text of a finance value: fixed decimals cut, the unit appended; empty for 0.
  static CString FormatFinanceValue(int nId, double dValue);

  FinanceRecord m_finance{};  // a copy; a first value of 0: no finance data
};

class CDefRightChartValue : public CDefRightBase {
  DECLARE_DYNAMIC(CDefRightChartValue)
 public:
  CDefRightChartValue() = default;
  CKPGridTable* CreateGrid() override;
  CKPGridTable* SetStock(StockRecord* pStock) override;
  LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam) override;

  SHORT m_nReserved = 0;
  INT32 m_lReserved = 0;
};

class CDefRightPlacing : public CDefRightBase {
  DECLARE_DYNCREATE(CDefRightPlacing)
 public:
  CKPGridTable* CreateGrid() override;
  CKPGridTable* SetStock(StockRecord* pStock) override;
};

// The host of a panel command id (40030-40034), constructed but not created; null for others.
CDefRightBase* NewRightPanelHost(int nCommand);

// The right-panel grid base: the panel's font, no scroll bars, no title, double-clicks and
// the +/- keys to the host.
class CGridRightBase : public CKPGridTable {
  DECLARE_DYNAMIC(CGridRightBase)
 public:
  CFont* GetFontOverride() override;
  DWORD GetGridLineStyle() override { return 0x80001; }
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  CString GetGridTitle() override { return CString(); }
  void DrawRowRange(CDC* pDC, int nFirstRow, int nLastRow, BOOL bSelect, UINT nKeyFlags) override;
  BOOL HasVertScrollBar() override { return FALSE; }
  BOOL HasHorzScrollBar() override { return FALSE; }
  StockRecord* GetFocusStock() override;
  int GetGridKindFlag() override { return 0; }

  // The host's current security (null outside a host).
  StockRecord* PanelStock() const;
};

// The right-panel font of the display options (null without them).
CFont* GetRightPanelFont();
