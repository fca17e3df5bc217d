/*
 * Lists the stored formulas by kind for creating, changing and deleting them, and edits one
 * formula in a second popup. The editor copies a formula into its fields; Test and Save build a
 * fresh CExpression from those fields and give it to CFormulaStore, which compiles or stores it.
 * After a successful save the editor refills an open manager and selects the saved formula there.
 * The file-level pointers s_pManager and s_pEditor name the live windows; they are set once the
 * popup exists and cleared in PostNcDestroy, where the object deletes itself. The store has to be
 * loaded before the tree is filled, which the manager's Open does.
 */
#include "quarn/kestrom/FormulaManagerWnd.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

#include "formula/evaluation/Expression.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromPopup.h"

// 技术指标 条件选股 交易系统 五彩K线
const FormulaKind kFormulaKinds[4] = {{1, "\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"},
                                      {2, "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9"},
                                      {4, "\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3"},
                                      {8, "\xCE\xE5\xB2\xCA""K\xCF\xDF"}};

namespace {

CFormulaManagerWnd* s_pManager = nullptr;
CFormulaEditorWnd* s_pEditor = nullptr;

// 参数应写作“名称=数值”，以逗号分开：
#define TEXT_BAD_PARAM \
  "\xB2\xCE\xCA\xFD\xD3\xA6\xD0\xB4\xD7\xF7\xA1\xB0\xC3\xFB\xB3\xC6=\xCA\xFD\xD6\xB5\xA1\xB1\xA3\xAC\xD2\xD4\xB6\xBA\xBA\xC5\xB7\xD6\xBF\xAA\xA3\xBA"

// A name the formula's text can use: letters, digits, "_" or Chinese characters, not
// beginning with a digit.
bool IsParamName(const CString& strName) {
  // The cast matters because bytes of Chinese characters are 0x80 and above; as a signed char they
  // would be negative, which isdigit and isalnum do not accept.
  if (strName.IsEmpty() || std::isdigit(static_cast<unsigned char>(strName[0]))) return false;
  for (int i = 0; i < strName.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(strName[i]);
    // ASCII is limited to letters, digits and "_", while bytes from 0x80 up pass without a further
    // test. "N1" is accepted, "1N" and "N-1" are not.
    if (c < 0x80 && !std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// "名称=数值" items separated by ",": the parameters of the editor's field. Any other item
// (a word without a value, a value that is no number) is refused and given back, rather
// than taken as a parameter of value 0 under its upper-cased text.
BOOL ParseParams(const CString& strText, CExpression& formula, CString& strBad) {
  int start = 0;
  // Tokenize skips repeated commas, so an empty item means the end of the text. An empty field
  // therefore gives no parameters and counts as correct.
  for (CString item = strText.Tokenize(",", start); !item.IsEmpty(); item = strText.Tokenize(",", start)) {
    CString trimmed = item;
    trimmed.Trim();
    if (trimmed.IsEmpty()) continue;
    // An "=" in first place leaves the key empty, which IsParamName refuses. "M = 2.5" gives the
    // key "M" and the value "2.5" after trimming.
    const int eq = trimmed.Find('=');
    CString key = eq > 0 ? trimmed.Left(eq) : CString();
    CString value = eq > 0 ? trimmed.Mid(eq + 1) : CString();
    key.Trim();
    value.Trim();
    char* pEnd = nullptr;
    const double number = value.IsEmpty() ? 0.0 : std::strtod(value, &pEnd);
    // strtod stops at the first character it cannot use, so anything left at pEnd makes the item
    // bad. "N=12x" stops at "x", "N=1=2" at the second "=", and "N=abc" stops before "a".
    if (!IsParamName(key) || value.IsEmpty() || !pEnd || *pEnd) {
      strBad = trimmed;
      return FALSE;
    }
    // Parameters ahead of a bad item have been added by the time it is refused, so after FALSE the
    // formula is incomplete and must not be used.
    formula.AddParam(key, new CNumericValue(number));
  }
  return TRUE;
}


}  // namespace

// ---- The editor ----

BEGIN_MESSAGE_MAP(CFormulaEditorWnd, CWnd)
  ON_BN_CLICKED(IDC_TEST, OnTest)
  ON_BN_CLICKED(IDC_SAVE, OnSave)
  ON_BN_CLICKED(IDC_CANCEL, OnCancel)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CFormulaEditorWnd* CFormulaEditorWnd::GetOpen() { return s_pEditor; }

BOOL CFormulaEditorWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    // OnCancel posts the close, so the window is still alive when this method returns.
    OnCancel();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

CFormulaEditorWnd* CFormulaEditorWnd::Open(CWnd* pParent, const CExpression* pFormula, int nType) {
  // An editor already open is closed without asking, and what was typed in it is dropped.
  if (s_pEditor) s_pEditor->DestroyWindow();
  auto* pEditor = new CFormulaEditorWnd;
  pEditor->m_nType = pFormula ? pFormula->type : nType;
  // A built-in formula leaves m_strEdited empty, just as a new one does. Save reads that emptiness
  // to decide whether it may be storing the parameters of a built-in formula.
  if (pFormula && CFormulaStore::Get().IsUserFormula(pFormula->name, pFormula->type)) {
    pEditor->m_strEdited = pFormula->name;
    pEditor->m_nEditedType = pFormula->type;
  }
  const HWND hParent = pParent ? pParent->GetSafeHwnd() : nullptr;
  // "公式编辑器"
  if (!CreateKestromPopup(pEditor, "\xB9\xAB\xCA\xBD\xB1\xE0\xBC\xAD\xC6\xF7", CentredPopupRect(hParent, 480, 400), pParent,
                   pEditor->m_font))
    return nullptr;
  s_pEditor = pEditor;
  // Each field beside the label that names it; the kind beside the name.
  struct Label {
    const char* text;
    CRect rc;
  } const labels[] = {
      {"\xC3\xFB\xB3\xC6\xA3\xBA", CRect(8, 11, 62, 29)},     // 名称：
      {"\xC0\xE0\xD0\xCD\xA3\xBA", CRect(262, 11, 312, 29)},  // 类型：
      {"\xC3\xE8\xCA\xF6\xA3\xBA", CRect(8, 39, 62, 57)},     // 描述：
      {"\xB2\xCE\xCA\xFD\xA3\xBA", CRect(8, 67, 62, 85)},     // 参数：
      {"\xB9\xAB\xCA\xBD\xA3\xBA", CRect(8, 94, 62, 112)},    // 公式：
  };
  // Ties the table to m_labels: a label added here without raising kLabelCount stops the build
  // instead of writing past the array.
  static_assert(std::size(labels) == kLabelCount);
  for (size_t i = 0; i < std::size(labels); ++i)
    pEditor->m_labels[i].Create(labels[i].text, WS_CHILD | WS_VISIBLE, labels[i].rc, pEditor,
                                UINT(IDC_LABEL_FIRST + i));
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  pEditor->m_name.Create(edit, CRect(64, 8, 250, 30), pEditor, IDC_NAME);
  // The height of 152 covers the dropped list as well as the closed box. Without CBS_SORT the
  // kinds stay in the order they are added.
  pEditor->m_type.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(314, 8, 460, 160),
                         pEditor, IDC_TYPE);
  pEditor->m_description.Create(edit, CRect(64, 36, 460, 58), pEditor, IDC_DESCRIPTION);
  pEditor->m_params.Create(edit, CRect(64, 64, 460, 86), pEditor, IDC_PARAMS);
  // ES_WANTRETURN makes Return start a new line of the source instead of acting on a button.
  pEditor->m_source.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                               ES_WANTRETURN,
                           CRect(8, 114, 460, 290), pEditor, IDC_SOURCE);
  pEditor->m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(8, 296, 460, 330), pEditor, IDC_STATUS);
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  pEditor->m_test.Create("\xB2\xE2\xCA\xD4", button, CRect(220, 336, 300, 360), pEditor, IDC_TEST);     // 测试
  pEditor->m_save.Create("\xB1\xA3\xB4\xE6", button, CRect(306, 336, 386, 360), pEditor, IDC_SAVE);     // 保存
  pEditor->m_cancel.Create("\xC8\xA1\xCF\xFB", button, CRect(392, 336, 460, 360), pEditor, IDC_CANCEL); // 取消
  CWnd* controls[] = {&pEditor->m_name,   &pEditor->m_type,   &pEditor->m_description, &pEditor->m_params,
                      &pEditor->m_source, &pEditor->m_status, &pEditor->m_test,        &pEditor->m_save,
                      &pEditor->m_cancel};
  for (CWnd* pControl : controls) pControl->SetFont(&pEditor->m_font, FALSE);
  for (CStatic& label : pEditor->m_labels) label.SetFont(&pEditor->m_font, FALSE);
  // The kinds the store keeps formulas of, in the tree's order.
  for (const FormulaKind& kind : kFormulaKinds)
    pEditor->m_type.SetItemData(pEditor->m_type.AddString(kind.title), DWORD_PTR(kind.type));
  // SetType searches the item data, so the box must be filled first. A type that is not in the
  // box, such as 0, falls back to the first kind, 1.
  if (!pEditor->SetType(pEditor->m_nType)) pEditor->SetType(kFormulaKinds[0].type);
  if (pFormula) {
    pEditor->m_name.SetWindowText(pFormula->name);
    pEditor->m_description.SetWindowText(pFormula->description);
    pEditor->m_params.SetWindowText(FormulaParamsText(pFormula));
    pEditor->m_source.SetWindowText(pFormula->source);
  }
  pEditor->m_name.SetFocus();
  return pEditor;
}

