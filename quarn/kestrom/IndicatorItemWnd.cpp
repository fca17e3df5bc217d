/*
 * Shows a chart indicator's texts in a small note window and opens the formula editor on such an
 * indicator. Both paths take a formula item from the request, load the formula store and look the
 * item up there by name and type. The note is a single window that a further request refills. It
 * keeps only the name and type of what it shows, and its edit button builds a new request for the
 * editor from them.
 */
#include "quarn/kestrom/IndicatorItemWnd.h"

#include "core/base/Paths.h"
#include "formula/evaluation/Expression.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {

// Set only once the window exists and cleared in PostNcDestroy, so a non-null value means a live
// note.
CIndicatorNoteWnd* s_pIndicatorNote = nullptr;

// Macros rather than constants, because NoteText joins them to "\r\n" as adjacent literals.
#define TEXT_NOTE_TITLE "\xD6\xB8\xB1\xEA\xD3\xC3\xB7\xA8\xD7\xA2\xCA\xCD"  // 指标用法注释
#define TEXT_NOTE_CLOSE "\xB9\xD8\xB1\xD5"                                  // 关闭
#define TEXT_NOTE_EDIT "\xD0\xDE\xB8\xC4\xD6\xB8\xB1\xEA\xB9\xAB\xCA\xBD"   // 修改指标公式
#define TEXT_NOTE_DESCRIPTION "\xB9\xAB\xCA\xBD\xC3\xE8\xCA\xF6"            // 公式描述
#define TEXT_NOTE_USAGE "\xD3\xC3\xB7\xA8\xD7\xA2\xCA\xCD"                  // 用法注释
#define TEXT_NOTE_PARAMS "\xB2\xCE\xCA\xFD"                                 // 参数
#define TEXT_NOTE_NONE "\xA3\xA8\xCE\xDE\xA3\xA9"                           // （无）

constexpr int kIndicatorKind = 1;
constexpr int kNoteWidth = 420, kNoteHeight = 340;

// Null before the program has named its main window or after that window is gone. FromHandle may
// return a temporary object, so use the result at once and do not store it.
CWnd* MainWindow() {
  const HWND hMain = CKestromComponent::Get().GetMainWindow();
  return hMain && ::IsWindow(hMain) ? CWnd::FromHandle(hMain) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CIndicatorNoteWnd, CWnd)
  ON_BN_CLICKED(IDC_EDIT, OnEdit)
  ON_BN_CLICKED(IDC_CLOSE, OnClose)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CIndicatorNoteWnd* CIndicatorNoteWnd::GetOpen() { return s_pIndicatorNote; }

// DestroyWindow ends in PostNcDestroy, which clears the pointer, so a second call does nothing.
void CIndicatorNoteWnd::CloseOpen() {
  if (s_pIndicatorNote) s_pIndicatorNote->DestroyWindow();
}

// The headings appear even when their part is empty, with （无） below them. Lines end in \r\n
// because a multiline edit control breaks lines only there.
CString CIndicatorNoteWnd::NoteText(const CExpression& formula) {
  CString text = formula.name;
  if (!formula.fullName.IsEmpty()) text += " - " + formula.fullName;
  const CString strParams = FormulaParamsText(&formula);
  text += CString("\r\n\r\n") + TEXT_NOTE_DESCRIPTION "\r\n" +
          (formula.description.IsEmpty() ? CString(TEXT_NOTE_NONE) : formula.description);
  text += CString("\r\n\r\n") + TEXT_NOTE_PARAMS "\r\n" + (strParams.IsEmpty() ? CString(TEXT_NOTE_NONE) : strParams);
  text += CString("\r\n\r\n") + TEXT_NOTE_USAGE "\r\n" + (formula.notes.IsEmpty() ? CString(TEXT_NOTE_NONE) : formula.notes);
  return text;
}

