// Figures of a chart page that share one rectangle, such as a K-line pane with indicator
// panes overlaid on it. The group keeps the members' ids (they are children of the page,
// the group's parent), lays them all out into its rectangle, forwards flag changes and
// broadcasts to them, finds the pane of a formula and restacks the panes for drawing.
#pragma once

#include "chartlib/objects/KPBase.h"

class CDrawTechKLine;

class CFigureGroup : public CKPBase {
 public:
  CFigureGroup(const RECT& rect, CViewObject* pView, CKPBase* pParent);

  // An empty rectangle keeps the current one; every member takes the group's rectangle.
  void RequestLayout(RECT rect) override;

  void AddMember(DWORD dwId, BOOL bJoinRects);
  void RemoveMember(DWORD dwId, BOOL bRelayout);
  BOOL ContainsMember(DWORD dwId) const;
  BOOL IndexOfMember(DWORD dwId, SHORT* pIndex) const;
  // None for a bad index or a member that is no longer a child of the parent.
  CKPBase* MemberAt(SHORT nIndex) const;
  CKPBase* FirstMember() const;
  CKPBase* LastMember() const;
  int GetMemberCount() const { return (int)m_Members.GetSize(); }
  void CopyFrom(const CFigureGroup* pOther);
  void SetMemberFlags(DWORD dwBits);
  void ClearMemberFlags(DWORD dwBits);
  // Mode 2 marks, 1 sets and -1 clears the bits on every member's painter.
  void ApplyToPainters(int nMode, DWORD dwBits);
  void ToggleMemberMark();
  // Command 0 and 7 go to every pane, 8 and 11 to panes that are not fixed, others to none.
  void BroadcastToPanes(LPARAM lObject, LPARAM lValue, int nCommand);
  int FindPaneByFormula(const void* pExpression, WORD wStyle, BOOL bExact) const;
  int FindPaneWithLineFlags(BYTE cBits) const;
  void RestackPanes();
  // The value axis of the group's panes drawn upside down (the pane flag 0x0008).
  BOOL IsAxisFlipped() const { return (m_dwPaneFlags & PANE_AXIS_FLIPPED) != 0; }
  void ToggleAxisFlip() { m_dwPaneFlags ^= PANE_AXIS_FLIPPED; }

 private:
  static constexpr DWORD PANE_AXIS_FLIPPED = 0x0008;
  CDWordArray m_Members;
  DWORD m_dwPaneFlags = 0;
};
