// What the shared small dialogs have in common: their message boxes (tests answer them in
// place of the user), the error prompt, and the page frame they hand their requests to.
#pragma once

#include <functional>

#include "platform/platform.h"

class CDataProvider;

// The dialogs' message boxes: the pressed button.
int CommonMessageBox(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType);
// "错误提示...\r\n\r\n" and the text to the active page frame's prompt window (1), else a
// message box with the text (0).
int ShowErrorPrompt(LPCSTR pszFormat, ...);

// The active page frame's window and its data provider (the main window is asked); null when
// no page frame is open.
CWnd* GetActiveFrameWindow();
CDataProvider* GetActiveFrameProvider();

// The registered message "Compile Data" (a variable, for message maps).
extern const UINT g_nCommonCompileDataMsg;
inline UINT GetCompileDataMsg() { return g_nCommonCompileDataMsg; }

// A date picker's day as YYYYMMDD; 0 when the picker does not exist.
int GetPickerDate(CWnd* pDialog, int nId);
// Shows YYYYMMDD in a picker; a date that is not a valid day leaves the picker as it is.
void SetPickerDate(CWnd* pDialog, int nId, int nDate);
// Both ends of the pickers' range: 1978-01-01 to 2038-01-01.
void SetPickerRange(CWnd* pDialog, int nId);