// Reads the fields into the caller's formula without changing the window or the store. It goes on
// after a bad parameter, so name, kind, description and source are filled in even when it returns
// FALSE.
BOOL CFormulaEditorWnd::BuildFormula(CExpression& formula, CString& strError) const {
  strError.Empty();
  CString strText;
  m_name.GetWindowText(strText);
  strText.Trim();
  formula.name = strText;
  formula.type = static_cast<BYTE>(GetType());
  m_description.GetWindowText(strText);
  strText.Trim();
  formula.description = strText;
  m_params.GetWindowText(strText);
  CString strBad;
  // The refused item is put after the message, so the user sees which one to correct.
  if (!ParseParams(strText, formula, strBad)) strError = TEXT_BAD_PARAM + strBad;
  m_source.GetWindowText(strText);
  // The source is not trimmed, unlike the name and the description: ShowError uses the reported
  // position as an index into this field, and removed leading spaces would shift it.
  formula.source = strText;
  return strError.IsEmpty();
}

// A position below 0 means the error has no place in the source; then the text goes without one
// and the focus stays where it is. Position 12 is named in the message and selects the character
// from 12 to 13.
void CFormulaEditorWnd::ShowError(const CString& strError, int nPosition) {
  CString strText;
  if (nPosition >= 0) {
    // "错误(位置 %d): %s"
    strText.Format("\xB4\xED\xCE\xF3(\xCE\xBB\xD6\xC3 %d): %s", nPosition, strError.GetString());
    m_source.SetSel(nPosition, nPosition + 1);
    m_source.SetFocus();
  } else {
    strText.Format("\xB4\xED\xCE\xF3: %s", strError.GetString());  // 错误
  }
  m_status.SetWindowText(strText);
}

