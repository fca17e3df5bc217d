/*
 * Opens the modal display-fields and column-format dialogs for a grid table, handing over the
 * current group or column first.
 */
#include "tools/settings/GridSettingsDialogs.h"

#include "grid/KPGridTable.h"
#include "tools/settings/DlgColumnFormat.h"
#include "tools/settings/DlgDisplayFields.h"
#include "tools/settings/res/SettingsIds.h"

INT_PTR RunGridDisplayFields(CKPGridTable* pTable) {
  CDlgDisplayFields dialog(pTable, IDD_DISPLAY_FIELDS);
  if (pTable) dialog.m_strGroup = pTable->GetTabHeading();
  return dialog.DoModal();
}

INT_PTR RunGridColumnFormat(CKPGridTable* pTable, CGridColumn* pColumn) {
  CDlgColumnFormat dialog(pTable);
  // A pointer, not a copy: it refers to the grid's own columns.
  if (pTable) dialog.m_pColumns = &pTable->m_columns;
  if (pColumn) dialog.m_strField = pColumn->title;
  return dialog.DoModal();
}
