#include "views/TableStandIns.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CTableBaseWnd, CWnd)
IMPLEMENT_DYNCREATE(CTableBaseWndDetail, CTableBaseWnd)
IMPLEMENT_DYNCREATE(CTableBaseWndReportAnalysis, CTableBaseWnd)

BEGIN_MESSAGE_MAP(CTableBaseWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTableBaseWnd::CTableBaseWnd() = default;

CTableBaseWnd::~CTableBaseWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTableBaseWnd::Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID) {
  if (!pParentView || !pParentView->GetSafeHwnd()) return FALSE;
  if (pParams) m_Params = *pParams;
  m_pOwnerView = pParentView;
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, pParentView, nID);
}

void CTableBaseWnd::SetPageParams(const PageParams* pParams, int, int) {
  if (pParams) m_Params = *pParams;
}

void CTableBaseWnd::RelayoutOnSize(const RECT*) {
  if (GetSafeHwnd()) Invalidate();
}

void CTableBaseWnd::Repaint(int, int, int, int) {
  if (GetSafeHwnd()) Invalidate();
}

void CTableBaseWnd::Refresh(int, int) { Repaint(-1, -1, 0, 0); }

int CTableBaseWnd::OnDataPacket(WPARAM, LPARAM) { return 0; }

int CTableBaseWnd::RequestData(int) { return 0; }

void CTableBaseWnd::FillStockList(CPtrArray*) {}

CString CTableBaseWnd::GetContentName() { return m_Params.GetName(); }

int CTableBaseWnd::CollectDataRequests(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray*, int, LPARAM) {
  if (pCount) *pCount = 0;
  return 0;
}

void CTableBaseWnd::PassValues(WPARAM, LPARAM) {}

BOOL CTableBaseWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTableBaseWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  dc.FillSolidRect(&rect, RGB(0, 0, 0));
  PaintReportStandIn(&dc, rect);
}

void PaintReportStandIn(CDC* pDC, const CRect& rect) {
  static const char* const kColumns[] = {
      "\xB4\xFA\xC2\xEB",          // 代码
      "\xC3\xFB\xB3\xC6",          // 名称
      "\xD7\xEE\xD0\xC2",          // 最新
      "\xD5\xC7\xB5\xF8",          // 涨跌
      "\xD5\xC7\xB7\xF9",          // 涨幅
      "\xB3\xC9\xBD\xBB\xC1\xBF",  // 成交量
      "\xB3\xC9\xBD\xBB\xB6\xEE",  // 成交额
      "\xD7\xF2\xCA\xD5",          // 昨收
      "\xBD\xF1\xBF\xAA",          // 今开
      "\xD7\xEE\xB8\xDF",          // 最高
      "\xD7\xEE\xB5\xCD",          // 最低
  };
  const int nSaved = pDC->SaveDC();
  pDC->SetMapMode(MM_TEXT);
  pDC->SetWindowOrg(0, 0);
  pDC->SetViewportOrg(0, 0);
  const int kRow = 22, kColumn = 80;
  pDC->SelectStockObject(DEFAULT_GUI_FONT);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(192, 192, 192));
  int x = 8;
  for (const char* title : kColumns) {
    pDC->TextOut(x, 4, title, int(strlen(title)));
    x += kColumn;
  }
  CPen grid(PS_SOLID, 1, RGB(128, 0, 0));
  pDC->SelectObject(&grid);
  for (int y = kRow; y < rect.bottom; y += kRow) {
    pDC->MoveTo(0, y);
    pDC->LineTo(rect.right, y);
  }
  pDC->RestoreDC(nSaved);
}