void CFormulaEditorWnd::ShowParamsError(const CString& strError) {
  m_status.SetWindowText(strError);
  // The whole field is selected, since a parameter error comes with the text of the item but no
  // position.
  m_params.SetSel(0, -1);
  m_params.SetFocus();
}

BOOL CFormulaEditorWnd::Test() {
  CExpression formula;
  CString strError;
  if (!BuildFormula(formula, strError)) {
    ShowParamsError(strError);
    return FALSE;
  }
  // Starts at -1 so that an error reported without a position is shown without one.
  int nPosition = -1;
  if (!CFormulaStore::CompileFormula(formula, strError, nPosition)) {
    ShowError(strError, nPosition);
    return FALSE;
  }
  m_status.SetWindowText("\xB1\xE0\xD2\xEB\xCD\xA8\xB9\xFD");  // 编译通过
  return TRUE;
}

// Parameters are checked first, then the store decides, and the old entry, the manager and the
// window are touched after the store has accepted the formula. A refusal therefore leaves the
// editor open with its fields intact.
BOOL CFormulaEditorWnd::Save() {
  CExpression formula;
  CString strError;
  if (!BuildFormula(formula, strError)) {
    ShowParamsError(strError);
    return FALSE;
  }
  int nPosition = -1;
  CFormulaStore& store = CFormulaStore::Get();
  // True as well for a new formula given the name and kind of a built-in one. With a user formula
  // under edit it is false whatever the name, and the full formula is saved.
  const BOOL bBuiltIn = m_strEdited.IsEmpty() && store.IsBuiltIn(formula.name, formula.type);
  // The built-in path has no position to report, so nPosition stays -1 and ShowError leaves the
  // source alone.
  if (bBuiltIn ? !store.SaveBuiltInParams(formula, strError) : !store.SaveUserFormula(formula, strError, nPosition)) {
    ShowError(strError, nPosition);
    return FALSE;
  }
  // Removes the old entry when the kind changed and the name did not, ignoring case. "ABC" moved
  // from kind 1 to kind 2 loses its kind 1 entry; saved as "ABD" of kind 2, the old "ABC" stays.
  // It runs after the save, so a failed save loses nothing.
  if (!m_strEdited.IsEmpty() && m_nEditedType != formula.type && m_strEdited.CompareNoCase(formula.name) == 0)
    CFormulaStore::Get().DeleteUserFormula(m_strEdited, m_nEditedType);
  if (CFormulaManagerWnd* pManager = CFormulaManagerWnd::GetOpen()) {
    // The tree is filled before selecting, as a newly saved formula is not in it until then.
    pManager->Refill();
    pManager->Select(formula.name, formula.type);
  }
  // Closed after the button's click has been handled.
  PostMessage(WM_CLOSE);
  return TRUE;
}

