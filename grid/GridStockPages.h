// Opening the page of a security that a grid row (or a dialog bar) names, and the safe
// rewrite of a user block from a grid's list.
#pragma once

#include "platform/platform.h"

class CPageFrame;
class StockRecord;

// Opens (or activates) the page that shows the security: a block opens its block report, a
// page of embedded tables takes the security itself, a multi-view page passes it to its
// views, else the market's intraday page (the default page for an index or when there is
// none). With a focus grid the page steps through the grid's rows. The frame opened, or null.
CPageFrame* OpenStockInPage(StockRecord* pStock, CWnd* pFocus, CWnd* pView, UINT nKey);

// Replaces the contents of a block with the securities of the list (StockRecord*, nulls
// skipped). The new contents go to a scratch block first and replace the old ones only once
// they are complete; a failure keeps the old block, writes an error line and tells the user.
// FALSE on failure.
BOOL RewriteBlockSafely(LPCSTR pszBlock, const CPtrArray& stocks);
