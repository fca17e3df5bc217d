// The finance chart page ("财务图示"): for the current security the view asks for its finance
// history (0x0802), keeps one report per year and shows nineteen finance fields as bar
// figures, three at a time under a title strip with the security's name and code. A scroll
// bar, the wheel and the keys move through the fields.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "studies/GraphicFinanceFigure.h"
#include "views/pageview/ViewCutPage.h"

struct CommNotify;

// The fields the view shows, in order (field numbers of the finance table).
constexpr int FINANCE_VIEW_FIELDS = 19;
int GetFinanceViewField(int nPosition);
// The bar colour of a list position.
COLORREF GetFinanceViewColour(int nPosition);
// Keeps the last report of each year, in the order received: a run of reports starts at a
// report of year Y and takes the following ones while their year is not greater than Y.
std::vector<FinanceReportRecord> KeepOneReportPerYear(const std::vector<FinanceReportRecord>& records);
// The cells of the figures under the title strip: one per figure shown, row by row, with the
// list position it shows (19 and above: an emptied figure, the rest of its row left alone).
struct FinanceCell {
  CRect rect;
  int position;
};
std::vector<FinanceCell> ComputeFinanceLayout(const CRect& rcClient, int nStrip, int nRows, int nColumns, int nFirst,
                                              int nShown);
// The 28-byte finance request for a key.
std::vector<BYTE> BuildFinanceRequest(const StockKey& key, BYTE cSequence, INT32 lRequester);

class CKPGraphicFinanceView : public CViewCutPage {
  DECLARE_DYNCREATE(CKPGraphicFinanceView)

 public:
  CKPGraphicFinanceView();
  ~CKPGraphicFinanceView() override;

  // ---- The page view's operations ----
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnContextMenu(CWnd* pWnd, CPoint point) override;
  void ExportToFile() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // The security operation of the page views: a new security empties the records first.
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  BOOL GetClientArea(LPRECT pRect) override;
  void RefreshData() override { OnInitialUpdate(); }
  CString GetTitle() override { return m_strTitle.IsEmpty() ? CString(kViewTitle) : m_strTitle; }

  // ---- Own operations ----
  int GetTitleHeight();
  void DeleteFigures();
  CKPGraphicFinanceFigure* CreateFigure();
  // Asks for the held security's history; 1 when a request went out.
  int RequestData();
  void PaintView(CDC* pDC);
  void LayoutFigures();
  void SetStock(const StockRecord* pStock);
  // Takes an answer notification; 1 when it was this view's.
  int TakeAnswer(const CommNotify* pNotice);
  // Scrolls the fields (SB_ codes).
  void ScrollFields(UINT nCode, int nPosition);

  int GetFirstField() const { return m_nFirstField; }
  const std::vector<FinanceReportRecord>& GetRecords() const { return m_Records; }
  const std::vector<CKPGraphicFinanceFigure*>& GetFigures() const { return m_Figures; }
  const StockRecord* GetHeldStock() const { return m_pSecurity.get(); }
  CScrollBar& GetFieldScrollBar() { return m_ScrollBar; }
  void EmptyRecords() { m_Records.clear(); }

  static constexpr char kViewTitle[] = "\xB2\xC6\xCE\xF1\xCD\xBC\xCA\xBE";  // 财务图示

 protected:
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnFinanceChartCommand();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateScrollBar();
  void AfterFieldChange();
  void PassKeyOn(UINT nChar);
  BOOL HandleWizardText(UINT nChar);
  CRect ClientRect();

  int m_nRows = 3;
  int m_nColumns = 1;
  int m_nFirstField = 0;
  int m_nShown = 3;
  std::unique_ptr<StockRecord> m_pSecurity;
  std::vector<CKPGraphicFinanceFigure*> m_Figures;
  std::vector<FinanceReportRecord> m_Records;
  CScrollBar m_ScrollBar;
  CRect m_rcTitleStrip;
  CFont m_NameFont;
  CFont m_CodeFont;
  COLORREF m_crName = 0xC0C000;
  COLORREF m_crCode = 0x00C0C0;
  COLORREF m_crStripBack = 0xFF000000;
  BOOL m_bDoubleBuffer = TRUE;
  CString m_strTitle;
};
