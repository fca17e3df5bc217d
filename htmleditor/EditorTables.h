// Table insertion and the table commands of the editor: the markup of a new table, quick or
// from the table dialog, and the colour texts typed into that dialog.
#pragma once

#include "platform/platform.h"

class CDomDocument;
class CHyperToolBar;
class CHyperTableProperties;

// "#" and six hexadecimal digits: characters that are no digit become "0", a short text is
// padded with "0"; "" for a text without any hexadecimal digit in its first six characters.
CString NormalizeHtmlColor(CString text);
// The declaration of a width or height typed as "80%", "250" or "250px" ("WIDTH: 80%;",
// "WIDTH: 250px;"); percentages are capped at 100; "" for less than two characters.
CString TableSizeDeclaration(const CString& text, LPCSTR property);
// The rows of a new table and its end tag.
CString TableBodyMarkup(UINT rows, UINT columns);
// The whole markup of a table of the dialog's settings.
CString TableDialogMarkup(const CHyperTableProperties& dialog, UINT rows, UINT columns);
// The table-properties command of the bar on the table at the selection.
void EditTableProperties(CHyperToolBar* bar, CDomDocument* document);
