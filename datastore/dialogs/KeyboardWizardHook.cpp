/*
 * Keeps one process-wide function pointer through which dialogs pass typed keys to the keyboard
 * wizard, and resolves the record that comes back to a security. Until a hook is set, keys simply
 * stay with the dialog.
 */
#include "datastore/dialogs/KeyboardWizardHook.h"

#include <cstring>

#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"

namespace {
KEYBOARDWIZARDHOOK g_pfnKeyboardWizard = nullptr;
}  // namespace

void SetKeyboardWizardHook(KEYBOARDWIZARDHOOK pfnHook) { g_pfnKeyboardWizard = pfnHook; }

BOOL OpenKeyboardWizard(CWnd* pWnd, const MSG* pMsg) {
  return g_pfnKeyboardWizard && pWnd && pMsg && g_pfnKeyboardWizard(pWnd, pMsg);
}

BOOL OfferKeyToWizard(CWnd* pDialog, const MSG* pMsg, HWND hCheckList) {
  if (!pDialog || !pMsg || pMsg->message < WM_KEYDOWN || pMsg->message > 0x109) return FALSE;
  const HWND hDialog = pDialog->GetSafeHwnd();
  if (!hDialog || (pMsg->hwnd != hDialog && !::IsChild(hDialog, pMsg->hwnd))) return FALSE;
  // One press of the space bar arrives as WM_KEYDOWN and again as WM_CHAR, so both forms have to
  // be recognised.
  const bool bSpace = (pMsg->message == WM_CHAR && pMsg->wParam == ' ') ||
                      (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE);
  if (bSpace && hCheckList && pMsg->hwnd == hCheckList) return FALSE;
  return OpenKeyboardWizard(pDialog, pMsg);
}

StockRecord* FindChosenStock(const DragData* pDrag) {
  if (!pDrag) return nullptr;
  if (pDrag->stock.m_wMarketType) return FindStockByCode(&pDrag->stock, FALSE);
  // The text field may be filled to its last byte; the extra zero byte ends the string in any
  // case.
  char text[sizeof pDrag->text + 1] = {};
  std::memcpy(text, pDrag->text, sizeof pDrag->text);
  return text[0] ? FindStock(text, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE) : nullptr;
}
