/*
 * Treats several figures of a chart page as one unit by holding just their ids, in the order they
 * were added. Each use resolves an id through the parent page, so a figure that has left the page
 * comes back as null and the loops pass over it. Layout reaches members of any type, while flag
 * changes need a figure with a painter, and the commands, searches and restacking need a K-line
 * pane. Member order matters: joining starts from the first member's rectangle, searches answer
 * with the first match, and restacking follows the same order.
 */
#include "platform/platform.h"
#include "charts/techchart/FigureGroup.h"

#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/views/ViewObject.h"

CFigureGroup::CFigureGroup(const RECT& rect, CViewObject* pView, CKPBase* pParent) : CKPBase(rect) {
  m_pView = pView;
  m_pParent = pParent;
  m_cFlags |= KPFLAG_FIGURE_GROUP;
}

void CFigureGroup::RequestLayout(RECT rect) {
  if (!::IsRectEmpty(&rect)) m_rcCurrent = rect;
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i)
    if (CKPBase* pMember = MemberAt(i)) pMember->RequestLayout(m_rcCurrent);
}

void CFigureGroup::AddMember(DWORD dwId, BOOL bJoinRects) {
  // Must be fetched before the id is added: in an empty group the new member would otherwise count
  // as the first.
  CKPBase* pFirst = FirstMember();
  m_Members.Add(dwId);
  CRect rc(0, 0, 0, 0);
  if (bJoinRects) {
    CKPBase* pNew = m_pParent ? m_pParent->FindChildById(dwId) : nullptr;
    CRect rcNew(0, 0, 0, 0), rcFirst(0, 0, 0, 0);
    if (pNew) pNew->GetRect(&rcNew);
    if (pFirst) pFirst->GetRect(&rcFirst);
    if (rcFirst.IsRectEmpty())
      rc = rcNew;
    else if (rcNew.IsRectEmpty())
      rc = rcFirst;
    else
      rc.UnionRect(&rcFirst, &rcNew);
  }
  // Without joining, or when neither figure has an area, rc is still empty and the new member is
  // fitted into the group's current rectangle.
  RequestLayout(rc);
}

void CFigureGroup::RemoveMember(DWORD dwId, BOOL bRelayout) {
  SHORT nIndex;
  if (!IndexOfMember(dwId, &nIndex)) return;
  m_Members.RemoveAt(nIndex);
  if (bRelayout) RequestLayout(CRect(0, 0, 0, 0));
}

BOOL CFigureGroup::ContainsMember(DWORD dwId) const { return IndexOfMember(dwId, nullptr); }

BOOL CFigureGroup::IndexOfMember(DWORD dwId, SHORT* pIndex) const {
  for (INT_PTR i = 0; i < m_Members.GetSize(); ++i) {
    if (m_Members.GetAt(i) != dwId) continue;
    if (pIndex) *pIndex = (SHORT)i;
    return TRUE;
  }
  return FALSE;
}

CKPBase* CFigureGroup::MemberAt(SHORT nIndex) const {
  // LastMember of an empty group arrives here with index -1 and gets null.
  if (nIndex < 0 || nIndex >= m_Members.GetSize() || !m_pParent) return nullptr;
  return m_pParent->FindChildById(m_Members.GetAt(nIndex));
}

CKPBase* CFigureGroup::FirstMember() const { return MemberAt(0); }
CKPBase* CFigureGroup::LastMember() const { return MemberAt((SHORT)(m_Members.GetSize() - 1)); }

// Takes over members, rectangle and parent but lays nothing out; the view and the axis flip stay
// this group's own.
void CFigureGroup::CopyFrom(const CFigureGroup* pOther) {
  if (!pOther || pOther == this) return;
  m_Members.Copy(pOther->m_Members);
  m_rcCurrent = pOther->m_rcCurrent;
  m_pParent = pOther->m_pParent;
}

void CFigureGroup::SetMemberFlags(DWORD dwBits) { ApplyToPainters(1, dwBits); }
void CFigureGroup::ClearMemberFlags(DWORD dwBits) { ApplyToPainters(-1, dwBits); }

void CFigureGroup::ApplyToPainters(int nMode, DWORD dwBits) {
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i) {
    auto* pFigure = dynamic_cast<CKPMinuteFigure*>(MemberAt(i));
    CFigurePainter* pPainter = pFigure ? PainterOf(pFigure) : nullptr;
    if (!pPainter) continue;
    if (nMode == 2)
      pPainter->SetMark(dwBits);
    else if (nMode == 1)
      pPainter->SetFlags(dwBits, 0);
    else if (nMode == -1)
      pPainter->SetFlags(0, dwBits);
  }
}

void CFigureGroup::ToggleMemberMark() {
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i)
    if (auto* pPane = dynamic_cast<CDrawTechKLine*>(MemberAt(i)))
      pPane->SetDisplayState((WORD)(pPane->GetDisplayState() ^ 0x100));
}

void CFigureGroup::BroadcastToPanes(LPARAM lObject, LPARAM lValue, int nCommand) {
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i) {
    auto* pPane = dynamic_cast<CDrawTechKLine*>(MemberAt(i));
    if (!pPane) continue;
    const BOOL bSend = nCommand == 0 || nCommand == 7 || ((nCommand == 8 || nCommand == 11) && !pPane->IsFixed());
    if (bSend) pPane->OnTechCommand(lObject, lValue, nCommand);
  }
}

// Answers a pane id, not a member index. The loose test compares only bit 8 of the style words:
// 0x0103 and 0x0100 differ by 0x0003, so they match, while 0x0100 and 0x0000 do not.
int CFigureGroup::FindPaneByFormula(const void* pExpression, WORD wStyle, BOOL bExact) const {
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i) {
    auto* pPane = dynamic_cast<CDrawTechKLine*>(MemberAt(i));
    if (!pPane) continue;
    if (pPane->GetExpression() == pExpression) return (int)pPane->GetId();
    if (!bExact && pPane->GetExpression() && ((pPane->GetExpressionStyle() ^ wStyle) & 0x100) == 0)
      return (int)pPane->GetId();
  }
  return -1;
}

// One shared bit is enough; zero bits find nothing.
int CFigureGroup::FindPaneWithLineFlags(BYTE cBits) const {
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i) {
    auto* pPane = dynamic_cast<CDrawTechKLine*>(MemberAt(i));
    if (pPane && (pPane->GetLineFlags() & cBits)) return (int)pPane->GetId();
  }
  return -1;
}

void CFigureGroup::RestackPanes() {
  if (m_Members.GetSize() < 2 || !m_pView) return;
  CPtrArray panes;
  for (SHORT i = 0; i < (SHORT)m_Members.GetSize(); ++i) {
    auto* pPane = dynamic_cast<CDrawTechKLine*>(MemberAt(i));
    if (!pPane || pPane->IsFixed()) continue;
    m_pView->RemoveObject(pPane);
    PainterOf(pPane)->ClearMarkRect();
    panes.Add(pPane);
  }
  CPtrList* pList = m_pView->GetObjectList();
  // Appending only after all removals puts the panes at the list's end in member order; fixed
  // panes keep their place.
  for (INT_PTR i = 0; i < panes.GetSize(); ++i) pList->AddTail(panes.GetAt(i));
}
