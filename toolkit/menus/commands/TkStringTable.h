// The toolkit's own string table. The toolkit's texts live here, not in the program's string
// table, whose ids of the same numbers hold the program's own command texts.
#pragma once

#include "platform/platform.h"

#define IDS_TK_ACTIVE_DOCUMENT 30003  // the menu bar's document-button sub-menu
#define IDS_TK_RECENT_FILE 30004      // short text of a recent file: %d
#define IDS_TK_RECENT_FILE_TIP 30005  // tip of a recent file: %d, name
#define IDS_TK_DOCUMENT_TIP 30006     // tip of a window of the window list: window text
#define IDS_TK_MORE_WINDOWS 30007
#define IDS_TK_MORE_WINDOWS_TIP 30008
#define IDS_TK_WHERE_ARE_BUTTONS 30045  // tip of the chevron

// The text of a toolkit string id; empty for an id the toolkit does not have.
CString TkLoadString(UINT nID);
