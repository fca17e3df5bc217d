/*
 * Turns a typed key into an opening of the formula component's wizard beside the window that got
 * it, and starts the component for the main window. Key messages are first reduced to one
 * character code, where 0 stands for no opening; a frame's own characters go through a separate,
 * shorter check. Both roads end in one function that loads the component before it builds the
 * request, so a failed load gives null.
 */
#include "frames/KeyboardWizard.h"

#include "tools/common/FormulaDllLoader.h"
#include "chartlib/views/KeySwallow.h"
#include "frames/DataSide.h"
#include "views/pagefiles/PageConfig.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/base/ComponentRecords.h"
#include "platform/win/Input.h"

namespace {

// GetKeyState sets the top bit of its SHORT while a key is down, so a held key reads as negative.
BOOL IsModifierDown() {
  return ::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0;
}

// Key codes that never open the wizard: control keys, the navigation and punctuation range,
// the Windows keys and the function keys.
BOOL IsWizardExcludedKey(UINT nKey) {
  return (nKey >= 12 && nKey <= 20) || (nKey >= 33 && nKey <= 47) || nKey == 8 || nKey == 9 || nKey == 27 ||
         nKey == 91 || nKey == 92 || (nKey >= 112 && nKey <= 135);
}

// The text and both records are locals passed by address, so they last just until OpenExpress
// returns. An nChar of 0 leaves the text empty.
CWnd* OpenWizardBeside(CWnd* pWnd, UINT nChar) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (!loader.Load()) return nullptr;
  KestromWindowInfo windowInfo;
  windowInfo.Clear();
  CRect rc;
  pWnd->GetWindowRect(&rc);
  windowInfo.rect = rc;
  windowInfo.options = KWI_PLACE_BESIDE;
  windowInfo.owner = pWnd->GetSafeHwnd();
  CString strText;
  if (nChar) strText.Format("%c", nChar);
  KestromOpenInfo info;
  info.Init(0x600);
  info.text = &strText;
  info.window = &windowInfo;
  return static_cast<CWnd*>(loader.OpenExpress(reinterpret_cast<void*>(5), &info));
}

}  // namespace

// The keypad step serves key-down messages alone: there 103 is VK_NUMPAD7 and becomes 48 + 7 = 55,
// the code of '7', while in a WM_CHAR 103 is the letter 'g'.
UINT KeyboardWizardCharOf(const MSG* pMsg) {
  if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_CHAR)) return 0;
  if (IsModifierDown()) return 0;
  UINT nKey = static_cast<UINT>(pMsg->wParam);
  if (IsWizardExcludedKey(nKey)) return 0;
  // The numeric pad's digits type digits.
  if (pMsg->message == WM_KEYDOWN && nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD9) nKey = '0' + (nKey - VK_NUMPAD0);
  return nKey > 0xFF ? 0 : nKey;
}

CWnd* ShowKeyboardWizardForKey(CWnd* pWnd, const MSG* pMsg) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return nullptr;
  // Handled before the filter, whose 0 for this message would mean no opening.
  if (pMsg && pMsg->message == WM_CHAR && pMsg->wParam == 0 && !IsModifierDown()) return OpenWizardBeside(pWnd, 0);
  const UINT nKey = KeyboardWizardCharOf(pMsg);
  return nKey ? OpenWizardBeside(pWnd, nKey) : nullptr;
}

CWnd* ShowKeyboardWizardForFrameChar(CWnd* pFrame, UINT nChar) {
  // The character of a key that a chart object took to open its own editor.
  if (KeySwallowFlag()) {
    // Cleared ahead of the other checks, so the flag costs one character even when the frame is
    // null.
    KeySwallowFlag() = FALSE;
    return nullptr;
  }
  if (!pFrame || !pFrame->GetSafeHwnd() || IsModifierDown()) return nullptr;
  switch (nChar) {
    case 13: case 8: case 27: case 9: case 16: case '*': case '/': case '+': case '-': case '.':
      return nullptr;
    default:
      break;
  }
  if (nChar == 0 || nChar > 0xFF) return nullptr;
  return OpenWizardBeside(pFrame, nChar);
}

void OpenFormulaManager(CWnd* pFrame) {
  GetFormulaDllLoader().Load();
  GetFormulaDllLoader().OpenCompile(pFrame ? pFrame->GetSafeHwnd() : nullptr, nullptr, nullptr);
  if (CWnd* pMain = AfxGetMainWnd()) pMain->SetFocus();
}

void StartFormulaComponent() {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->GetSafeHwnd()) {
    // "系统启动不正常,调入主窗口失败!"
    WriteQuelboError("KPChildFrame", __LINE__,
                     "\xCF\xB5\xCD\xB3\xC6\xF4\xB6\xAF\xB2\xBB\xD5\xFD\xB3\xA3,\xB5\xF7\xC8\xEB\xD6\xF7\xB4\xB0\xBF\xDA"
                     "\xCA\xA7\xB0\xDC!");
  } else if (GetFormulaDllLoader().Load()) {
    GetFormulaDllLoader().OpenCompile(pMain->GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2));
  }
  // Runs in all cases, even without a main window or a loaded component.
  RegisterPagesWithKeyWizardAfterFirstFrame();
}
