// Pages by name: the process-wide map from page name to the page frame that shows it, and
// the opening of a page by its name from the page list.
#pragma once

#include <map>
#include <string>

#include "platform/platform.h"

class CKPChildFrame;

// The frame registered under the name (compared exactly), or null.
CKPChildFrame* FindPageFrameByName(LPCSTR pszName);
// The open pages by name.
std::map<std::string, CKPChildFrame*>& PageNameMap();
// Registers the frame under the name, first dropping the frame's old name when it is
// renamed; a name another frame holds stays with it. The frame now registered under the
// name; null for a null frame.
CKPChildFrame* RegisterPageName(LPCSTR pszName, CKPChildFrame* pFrame);
BOOL UnregisterPageName(LPCSTR pszName);
// Opens the page of a name in a new page frame (or activates the one that shows it); null
// when the page is not in the page list, has no template or does not open. A page that
// fails to open keeps its definition and its page file.
CKPChildFrame* OpenPageByName(LPCSTR pszName, BOOL bActivate);
// As OpenPageByName, asking for the name with the page dialog when it is empty; the new
// frame gets a window tab.
CKPChildFrame* OpenPageDialog(LPCSTR pszName, BOOL bActivate);
// Saves the document of a frame's page in a closing mode (a message when it has none).
void SaveFrameDocument(CKPChildFrame* pFrame, int nMode);
// The market type of the last keyboard entry.
WORD& LastKeyboardMarketType();
