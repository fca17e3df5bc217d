// What the tab bar's fixed tabs, command buttons and tab-set menu do (the bar's data and
// layout are the bar's own): the tab-set labels and market codes, the tab-set entry of a
// block, and the command line of a configured program.
#pragma once

#include <functional>
#include <vector>

#include "core/securities/DragData.h"
#include "platform/platform.h"

class CPageFrame;

// The menu of a market tab kind at a screen point for a page frame, tracked for pWnd (the
// frame when null): 1 the Shanghai-Shenzhen markets (dwTabFlags 0x100000: the extended list),
// 2, 4, 8, 16 the markets of a group, 32 the system blocks under pszLabel, 64 the user blocks,
// 128 the rankings. FALSE for another kind.
BOOL ShowMarketTabMenu(int nKind, CPageFrame* pFrame, CPoint point, CWnd* pWnd = nullptr, DWORD dwTabFlags = 0,
                       LPCSTR pszLabel = nullptr);

// The data of a fixed tab of key 256: a page frame and the entries its menu lists, each with
// the drag record the frame gets when it is chosen.
struct CReportMenuList : public CObject {
  struct Entry {
    CString name;
    DragData drag;
  };
  CPageFrame* pFrame = nullptr;
  std::vector<Entry> entries;
};

// "1000" 沪深股票, "2000" 香港股市, "4000" 国内期货, "5000" 国际指数, "8000" 外汇市场; any other
// code is its own label, any other label its own code.
CString TabSetLabelOfCode(LPCSTR pszCode);
CString TabSetCodeOfLabel(LPCSTR pszLabel);
// The tab-set entry of a block: "N=82;300;1101;N" for 自选板块, "N=82;200;1101;N" otherwise.
CString MakeTabSetEntry(LPCSTR pszBlock);
// Replaces the entry whose part before "=" is the block's (any case), else appends it.
void PutTabSetEntry(CStringArray& entries, LPCSTR pszBlock);
// A configured command line split into the program and its arguments (a quoted program may
// hold blanks); FALSE for an empty line.
BOOL SplitProgramCommand(LPCSTR pszCommand, CString& strProgram, CString& strArguments);
// The block of a new tab-set entry, from the block wizard; FALSE when cancelled.
BOOL ChooseTabSetBlock(CWnd* pParent, CString& strBlock);
