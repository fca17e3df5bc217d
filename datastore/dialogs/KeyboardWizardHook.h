// The keyboard wizard belongs to the page frames, which the data store's dialogs cannot
// reach: the page frames install the function that opens it when the data side starts, and
// the dialogs hand it the keys typed into them. The wizard later sends the chosen security
// to the window with "Compile Drag Data".
#pragma once

#include "platform/platform.h"

struct DragData;
class StockRecord;

// (window, key message) -> TRUE when the wizard took the key.
typedef BOOL (*KEYBOARDWIZARDHOOK)(CWnd* pWnd, const MSG* pMsg);
// Null removes the hook.
void SetKeyboardWizardHook(KEYBOARDWIZARDHOOK pfnHook);
// Offers a key message of the window to the wizard; FALSE without a hook.
BOOL OpenKeyboardWizard(CWnd* pWnd, const MSG* pMsg);
// A dialog's pre-translation: key messages (0x100-0x109) typed into the dialog or its
// controls go to the wizard, except the space bar in the check-mark list, which toggles the
// focused entry. TRUE when the wizard took the key (the dialog then drops it).
BOOL OfferKeyToWizard(CWnd* pDialog, const MSG* pMsg, HWND hCheckList);
// The security of a "Compile Drag Data" record: the wizard sends its key, a list or a drag
// may send the code as text. Null when the record names no known security.
StockRecord* FindChosenStock(const DragData* pDrag);
