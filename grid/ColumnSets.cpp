/*
 * Turns the named column sets, stored as display templates, into id lists, captions and menu
 * items, and writes a grid setting into the current colour template. For a set, the template's
 * entries are loaded, the first field of an entry is read as the column id, and the entries are
 * freed before returning. The menu code loads each set it lists by name to build the caption.
 */
#include "grid/ColumnSets.h"

#include "chartlib/display/OptionItem.h"
#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "chartlib/display/DisplayTemplates.h"

const char kDefaultColumnSet[] = "\xC8\xB1\xCA\xA1";  // "缺省"

namespace {

// The bits of a mask that the public option word has set.
DWORD OptionBitsSet(const CPublicData& data, DWORD dwMask) {
  DWORD dwSet = 0;
  // Bits are asked one at a time so the result shows which are set. Shifting past bit 31 gives 0,
  // which ends the loop.
  for (DWORD dwBit = 1; dwBit; dwBit <<= 1)
    if ((dwMask & dwBit) && data.TestOptionBits(dwBit)) dwSet |= dwBit;
  return dwSet;
}

}  // namespace

BOOL LoadColumnSet(LPCSTR pszName, CWordArray& ids) {
  // Cleared first, so a failed load leaves no ids of an earlier set behind.
  ids.RemoveAll();
  CArray<CStringArray*, CStringArray*> entries;
  LoadDisplayTemplate(pszName, TEMPLATE_COLUMN_GROUP, &entries);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i)
    if (entries[i]->GetSize() > 0) ids.Add((WORD)atoi(entries[i]->GetAt(0)));
  FreeTemplateEntries(entries);
  return ids.GetSize() > 0;
}

CString BuildColumnListCaption(LPCSTR pszName) {
  CArray<CStringArray*, CStringArray*> entries;
  LoadDisplayTemplate(pszName, TEMPLATE_COLUMN_GROUP, &entries);
  CString strCaption;
  for (INT_PTR i = 0; i < entries.GetSize() && i < 3; ++i) {
    if (entries[i]->GetSize() == 0) continue;
    CColumnDef* pDef = LookupColumnDef((WORD)atoi(entries[i]->GetAt(0)));
    if (!pDef) continue;
    if (i > 0) strCaption += ",";
    strCaption += pDef->name;
  }
  // Three entries give no dots; four or more do, whether or not their columns have definitions.
  if (entries.GetSize() > 3) strCaption += "...";
  FreeTemplateEntries(entries);
  return strCaption;
}

void AppendColumnSetItems(CMenu* pMenu, LPCSTR pszCurrent) {
  if (!pMenu) return;
  CStringArray names;
  GetTemplateNames(names, TEMPLATE_COLUMN_GROUP);
  int nItems = 0;
  int nChecked = -1;
  for (int i = 0; i < names.GetSize() && i < kMaxColumnSetItems; ++i, ++nItems) {
    CString strItem;
    strItem.Format("%s:%s", (LPCSTR)names[i], (LPCSTR)BuildColumnListCaption(names[i]));
    // The command carries the index into the name list: 20 sets use 27448 to 27467.
    pMenu->AppendMenu(MF_STRING, ID_COLUMN_SET_FIRST + i, strItem);
    if (pszCurrent && names[i].CompareNoCase(pszCurrent) == 0) nChecked = i;
  }
  // The radio group spans the items appended: both ends of the range must be items.
  if (nChecked >= 0)
    pMenu->CheckMenuRadioItem(ID_COLUMN_SET_FIRST, ID_COLUMN_SET_FIRST + nItems - 1, ID_COLUMN_SET_FIRST + nChecked,
                              MF_BYCOMMAND);
}

BOOL SaveGridSettingText(DWORD dwSettingKey, LPCSTR pszText) {
  CPublicData* pData = GetPublicData();
  OptionItem* pEntry = (pData && dwSettingKey) ? pData->FindCommandEntry(dwSettingKey) : nullptr;
  if (!pEntry) return FALSE;
  CString strKey, strValue;
  strKey.Format("%s-%i", (LPCSTR)pEntry->name, (int)pEntry->id);
  // A flag is written from the public option word and pszText is ignored, so the option must be
  // changed before this call.
  if (pEntry->kind == OptionItem::KIND_FLAG) {
    strValue.Format("%i;%i;%i;%i", 8, (int)pEntry->id, (int)pEntry->kind, (int)OptionBitsSet(*pData, pEntry->key));
  } else {
    // The entry keeps the choice too, so grids made later in this run follow it.
    pEntry->defaultValue = pszText ? pszText : "";
    strValue.Format("%i;%i;%i;%s", 8, (int)pEntry->id, (int)pEntry->kind, (LPCSTR)pEntry->defaultValue);
  }
  return WriteTemplateEntry(strKey, strValue, TEMPLATE_COLOUR);
}
