// The tool bar control's text rows and the parent's part in a saved layout: TB_SETMAXTEXTROWS,
// TBN_SAVE and TBN_RESTORE with their records.
#pragma once

#include "platform/controls/bars/ToolBarDefs.h"

// The most text rows a button shows; 0 shows no texts (they still serve as tips).
#define TB_SETMAXTEXTROWS (WM_USER + 60)

// TB_SAVERESTORE asks the parent for data of its own in front of the saved layout (iItem -1)
// and hands that data back when the layout is restored.
#define TBN_RESTORE (TBN_FIRST - 21)
#define TBN_SAVE (TBN_FIRST - 22)

// TBN_SAVE: pData (LocalAlloc'd; the parent may LocalReAlloc it) holds cbData bytes; the
// parent writes its data at pCurrent and moves pCurrent past it.
typedef struct tagNMTBSAVE {
  NMHDR hdr;
  DWORD* pData;
  DWORD* pCurrent;
  UINT cbData;
  int iItem;
  int cButtons;
  TBBUTTON tbButton;
} NMTBSAVE, *LPNMTBSAVE;

// TBN_RESTORE: the parent reads its data at pCurrent, moves pCurrent past it and may set
// cButtons; a non-zero answer to iItem -1 cancels the restore.
typedef struct tagNMTBRESTORE {
  NMHDR hdr;
  DWORD* pData;
  DWORD* pCurrent;
  UINT cbData;
  int iItem;
  int cButtons;
  int cbBytesPerRecord;
  TBBUTTON tbButton;
} NMTBRESTORE, *LPNMTBRESTORE;
