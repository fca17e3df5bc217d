// Least forms of the report table windows that page views host, until the report grids and
// their table windows come: a child window that keeps the page parameters and its owner view,
// takes the calls a page view makes of it and paints the quote report's column titles and row
// lines over the black page. The real classes replace these lines.
#pragma once

#include "formula/batch/PageParams.h"
#include "platform/platform.h"

class CTableBaseWnd : public CWnd {
  DECLARE_DYNCREATE(CTableBaseWnd)
 public:
  CTableBaseWnd();
  ~CTableBaseWnd() override;

  // A visible child window of the view with the id; FALSE without a parent view.
  virtual BOOL Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID);
  virtual void SetPageParams(const PageParams* pParams, int nArg1, int nArg2);
  virtual PageParams* GetPageParams() { return &m_Params; }
  virtual void SetOwnerView(CWnd* pView) { m_pOwnerView = pView; }
  CWnd* GetOwnerView() const { return m_pOwnerView; }
  virtual void RelayoutOnSize(const RECT* pRect);
  // Repaints everything (-1, -1, 1, 0) or a part.
  virtual void Repaint(int a, int b, int c, int d);
  virtual void Refresh(int a, int b);
  // A data packet (value and record); the table's answer.
  virtual int OnDataPacket(WPARAM wValue, LPARAM lRecord);
  virtual int RequestData(int nValue);
  // The grid of the table (none in the least form).
  virtual CWnd* GetTableGrid() { return nullptr; }
  // The securities of the grid's rows.
  virtual void FillStockList(CPtrArray* pList);
  virtual CString GetContentName();
  virtual CWnd* GetRequestOwner() { return m_pOwnerView; }
  virtual int CollectDataRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                  CPtrArray* pStocks, int nFlags, LPARAM lArg);
  virtual void PassValues(WPARAM wValue, LPARAM lValue);

  PageParams m_Params{};
  CWnd* m_pOwnerView = nullptr;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class CTableBaseWndDetail : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndDetail)
};

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndReportAnalysis)
};

// The quote report's column titles and row lines in the rectangle, in pixels whatever the
// DC's drawing units (the stand-in report page and the stand-in table window show it).
void PaintReportStandIn(CDC* pDC, const CRect& rect);
