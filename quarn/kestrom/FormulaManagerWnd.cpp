#include "quarn/kestrom/FormulaManagerWnd.h"

#include <cstdlib>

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

// "名称=值" items separated by ",": the parameters of the editor's field.
void ParseParams(const CString& strText, CExpression& formula) {
  int start = 0;
  for (CString item = strText.Tokenize(",", start); !item.IsEmpty(); item = strText.Tokenize(",", start)) {
    const int eq = item.Find('=');
    CString key = eq > 0 ? item.Left(eq) : item;
    key.Trim();
    if (key.IsEmpty()) continue;
    formula.AddParam(key, new CNumericValue(eq > 0 ? std::atof(item.Mid(eq + 1)) : 0.0));
  }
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
    OnCancel();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

CFormulaEditorWnd* CFormulaEditorWnd::Open(CWnd* pParent, const CExpression* pFormula, int nType) {
  if (s_pEditor) s_pEditor->DestroyWindow();
  auto* pEditor = new CFormulaEditorWnd;
  pEditor->m_nType = pFormula ? pFormula->type : nType;
  const HWND hParent = pParent ? pParent->GetSafeHwnd() : nullptr;
  // "公式编辑器"
  if (!CreateKestromPopup(pEditor, "\xB9\xAB\xCA\xBD\xB1\xE0\xBC\xAD\xC6\xF7", CentredPopupRect(hParent, 480, 360), pParent,
                   pEditor->m_font))
    return nullptr;
  s_pEditor = pEditor;
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  pEditor->m_name.Create(edit, CRect(70, 8, 250, 30), pEditor, IDC_NAME);
  pEditor->m_params.Create(edit, CRect(70, 36, 460, 58), pEditor, IDC_PARAMS);
  pEditor->m_source.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                               ES_WANTRETURN,
                           CRect(8, 64, 460, 250), pEditor, IDC_SOURCE);
  pEditor->m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(8, 256, 460, 292), pEditor, IDC_STATUS);
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  pEditor->m_test.Create("\xB2\xE2\xCA\xD4", button, CRect(220, 298, 300, 322), pEditor, IDC_TEST);     // 测试
  pEditor->m_save.Create("\xB1\xA3\xB4\xE6", button, CRect(306, 298, 386, 322), pEditor, IDC_SAVE);     // 保存
  pEditor->m_cancel.Create("\xC8\xA1\xCF\xFB", button, CRect(392, 298, 460, 322), pEditor, IDC_CANCEL); // 取消
  CWnd* controls[] = {&pEditor->m_name, &pEditor->m_params, &pEditor->m_source, &pEditor->m_status,
                      &pEditor->m_test, &pEditor->m_save, &pEditor->m_cancel};
  for (CWnd* pControl : controls) pControl->SetFont(&pEditor->m_font, FALSE);
  if (pFormula) {
    pEditor->m_name.SetWindowText(pFormula->name);
    pEditor->m_params.SetWindowText(FormulaParamsText(pFormula));
    pEditor->m_source.SetWindowText(pFormula->source);
  }
  pEditor->m_name.SetFocus();
  return pEditor;
}

void CFormulaEditorWnd::BuildFormula(CExpression& formula) const {
  CString strText;
  m_name.GetWindowText(strText);
  strText.Trim();
  formula.name = strText;
  formula.type = static_cast<BYTE>(m_nType);
  m_params.GetWindowText(strText);
  ParseParams(strText, formula);
  m_source.GetWindowText(strText);
  formula.source = strText;
}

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

BOOL CFormulaEditorWnd::Test() {
  CExpression formula;
  BuildFormula(formula);
  CString strError;
  int nPosition = -1;
  if (!CFormulaStore::CompileFormula(formula, strError, nPosition)) {
    ShowError(strError, nPosition);
    return FALSE;
  }
  m_status.SetWindowText("\xB1\xE0\xD2\xEB\xCD\xA8\xB9\xFD");  // 编译通过
  return TRUE;
}

BOOL CFormulaEditorWnd::Save() {
  CExpression formula;
  BuildFormula(formula);
  CString strError;
  int nPosition = -1;
  if (!CFormulaStore::Get().SaveUserFormula(formula, strError, nPosition)) {
    ShowError(strError, nPosition);
    return FALSE;
  }
  if (CFormulaManagerWnd* pManager = CFormulaManagerWnd::GetOpen()) {
    pManager->Refill();
    pManager->Select(formula.name, m_nType);
  }
  // Closed after the button's click has been handled.
  PostMessage(WM_CLOSE);
  return TRUE;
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
  if (s_pEditor) s_pEditor->DestroyWindow();
  if (s_pManager) s_pManager->DestroyWindow();
}

CFormulaManagerWnd* CFormulaManagerWnd::Open(HWND hParent) {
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
  m_tree.Fill(0x0F);
  m_note.SetWindowText("");
}

std::vector<CString> CFormulaManagerWnd::GetNames(int nType) const { return m_tree.GetNames(nType); }

BOOL CFormulaManagerWnd::Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }

CExpression* CFormulaManagerWnd::GetSelectedFormula() const { return m_tree.GetSelectedFormula(); }

int CFormulaManagerWnd::GetSelectedType() const { return m_tree.GetSelectedKind(); }

void CFormulaManagerWnd::NewFormula() { CFormulaEditorWnd::Open(this, nullptr, GetSelectedType()); }

void CFormulaManagerWnd::EditFormula() {
  if (CExpression* pFormula = GetSelectedFormula()) CFormulaEditorWnd::Open(this, pFormula, pFormula->type);
}

BOOL CFormulaManagerWnd::DeleteFormula() {
  CExpression* pFormula = GetSelectedFormula();
  if (!pFormula) return FALSE;
  const CString strName = pFormula->name;
  const int nType = pFormula->type;
  if (!CFormulaStore::Get().IsUserFormula(strName, nType)) {
    m_note.SetWindowText("\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD");  // 系统公式不能删除
    return FALSE;
  }
  if (!CFormulaStore::Get().DeleteUserFormula(strName, nType)) return FALSE;
  Refill();
  return TRUE;
}

void CFormulaManagerWnd::OnTreeSelChanged(NMHDR* /*pNotify*/, LRESULT* pResult) {
  const CExpression* pFormula = GetSelectedFormula();
  m_note.SetWindowText(pFormula ? pFormula->fullName : CString());
  *pResult = 0;
}

void CFormulaManagerWnd::OnTreeDblClk(NMHDR* /*pNotify*/, LRESULT* pResult) {
  EditFormula();
  *pResult = 0;
}

void CFormulaManagerWnd::PostNcDestroy() {
  if (s_pManager == this) s_pManager = nullptr;
  delete this;
}
