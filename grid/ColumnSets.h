// Named column sets (column-group templates) and the saved grid-line setting of the report
// tables.
#pragma once

#include "platform/platform.h"

class CMenu;

// The name of a report's default columns; never loaded as a set.
extern const char kDefaultColumnSet[];  // "缺省"
// The first command of the column-set items of the header menu, and how many there may be.
constexpr UINT ID_COLUMN_SET_FIRST = 27448;
constexpr int kMaxColumnSetItems = 20;

// The column ids of a set in display order; FALSE when the set does not load or is empty.
BOOL LoadColumnSet(LPCSTR pszName, CWordArray& ids);
// The headings of the set's first three known columns joined by ",", with "..." after them
// when the set has more entries; empty when the set does not load.
CString BuildColumnListCaption(LPCSTR pszName);
// Appends an item "name:caption" (command 27448 + i) for each of at most 20 sets and
// radio-checks the one whose name equals pszCurrent (case-insensitive).
void AppendColumnSetItems(CMenu* pMenu, LPCSTR pszCurrent);

// Stores the text as the setting's value and writes the setting's entry into the current
// colour template ("%s-%i" = "8;id;kind;value" or "8;id;kind;text"). FALSE without an entry
// or without a current template.
BOOL SaveGridSettingText(DWORD dwSettingKey, LPCSTR pszText);