void CFormulaEditorWnd::FocusParams() {
  m_params.SetSel(0, -1);
  m_params.SetFocus();
}

// The box is the authority on the kind: m_nType is set by Open and SetType and does not follow a
// choice the user makes. It serves as the answer when nothing is selected.
int CFormulaEditorWnd::GetType() const {
  const int nIndex = m_type.GetCurSel();
  return nIndex >= 0 ? int(m_type.GetItemData(nIndex)) : m_nType;
}

// An unknown kind leaves both the selection and m_nType as they were.
BOOL CFormulaEditorWnd::SetType(int nType) {
  for (int i = 0; i < m_type.GetCount(); ++i)
    if (int(m_type.GetItemData(i)) == nType) {
      m_type.SetCurSel(i);
      m_nType = nType;
      return TRUE;
    }
  return FALSE;
}

CString CFormulaEditorWnd::GetStatusText() const {
  CString strText;
  m_status.GetWindowText(strText);
  return strText;
}

void CFormulaEditorWnd::PostNcDestroy() {
  if (s_pEditor == this) s_pEditor = nullptr;
  delete this;
}

// ---- The manager ----

BEGIN_MESSAGE_MAP(CFormulaManagerWnd, CWnd)
  ON_BN_CLICKED(IDC_NEW, OnNew)
  ON_BN_CLICKED(IDC_EDIT, OnEdit)
  ON_BN_CLICKED(IDC_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnTreeDblClk)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CFormulaManagerWnd* CFormulaManagerWnd::GetOpen() { return s_pManager; }

BOOL CFormulaManagerWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    OnCloseButton();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CFormulaManagerWnd::CloseOpen() {
  // The editor may stand over the main window, as when the formula folder opened it, so it is
  // closed here by itself rather than left to go with the manager.
  if (s_pEditor) s_pEditor->DestroyWindow();
  if (s_pManager) s_pManager->DestroyWindow();
}

