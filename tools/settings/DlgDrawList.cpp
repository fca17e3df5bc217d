#include "tools/settings/DlgDrawList.h"

#include <cstring>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "studies/DrawLineStudy.h"
#include "tools/settings/res/SettingsIds.h"

namespace {
// Study operations of the figure.
constexpr int kStudyProperties = 0;
constexpr int kStudyDelete = 2;
constexpr int kStudyDeleteAll = 3;
constexpr int kStudyNameBytes = 32;
}  // namespace

BEGIN_MESSAGE_MAP(CDlgDrawList, CQevBaseDialog)
  ON_BN_CLICKED(IDC_DRAW_PROPERTIES, OnProperties)
  ON_LBN_DBLCLK(IDC_DRAW_LIST, OnProperties)
  ON_BN_CLICKED(IDC_DRAW_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_DRAW_DELETE_ALL, OnDeleteAll)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDlgDrawList::CDlgDrawList(CKPMinuteFigure* pFigure, CWnd* pParentView)
    : CQevBaseDialog(IDD_DRAW_LIST, pParentView), m_pFigure(pFigure) {}

void CDlgDrawList::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_DRAW_LIST, m_List);
}

CViewObject* CDlgDrawList::HostView() const { return dynamic_cast<CViewObject*>(m_pParentWnd); }

// The entry of a study at its position, made from the study as it is now.
void CDlgDrawList::SetEntry(int nIndex, CDrawLineStudy* pStudy) {
  IconListItem item;
  item.kind = 0;
  item.value = pStudy->Pen().colour;
  // The name field holds at most its bytes, with no end when full.
  const char* pszName = pStudy->GetStudyName();
  item.text = CString(pszName, int(::strnlen(pszName, kStudyNameBytes)));
  m_List.SetItemRecord(nIndex, item);
}

BOOL CDlgDrawList::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_pFigure && m_List.GetSafeHwnd()) {
    int nNext = 0;
    for (int i = 0; i < m_pFigure->GetStudyCount(); ++i)
      if (auto* pStudy = static_cast<CDrawLineStudy*>(m_pFigure->GetStudyAt(i))) SetEntry(nNext++, pStudy);
    m_List.SetCurSel(0);
  }
  CenterWindow();
  return TRUE;
}

void CDlgDrawList::OnProperties() {
  CViewObject* pView = HostView();
  if (!m_pFigure || !pView) return;
  const int nSel = m_List.GetCurSel();
  if (nSel < 0) return;
  auto* pStudy = static_cast<CDrawLineStudy*>(m_pFigure->GetStudyAt(nSel));
  if (!pStudy) return;
  m_pFigure->SetActiveStudy(pStudy, pView, kStudyProperties, 0);
  // The properties may have renamed or recoloured the study: its entry shows it as it is now.
  if (m_pFigure->GetStudyAt(nSel) == pStudy) {
    m_List.DeleteItem(nSel);
    SetEntry(nSel, pStudy);
    m_List.SetCurSel(nSel);
  }
}

void CDlgDrawList::OnDelete() {
  CViewObject* pView = HostView();
  if (!m_pFigure || !pView) return;
  const int nSel = m_List.GetCurSel();
  if (nSel < 0) return;
  m_List.DeleteItem(nSel);
  if (auto* pStudy = static_cast<CDrawLineStudy*>(m_pFigure->GetStudyAt(nSel))) m_pFigure->SetActiveStudy(pStudy, pView, kStudyDelete, 0);
  m_List.SetCurSel(-1);
}

void CDlgDrawList::OnDeleteAll() {
  CViewObject* pView = HostView();
  if (!m_pFigure || !pView) return;
  m_List.DeleteAllItems();
  m_pFigure->OnStudyCommand(pView, kStudyDeleteAll, 1);
}

void CDlgDrawList::OnLButtonDown(UINT nFlags, CPoint point) {
  CQevBaseDialog::OnLButtonDown(nFlags, point);
  // Dragged from anywhere in its client area, as by its caption.
  ClientToScreen(&point);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}
