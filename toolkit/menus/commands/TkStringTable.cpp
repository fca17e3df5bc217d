/*
 * Maps the toolkit's string ids to fixed English texts by a linear search of one constant table;
 * texts holding %d or %s are format strings that the caller has to fill in.
 */
#include "toolkit/menus/commands/TkStringTable.h"

namespace {

struct TkString {
  UINT nID;
  const char* text;
};

const TkString kStrings[] = {
    {IDS_TK_ACTIVE_DOCUMENT, "Active document"},
    {IDS_TK_RECENT_FILE, "Recent file %d"},
    {IDS_TK_RECENT_FILE_TIP, "Recent file %d (\"%s\")"},
    {IDS_TK_DOCUMENT_TIP, "Document \"%s\""},
    {IDS_TK_MORE_WINDOWS, "More Windows"},
    {IDS_TK_MORE_WINDOWS_TIP, "Manage opened document windows"},
    {IDS_TK_WHERE_ARE_BUTTONS, "Where are buttons?"},
};

}  // namespace

CString TkLoadString(UINT nID) {
  for (const TkString& s : kStrings)
    if (s.nID == nID) return CString(s.text);
  return CString();
}