CIndicatorNoteWnd* CIndicatorNoteWnd::Open(const KestromOpenInfo& info) {
  const auto* pItem = static_cast<const CExpression*>(info.window);
  if (!pItem) return nullptr;
  // Load has to come before Find, here and in both editor functions below.
  CFormulaStore::Get().Load();
  // The component's own copy has the user's latest notes; the program's item stands in.
  const CExpression* pFormula = CFormulaStore::Get().Find(pItem->name, pItem->type);
  if (!pFormula) pFormula = pItem;
  if (!s_pIndicatorNote) {
    CWnd* pParent = MainWindow();
    auto* pWnd = new CIndicatorNoteWnd;
    // After a failure pWnd must not be touched again, which is why the shared pointer is set only
    // below.
    if (!CreateKestromPopup(pWnd, TEXT_NOTE_TITLE, CentredPopupRect(pParent ? pParent->GetSafeHwnd() : nullptr,
                                                                      kNoteWidth, kNoteHeight),
                            pParent, pWnd->m_font))
      return nullptr;
    s_pIndicatorNote = pWnd;
    // The popup's 420 by 340 includes its frame and caption, so the controls stay clear of the
    // right and bottom edges: the text ends at 404, 264 and the buttons run from 272 to 296.
    pWnd->m_text.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        CRect(8, 8, kNoteWidth - 16, kNoteHeight - 76), pWnd, IDC_TEXT);
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    pWnd->m_edit.Create(TEXT_NOTE_EDIT, button, CRect(kNoteWidth - 232, kNoteHeight - 68, kNoteWidth - 120, kNoteHeight - 44),
                        pWnd, IDC_EDIT);
    pWnd->m_close.Create(TEXT_NOTE_CLOSE, button | BS_DEFPUSHBUTTON,
                         CRect(kNoteWidth - 112, kNoteHeight - 68, kNoteWidth - 16, kNoteHeight - 44), pWnd, IDC_CLOSE);
    // The controls use the font without owning it; it lives in the window object beside them. A
    // new control belongs in this list too, or it shows the system font.
    for (CWnd* pControl : {static_cast<CWnd*>(&pWnd->m_text), static_cast<CWnd*>(&pWnd->m_edit),
                           static_cast<CWnd*>(&pWnd->m_close)})
      pControl->SetFont(&pWnd->m_font, FALSE);
  }
  CIndicatorNoteWnd* pWnd = s_pIndicatorNote;
  // Name and type are copied and the formula pointer is not kept, so OnEdit looks the formula up
  // afresh.
  pWnd->m_strName = pFormula->name;
  pWnd->m_nType = pFormula->type;
  pWnd->m_text.SetWindowText(NoteText(*pFormula));
  pWnd->ShowWindow(SW_SHOW);
  pWnd->m_close.SetFocus();
  return pWnd;
}

CString CIndicatorNoteWnd::GetText() const {
  CString text;
  m_text.GetWindowText(text);
  return text;
}

void CIndicatorNoteWnd::OnEdit() {
  KestromOpenInfo info;
  CString strName = m_strName;
  info.text = &strName;
  CExpression item;
  item.name = m_strName;
  item.type = m_nType;
  info.window = &item;
  // DestroyWindow deletes this object, so nothing may follow it here. Without an editor the note
  // stays open.
  if (OpenIndicatorEditor(info)) DestroyWindow();
}

// Catches Escape before the focused control gets it. WM_CLOSE is posted, not sent, so the object
// is not deleted while this call still runs on it.
BOOL CIndicatorNoteWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// The brush belongs to the component, which caches and deletes it.
HBRUSH CIndicatorNoteWnd::OnCtlColor(CDC* pDC, CWnd*, UINT) { return CKestromComponent::Get().PaintControl(pDC); }

void CIndicatorNoteWnd::PostNcDestroy() {
  if (s_pIndicatorNote == this) s_pIndicatorNote = nullptr;
  delete this;
}

// The request's text wins over the item's name, while the type comes from the item in both cases.
CFormulaEditorWnd* OpenIndicatorEditor(const KestromOpenInfo& info) {
  const auto* pItem = static_cast<const CExpression*>(info.window);
  if (!pItem) return nullptr;
  CFormulaStore::Get().Load();
  const CString strName = info.text && !info.text->IsEmpty() ? *info.text : pItem->name;
  const CExpression* pFormula = CFormulaStore::Get().Find(strName, pItem->type);
  if (!pFormula) {
    WriteQuelboError("IndicatorItemWnd", __LINE__, "the formula to edit is not known to the component: " + strName);
    return nullptr;
  }
  return CFormulaEditorWnd::Open(MainWindow(), pFormula, pFormula->type);
}

// Ignores the request's text. A missing or unknown item is no error here: the editor gets a null
// formula and kind 1.
CFormulaEditorWnd* OpenQuickFormulaEditor(const KestromOpenInfo& info) {
  CFormulaStore::Get().Load();
  const auto* pItem = static_cast<const CExpression*>(info.window);
  const CExpression* pFormula = pItem ? CFormulaStore::Get().Find(pItem->name, pItem->type) : nullptr;
  return CFormulaEditorWnd::Open(MainWindow(), pFormula, pFormula ? pFormula->type : kIndicatorKind);
}
