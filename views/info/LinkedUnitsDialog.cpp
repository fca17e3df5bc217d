/*
 * Fills the linked-units dialog with a unit's number and title, adds an entry for each unit found
 * in its frame's view list, and runs it modally without reporting a result to the caller.
 */
#include "views/info/LinkedUnitsDialog.h"

#include "views/info/KPSplitViewBase.h"
#include "tools/settings/DlgDisplayFields.h"
#include "tools/settings/res/SettingsIds.h"

void RunLinkedUnitsDialog(CKPSplitViewBase* pUnit) {
  if (!pUnit) return;
  CDlgDisplayFields dialog(pUnit, IDD_LINKED_UNITS);
  dialog.m_nOwnerId = pUnit->GetUnitNumber();
  dialog.m_strOwnerName = pUnit->GetUnitTitle();
  if (CPtrArray* pViews = pUnit->GetFrameViewList())
    for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
      // Views of other classes give null here and are passed over.
      auto* pOther = DYNAMIC_DOWNCAST(CKPSplitViewBase, static_cast<CWnd*>(pViews->GetAt(i)));
      if (!pOther) continue;
      CDlgDisplayFields::LinkedUnit unit;
      unit.id = pOther->GetUnitNumber();
      unit.name = pOther->GetUnitTitle();
      unit.unit = pOther;
      dialog.m_Units.push_back(unit);
    }
  dialog.DoModal();
}
