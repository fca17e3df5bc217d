// The least form of the display templates that the report tables read: the template files,
// their names, one template's entries and the writing of one entry. The settings dialogs'
// own implementation replaces this file when it lands.
#pragma once

#include "platform/platform.h"

enum : int {
  TEMPLATE_COLOUR = 1,        // "ColorTempl.cfg"
  TEMPLATE_FONT = 2,          // "FontTempl.cfg"
  TEMPLATE_COLUMN_GROUP = 4,  // "TableColGroup.cfg": the named column sets
};

// The file name of a kind: bit 0x01 colours, 0x02 fonts, anything else the column groups.
CString GetTemplateFileName(int nKind);
// The settings folder's file of a kind, created empty when missing.
CString GetTemplateFilePath(int nKind);
// Appends the template names (the file's sections) and returns the array's size; an empty
// file gives 0 and leaves the array alone.
int GetTemplateNames(CStringArray& names, int nKind);
// The entries of one template, each split at ";" into a new array the caller deletes;
// returns the array's size. Only column groups are read here; other kinds give 0.
int LoadDisplayTemplate(CString strName, int nKind, CArray<CStringArray*, CStringArray*>* pEntries);
// Writes key=value into the current template of the kind (program profile "system", key =
// the file name); FALSE without writing when none is current.
BOOL WriteTemplateEntry(LPCSTR pszKey, LPCSTR pszValue, int nKind);
