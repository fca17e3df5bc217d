#include "app/startup/StandIns.h"

#include "views/TableStandIns.h"

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/res/resource.h"

std::vector<std::string>& StandInTrace() {
  static std::vector<std::string> trace;
  return trace;
}

// ---- Page views ----
IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)
IMPLEMENT_DYNCREATE(CKPHtmlView, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewInfo, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewSpecial, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewDetail, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewSearch, CViewCutPage)
IMPLEMENT_DYNCREATE(CFLHomeView, CViewCutPage)
IMPLEMENT_DYNCREATE(CInfoTreeDisp, CKPBaseView)
IMPLEMENT_DYNCREATE(CKPGraphicFinanceView, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewCompare, CKPBaseView)

void CKPHtmlView::RunLinkCommand(LPCSTR pszCommand) { StandInTrace().push_back(std::string("link ") + pszCommand); }

void CViewReport::DrawOverObjects(CDC* pDC, CRect) {
  CRect rect;
  GetClientRect(&rect);
  PaintReportStandIn(pDC, rect);
}

// ---- Shell services ----
std::function<BOOL()> g_fnAgreementAnswer;

void CheckUserAgreement(BYTE* pbAgreed) {
  StandInTrace().push_back("agreement");
  *pbAgreed = g_fnAgreementAnswer ? BYTE(g_fnAgreementAnswer() ? 1 : 0) : 1;
}

void ReleaseMenuXPHook() {}

int GetMarketCommandId(int nFamilyId, int nMarketClass) {
  switch (nMarketClass) {
    case 0x1000: return nFamilyId + 1;
    case 0x2000: return nFamilyId + 2;
    case 0x4000:
    case 0x5000: return nFamilyId + 3;
    case int(0xFFFF8000): return nFamilyId + 5;
    default: return -1;
  }
}

// ---- Page frame services ----
BOOL g_bPageEditMode = FALSE;
BOOL g_bPageEditCompanion = FALSE;

void TogglePageEditMode() {
  g_bPageEditMode = !g_bPageEditMode;
  g_bPageEditCompanion = !g_bPageEditCompanion;
  AfxMessageBox(g_bPageEditMode ? "\xB9\xD8\xB1\xD5\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3\xA3\xA1"    // 关闭页面设置！
                                : "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3\xA3\xA1");  // 打开页面设置！
}

// ---- Base controls ----
IMPLEMENT_DYNAMIC(CFlatToolBarCtrlBase, CToolBarCtrl)
BEGIN_MESSAGE_MAP(CFlatToolBarCtrlBase, CToolBarCtrl)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CFlatToolBarCtrlBase::CommandAtPoint(CPoint point) const {
  for (int i = 0, n = GetButtonCount(); i < n; ++i) {
    TBBUTTON button{};
    CRect rect;
    if (GetButton(i, &button) && GetItemRect(i, &rect) && rect.PtInRect(point)) return button.idCommand;
  }
  return -1;
}

LRESULT CFlatToolBarCtrlBase::ExecuteButtonCommand(UINT nID, LPARAM) {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->SendMessage(WM_COMMAND, nID, 0) : 0;
}

void CFlatToolBarCtrlBase::OnLButtonUp(UINT nFlags, CPoint point) {
  Default();
  int nID = CommandAtPoint(point);
  if (nID != -1) ExecuteButtonCommand(UINT(nID), 0);
  (void)nFlags;
}

BOOL CFlatToolBarCtrlBase::OnToolTipTextA(UINT, NMHDR*, LRESULT*) { return FALSE; }
BOOL CFlatToolBarCtrlBase::OnToolTipTextW(UINT, NMHDR*, LRESULT*) { return FALSE; }

// ---- Toolkit bars ----
namespace {
BOOL CreateBar(CControlBar* pBar, CWnd* pParent, DWORD dwStyle, UINT nID) {
  pBar->SetBarStyle(dwStyle & CBRS_ALL);
  return pBar->Create(AfxControlBarClass(), nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 0, 0), pParent,
                      nID);
}
}  // namespace

IMPLEMENT_DYNAMIC(CStandInStatusBar, CControlBar)

BOOL CStandInStatusBar::Create(CFrameWnd* pFrame, UINT nID) {
  return CreateBar(this, pFrame, WS_VISIBLE | CBRS_BOTTOM, nID);
}

CSize CStandInStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, 22); }
