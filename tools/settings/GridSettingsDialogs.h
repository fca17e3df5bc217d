// The display-fields and column-format dialogs as a report grid opens them.
#pragma once

#include "platform/platform.h"

class CKPGridTable;
class CGridColumn;

// The column groups, starting at the grid's current group; IDOK or IDCANCEL.
INT_PTR RunGridDisplayFields(CKPGridTable* pTable);
// The column format of the grid's columns, starting at the column; IDOK or IDCANCEL.
INT_PTR RunGridColumnFormat(CKPGridTable* pTable, CGridColumn* pColumn);