CFormulaManagerWnd* CFormulaManagerWnd::Open(HWND hParent) {
  // An existing manager is brought back as it is: the tree is not refilled and hParent is not
  // used.
  if (s_pManager) {
    s_pManager->ShowWindow(SW_SHOW);
    s_pManager->SetActiveWindow();
    return s_pManager;
  }
  CFormulaStore::Get().Load();
  auto* pManager = new CFormulaManagerWnd;
  CWnd* pParent = hParent && ::IsWindow(hParent) ? CWnd::FromHandle(hParent) : nullptr;
  // "公式管理"
  if (!CreateKestromPopup(pManager, "\xB9\xAB\xCA\xBD\xB9\xDC\xC0\xED", CentredPopupRect(hParent, 400, 380), pParent,
                   pManager->m_font))
    return nullptr;
  s_pManager = pManager;
  pManager->m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                              TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          CRect(8, 8, 280, 300), pManager, IDC_TREE);
  pManager->m_note.Create("", WS_CHILD | WS_VISIBLE, CRect(8, 306, 384, 340), pManager, IDC_NOTE);
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  pManager->m_new.Create("\xD0\xC2\xBD\xA8", button, CRect(292, 8, 384, 32), pManager, IDC_NEW);        // 新建
  pManager->m_edit.Create("\xD0\xDE\xB8\xC4", button, CRect(292, 40, 384, 64), pManager, IDC_EDIT);     // 修改
  pManager->m_delete.Create("\xC9\xBE\xB3\xFD", button, CRect(292, 72, 384, 96), pManager, IDC_DELETE); // 删除
  pManager->m_close.Create("\xB9\xD8\xB1\xD5", button, CRect(292, 276, 384, 300), pManager, IDC_CLOSE); // 关闭
  CWnd* controls[] = {&pManager->m_tree, &pManager->m_note, &pManager->m_new, &pManager->m_edit, &pManager->m_delete,
                      &pManager->m_close};
  for (CWnd* pControl : controls) pControl->SetFont(&pManager->m_font, FALSE);
  pManager->Refill();
  return pManager;
}

void CFormulaManagerWnd::Refill() {
  // 0x0F is 1 + 2 + 4 + 8, the four kinds of kFormulaKinds.
  m_tree.Fill(0x0F);
  m_note.SetWindowText("");
}

std::vector<CString> CFormulaManagerWnd::GetNames(int nType) const { return m_tree.GetNames(nType); }

BOOL CFormulaManagerWnd::Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }

CExpression* CFormulaManagerWnd::GetSelectedFormula() const { return m_tree.GetSelectedFormula(); }

int CFormulaManagerWnd::GetSelectedType() const { return m_tree.GetSelectedKind(); }

// The new formula starts with the kind of the current selection; the editor takes the first kind
// when that type is not in its box.
void CFormulaManagerWnd::NewFormula() { CFormulaEditorWnd::Open(this, nullptr, GetSelectedType()); }

void CFormulaManagerWnd::EditFormula() {
  // With a kind or nothing selected no formula comes back and no editor opens.
  if (CExpression* pFormula = GetSelectedFormula()) CFormulaEditorWnd::Open(this, pFormula, pFormula->type);
}

BOOL CFormulaManagerWnd::DeleteFormula() {
  CExpression* pFormula = GetSelectedFormula();
  if (!pFormula) return FALSE;
  // Name and kind are copied first, so nothing reads through pFormula once the store has deleted
  // the formula.
  const CString strName = pFormula->name;
  const int nType = pFormula->type;
  if (!CFormulaStore::Get().IsUserFormula(strName, nType)) {
    m_note.SetWindowText("\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD");  // 系统公式不能删除
    return FALSE;
  }
  // When the store refuses, the tree and its selection stay as they are; it is refilled just after
  // a real deletion.
  if (!CFormulaStore::Get().DeleteUserFormula(strName, nType)) return FALSE;
  Refill();
  return TRUE;
}

void CFormulaManagerWnd::OnTreeSelChanged(NMHDR* /*pNotify*/, LRESULT* pResult) {
  const CExpression* pFormula = GetSelectedFormula();
  // Selecting a kind empties the note, and a new selection also replaces the message that a system
  // formula cannot be deleted.
  m_note.SetWindowText(pFormula ? pFormula->fullName : CString());
  *pResult = 0;
}

// The result of 0 keeps the tree's own double click handling, so a kind still expands or
// collapses.
void CFormulaManagerWnd::OnTreeDblClk(NMHDR* /*pNotify*/, LRESULT* pResult) {
  EditFormula();
  *pResult = 0;
}

void CFormulaManagerWnd::PostNcDestroy() {
  // The comparison keeps a window that was not registered from clearing the pointer to another
  // one.
  if (s_pManager == this) s_pManager = nullptr;
  delete this;
}
