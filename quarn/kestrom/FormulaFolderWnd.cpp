/*
 * Shows the formula tree inside a window of the caller and opens the editor on the formula chosen
 * there. Open replaces an earlier folder, loads the store and fills the tree; a double click and
 * Return both go through EditSelected. s_pFormulaFolder follows the live window and is cleared in
 * PostNcDestroy, where the object deletes itself.
 */
#include "quarn/kestrom/FormulaFolderWnd.h"

#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"

namespace {

CFormulaFolderWnd* s_pFormulaFolder = nullptr;
// One bit for each entry of kFormulaKinds, 15 together.
constexpr int kEveryKind = 1 | 2 | 4 | 8;

}  // namespace

// A tree sends NM_DBLCLK to its parent; reflection brings it back here, so the parent needs no
// handler.
BEGIN_MESSAGE_MAP(CFormulaFolderWnd, CFormulaTree)
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

CFormulaFolderWnd* CFormulaFolderWnd::GetOpen() { return s_pFormulaFolder; }

void CFormulaFolderWnd::CloseOpen() {
  if (s_pFormulaFolder) s_pFormulaFolder->DestroyWindow();
}

CFormulaFolderWnd* CFormulaFolderWnd::Open(const KestromOpenInfo& info) {
  auto* pParent = static_cast<CWnd*>(info.window);
  if (!pParent || !::IsWindow(pParent->GetSafeHwnd())) return nullptr;
  // A bar made again takes the folder anew.
  CloseOpen();
  CFormulaStore::Get().Load();
  auto* pWnd = new CFormulaFolderWnd;
  CRect rc;
  pParent->GetClientRect(&rc);
  if (!pWnd->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS,
                    rc, pParent, IDC_FOLDER)) {
    delete pWnd;
    return nullptr;
  }
  s_pFormulaFolder = pWnd;
  pWnd->Fill(kEveryKind);
  return pWnd;
}

BOOL CFormulaFolderWnd::EditSelected() {
  const CExpression* pFormula = GetSelectedFormula();
  if (!pFormula) return FALSE;
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  // The editor opens over the main window rather than over this child window, or without a parent
  // when there is no main window.
  return CFormulaEditorWnd::Open(hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr, pFormula,
                                 pFormula->type) != nullptr;
}

// A result of 1 stops the tree's own handling of the double click. On a kind no editor opens, and
// 0 lets the tree expand or collapse it.
void CFormulaFolderWnd::OnDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = EditSelected() ? 1 : 0;
}

BOOL CFormulaFolderWnd::PreTranslateMessage(MSG* pMsg) {
  // Return is consumed just when an editor opened; on a kind it goes on to the base class.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == GetSafeHwnd() && EditSelected())
    return TRUE;
  return CFormulaTree::PreTranslateMessage(pMsg);
}

void CFormulaFolderWnd::PostNcDestroy() {
  if (s_pFormulaFolder == this) s_pFormulaFolder = nullptr;
  delete this;
}
