// Display templates: the named sets of colours, fonts and report column groups that the user
// keeps in three ini files of the settings folder ("ColorTempl.cfg", "FontTempl.cfg",
// "TableColGroup.cfg"), one section per template and one key per entry, each value a list
// of fields separated by ";". These functions find the files, list and read templates, write
// them from a settings list box, and apply colour and font templates to the public data.
#pragma once

#include "platform/platform.h"

// The kind bits name a file; they are tested in this order and the first set bit decides.
enum : int {
  TEMPLATE_COLOUR = 0x01,         // "ColorTempl.cfg": colour and option entries
  TEMPLATE_FONT = 0x02,           // "FontTempl.cfg": font entries
  TEMPLATE_COLUMN_GROUP = 0x04,   // "TableColGroup.cfg" (any kind without 0x01, 0x02, 0x80)
  TEMPLATE_PROGRAM_LINKS = 0x80,  // not a file: the profile section of the external programs
};

// The kinds of entries, field 0 of every value.
enum : int { TEMPLATE_ENTRY_COLOUR = 1, TEMPLATE_ENTRY_FONT = 2, TEMPLATE_ENTRY_OPTION = 8 };

// The entries of one template: one heap array of fields per key, in file order. The caller
// deletes the arrays (FreeTemplateEntries).
using TemplateEntries = CArray<CStringArray*, CStringArray*>;
void FreeTemplateEntries(TemplateEntries& entries);

// The item record of the settings list box whose items a template is saved from: kind 1
// colour, 2 font, 8 option, 0 a plain colour swatch; the id names the public data's item.
struct IconListItem {
  BYTE kind = 0;
  BYTE subType = 0;
  int id = 0;
  DWORD value = 0;  // a colour for kinds 0 and 1
  CString text;
};

// The file name of a kind (for 0x80 the profile section's name); empty when a string-table
// text is missing.
CString GetTemplateFileName(int nKind);
// The settings folder followed by the kind's file name; the file is created empty when missing.
CString GetTemplateFilePath(int nKind);
// Appends the template names (the file's sections, in file order) and answers the array's
// size; an empty file answers 0 and leaves the array alone.
int GetTemplateNames(CStringArray& names, int nKind);
// Appends one split entry per key of the template; answers the array's size, 0 for an empty
// file.
int GetTemplateEntries(CString strName, TemplateEntries& entries, int nKind);
// Writes key=value into the template that the program profile names as the kind's target
// ("system", key = the file name); FALSE without writing when it names none.
BOOL WriteTemplateEntry(LPCSTR pszKey, LPCSTR pszValue, int nKind);
// The target template of a kind that the program profile names ("system", key = the file
// name); empty when none.
CString GetTargetTemplateName(int nKind);
// The public data's font zoom, 1.0 for 0.
float GetTemplateFontZoom();
// Saves the items of a settings list box under a template name: colours (erasing the
// template first), fonts (likewise), options, or for kind 4 the column ids of a group.
void SaveDisplayTemplate(CString strName, CListBox* pList, int nKind);
// Applies colour and font templates to the public data (empty names: the chosen ones), or
// with kind bit 4 and an array reads a column group into it. Answers -1 when no colour-side
// template name is found, the entry count of a column-group read, else 0.
int LoadDisplayTemplates(CString strColour, CString strFont, int nKinds, TemplateEntries* pEntries = nullptr);
// One template by name: kind 2 as the font template, any other kind as the colour-side one.
int LoadDisplayTemplate(CString strName, int nKind, TemplateEntries* pEntries = nullptr);
