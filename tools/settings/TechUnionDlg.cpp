/*
 * Edits named indicator combinations on a settings page: the combo box picks a name, the list box
 * shows its indicators in order, and the buttons change that list. Choosing a name reads its
 * favourites entry and builds one row per plain name, each with a CombinationEntry as its item
 * data. The page owns these entries, so an entry must be deleted before its row goes.
 * SaveCombination writes the rows back and adds the name to the navigation tree. Adding an
 * indicator saves at once; moving and removing wait for a save. The default combination is created
 * when missing, and its editing buttons are turned off.
 */
#include "tools/settings/TechUnionDlg.h"

#include <algorithm>

#include "chartlib/display/Favorites.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/ComponentRecords.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/DlgIndicatorPick.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/common/FormulaDllLoader.h"
#include "tools/res/SettingsPageIds.h"
#include "tools/settings/CommonTechSetDlg.h"

namespace {
// The texts are byte escapes, so they do not depend on the encoding the source is read in. A hex
// escape takes in every hex digit that follows it: a text that goes on with 0 to 9 or A to F right
// after one must be split into two literals.
#define TEXT_DEFAULT "\xC8\xB1\xCA\xA1"  // 缺省
#define TEXT_DEFAULT_VALUE "VOL;MACD"
#define TEXT_SAVE_AS_TITLE "\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF\xC1\xED\xB4\xE6\xCE\xAA..."  // 指标组合另存为...
#define TEXT_NAME_PROMPT "\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF\xC3\xFB\xB3\xC6\xA3\xBA"      // 指标组合名称：
#define TEXT_ADD_TITLE "\xC7\xEB\xCA\xE4\xC8\xEB\xD6\xB8\xB1\xEA\xD7\xE9\xC3\xFB\xB3\xC6..."  // 请输入指标组名称...
#define TEXT_CANNOT_USE "\xB2\xBB\xC4\xDC\xCA\xB9\xD3\xC3:"                                // 不能使用:
#define TEXT_AS_NAME " \xD7\xF7\xCE\xAA\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF\xC3\xFB\xA3\xA1"    //  作为指标组合名！
#define TEXT_AS_NAME_AGAIN \
  " \xD7\xF7\xCE\xAA\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF\xC3\xFB!\n\xD2\xAA\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\xC2\xF0\xA3\xBF"  //  作为指标组合名!\n要重新输入吗？
#define TEXT_NO_DELETE_DEFAULT \
  "\xA1\xB0\xC8\xB1\xCA\xA1\xA1\xB1\xD7\xE9\xBA\xCF\xCD\xBC\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD!"  // “缺省”组合图不能删除!
#define TEXT_DELETE_QUESTION                                                                                     \
  "\xC4\xE3\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD\xC3\xFC\xC3\xFB\xCE\xAA\xA3\xBA\xA1\xB0%s\xA1\xB1\xB5\xC4" \
  "\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF\xCD\xBC\xA3\xBF"  // 你确定要删除命名为：“%s”的指标组合图？
#define TEXT_PROMPT "\xCC\xE1\xCA\xBE"                 // 提示
#define TEXT_PROMPT_COLON "\xCC\xE1\xCA\xBE\xA3\xBA"   // 提示：
#define TEXT_CHOOSE_INDICATOR "\xC7\xEB\xD1\xA1\xD4\xF1\xCF\xD4\xCA\xBE\xD6\xB8\xB1\xEA..."  // 请选择显示指标...
#define TEXT_FAVOURITES "\xCE\xD2\xB5\xC4\xCA\xD5\xB2\xD8\xBC\xD0"  // 我的收藏夹

constexpr int kNavFavouritesFolder = 4;
constexpr BYTE kIndicatorType = 1;

}  // namespace

// The formula's own name wins over the stored one, so a row read in another spelling is saved in
// the formula's spelling.
CString CombinationEntry::Name() const { return pFormula ? pFormula->GetName() : strName; }

// The upper-case form is tried first, the given spelling second: for macd the keys are MACD, then
// macd. The rows keep the result as a bare pointer and do not delete it.
CExpression* FindIndicatorFormula(const CString& strName) {
  CExpressionMap* pMap = GetPublicData()->GetFormulaMap();
  if (!pMap || strName.IsEmpty()) return nullptr;
  CString strUpper = strName;
  strUpper.MakeUpper();
  CExpValue* pValue = nullptr;
  if ((pMap->Lookup(strUpper, kIndicatorType, pValue) || pMap->Lookup(strName, kIndicatorType, pValue)) && pValue)
    return pValue->GetExpression();
  return nullptr;
}

IMPLEMENT_DYNAMIC(CTechUnionDlg, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CTechUnionDlg, CKPPropertyPageBase)
  ON_CBN_SELCHANGE(IDC_UNION_COMBO, OnSelchangeCombination)
  ON_BN_CLICKED(IDC_UNION_SAVE, OnSave)
  ON_BN_CLICKED(IDC_UNION_DELETE, OnDeleteCombination)
  ON_BN_CLICKED(IDC_UNION_SAVE_AS, OnSaveAs)
  ON_BN_CLICKED(IDC_UNION_ADD, OnAddIndicator)
  ON_BN_CLICKED(IDC_UNION_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_UNION_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_UNION_UP, OnUp)
  ON_BN_CLICKED(IDC_UNION_DOWN, OnDown)
  ON_LBN_SELCHANGE(IDC_UNION_LIST, OnSelchangeList)
END_MESSAGE_MAP()

CTechUnionDlg::CTechUnionDlg(CWnd* pOwner) : CKPPropertyPageBase(IDD_TECH_UNION, pOwner) {}

CTechUnionDlg::~CTechUnionDlg() {
  if (::IsWindow(m_list.GetSafeHwnd()))
    for (int i = 0; i < m_list.GetCount(); ++i) delete EntryAt(i);
}

void CTechUnionDlg::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNION_LIST, m_list);
  DDX_Control(pDX, IDC_UNION_COMBO, m_combo);
}

// An index outside the list gives null, and so does LB_ERR, the list box's failure value, which
// must not be taken for a pointer. Callers may delete the result unchecked, since deleting null
// does nothing.
CombinationEntry* CTechUnionDlg::EntryAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_list.GetCount()) return nullptr;
  const DWORD_PTR data = m_list.GetItemData(nIndex);
  return data == DWORD_PTR(LB_ERR) ? nullptr : reinterpret_cast<CombinationEntry*>(data);
}

BOOL CTechUnionDlg::IsDefaultName(const CString& strName) const { return strName.CompareNoCase(TEXT_DEFAULT) == 0; }

BOOL CTechUnionDlg::OnInitDialog() {
  CKPPropertyPageBase::OnInitDialog();
  UpdateButtons();
  CStringArray names;
  ReadFavoriteNames(names);
  BOOL bDefault = FALSE;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) bDefault |= IsDefaultName(names[i]);
  // Written before the combo is filled, so that the fill can find it.
  if (!bDefault) WriteFavoriteEntry(TEXT_DEFAULT, TEXT_DEFAULT_VALUE);
  FillFavoriteCombo(&m_combo);
  if (m_combo.GetCount() > 0) m_combo.SetCurSel(0);
  // SetCurSel sends no selection message, so the rows of the first combination are loaded by a
  // direct call.
  OnSelchangeCombination();
  return TRUE;
}

// Save As is left alone here, so the fixed default can still be copied under another name. Up,
// down and remove go off in either case, because a freshly loaded list has no selected row;
// UpdateButtons turns them on once a row is chosen.
void CTechUnionDlg::EnableEditButtons(BOOL bDefault) {
  for (int id : {IDC_UNION_SAVE, IDC_UNION_DELETE, IDC_UNION_ADD})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(!bDefault);
  for (int id : {IDC_UNION_UP, IDC_UNION_DOWN, IDC_UNION_REMOVE})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(FALSE);
}

// The new entry belongs to its row from here on. The row may show a display text that differs from
// the indicator's name, so saving goes through the entry and not through the list's text.
void CTechUnionDlg::AppendEntry(CExpression* pFormula, const CString& strName) {
  auto* pEntry = new CombinationEntry;
  pEntry->pFormula = pFormula;
  pEntry->strName = strName;
  const int n = m_list.AddString(pFormula ? IndicatorDisplayText(pFormula) : strName);
  m_list.SetItemData(n, reinterpret_cast<DWORD_PTR>(pEntry));
}

void CTechUnionDlg::OnSelchangeCombination() {
  // Frees the rows of the previous combination first; changes to them that were not saved are lost
  // here.
  RemoveAllEntries();
  const int nSel = m_combo.GetCurSel();
  CString strName;
  // The name is taken from the selected row, because the edit field of a combo box may still hold
  // the old text while the selection message is handled.
  if (nSel >= 0) m_combo.GetLBText(nSel, strName);
  if (CWnd* p = GetDlgItem(IDC_UNION_SAVE)) p->EnableWindow(nSel >= 0);
  if (CWnd* p = GetDlgItem(IDC_UNION_DELETE)) p->EnableWindow(nSel >= 0);
  EnableEditButtons(IsDefaultName(strName));
  if (strName.IsEmpty()) return;
  CFavoriteItemArray groups;
  ReadFavoriteEntry(strName, groups);
  for (const FavoriteItem& group : groups) {
    // A name the formulas do not know stays listed: the next save writes it back.
    if (group.name.IsEmpty() || !group.members.empty()) continue;
    AppendEntry(FindIndicatorFormula(group.name), group.name);
  }
}

// Derives the buttons from the selected row s and the row count n. With three rows, row 0 can only
// go down, row 2 only up, and row 1 both ways; with no selection only the removal of all rows can
// be on. Changes made by code send no list message, so the methods that make them call this
// themselves.
void CTechUnionDlg::UpdateButtons() {
  CString strName;
  if (m_combo.GetSafeHwnd()) m_combo.GetWindowText(strName);
  const BOOL bDefault = IsDefaultName(strName);
  const int s = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
  const int n = m_list.GetSafeHwnd() ? m_list.GetCount() : 0;
  if (CWnd* p = GetDlgItem(IDC_UNION_DOWN)) p->EnableWindow(s != -1 && s < n - 1 && !bDefault);
  if (CWnd* p = GetDlgItem(IDC_UNION_UP)) p->EnableWindow(s > 0 && !bDefault);
  if (CWnd* p = GetDlgItem(IDC_UNION_REMOVE)) p->EnableWindow(s != -1 && !bDefault);
  if (CWnd* p = GetDlgItem(IDC_UNION_REMOVE_ALL)) p->EnableWindow(n > 0 && !bDefault);
}

// Swaps the selected row with its neighbour, item data included, and keeps the moved row selected.
// A first row going up or a last row going down is left as it is.
void CTechUnionDlg::MoveEntry(BOOL bUp) {
  const int s = m_list.GetCurSel();
  const int n = m_list.GetCount();
  if (s < 0 || (bUp && s == 0) || (!bUp && s == n - 1)) return;
  const int t = bUp ? s - 1 : s + 1;
  CString strS, strT;
  m_list.GetText(s, strS);
  m_list.GetText(t, strT);
  const DWORD_PTR dataS = m_list.GetItemData(s), dataT = m_list.GetItemData(t);
  // Each row is deleted and put back before the other is touched, so both indexes stay valid.
  // Moving B up in A, B, C: s is 1 and t is 0, the list becomes A, C, then A, A, C, then A, C, and
  // at last B, A, C.
  m_list.DeleteString(UINT(s));
  m_list.SetItemData(m_list.InsertString(s, strT), dataT);
  m_list.DeleteString(UINT(t));
  m_list.SetItemData(m_list.InsertString(t, strS), dataS);
  m_list.SetCurSel(t);
}

void CTechUnionDlg::RemoveEntry() {
  const int s = m_list.GetCurSel();
  if (s < 0) return;
  // The entry must go first: once the row is deleted, its item data can no longer be read.
  delete EntryAt(s);
  m_list.DeleteString(UINT(s));
  // The row above is selected next: after row 2 it is row 1, after row 0 the new row 0.
  if (m_list.GetCount() > 0) m_list.SetCurSel(std::max(s - 1, 0));
  UpdateButtons();
}

void CTechUnionDlg::RemoveAllEntries() {
  for (int i = 0; i < m_list.GetCount(); ++i) delete EntryAt(i);
  m_list.ResetContent();
  UpdateButtons();
}

// The names in the combo go to the prompt as the existing ones. Trimming makes an answer of blanks
// count as no name, which callers test with IsEmpty.
CString CTechUnionDlg::AskName(LPCSTR pszTitle) {
  CStringArray names;
  for (int i = 0; i < m_combo.GetCount(); ++i) {
    CString s;
    m_combo.GetLBText(i, s);
    names.Add(s);
  }
  CString strName = PromptForText(pszTitle, TEXT_NAME_PROMPT, "", &names, 0);
  strName.Trim();
  return strName;
}

// Saves the rows under the name in the combo, and asks for one only when that is empty. No name
// given means nothing is written.
void CTechUnionDlg::SaveCombination() {
  CString strName;
  m_combo.GetWindowText(strName);
  if (strName.IsEmpty()) {
    strName = AskName(TEXT_SAVE_AS_TITLE);
    if (strName.IsEmpty()) return;
    m_combo.SetCurSel(m_combo.AddString(strName));
  }
  CFavoriteItemArray items;
  // Each row becomes an item without members, the form that OnSelchangeCombination turns into rows
  // again.
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (const CombinationEntry* pEntry = EntryAt(i)) items.emplace_back(pEntry->Name(), std::vector<CString>{});
  WriteFavoriteItems(strName, items);
  m_bSaved = TRUE;
  UpdateFavoritesTree(strName, FALSE);
}

// Brings the navigation tree into line with a save or a deletion. Without a shell, or when the
// window found is no tree control, it does nothing, and the favourites themselves are not
// affected.
void CTechUnionDlg::UpdateFavoritesTree(const CString& strName, BOOL bRemove) {
  IShellCommands* pShell = GetShellCommands();
  CWnd* pWnd = pShell ? pShell->FindNavToolBarButton(kNavFavouritesFolder) : nullptr;
  auto* pTree = pWnd ? DYNAMIC_DOWNCAST(CTreeCtrl, pWnd) : nullptr;
  if (!pTree || !::IsWindow(pTree->GetSafeHwnd())) return;
  HTREEITEM hRoot = pTree->GetRootItem();
  while (hRoot && pTree->GetItemText(hRoot).CompareNoCase(TEXT_FAVOURITES) != 0) hRoot = pTree->GetNextSiblingItem(hRoot);
  if (hRoot)
    for (HTREEITEM h = pTree->GetChildItem(hRoot); h; h = pTree->GetNextSiblingItem(h))
      if (pTree->GetItemText(h) == strName) {
        // A deleted combination goes from the tree as well.
        if (bRemove) pTree->DeleteItem(h);
        return;
      }
  // Reached only when the name is not in the tree: a removal is then done, while a save adds the
  // name and, if need be, the folder first.
  if (bRemove) return;
  if (!hRoot) hRoot = pTree->InsertItem(TEXT_FAVOURITES, 0, 0);
  pTree->InsertItem(strName, 5, 5, hRoot);
}

void CTechUnionDlg::OnSave() { SaveCombination(); }

void CTechUnionDlg::OnDeleteCombination() {
  const int nSel = m_combo.GetCurSel();
  if (nSel < 0) return;
  CString strName;
  // The name is copied now because it is still needed for the tree after the combo row is gone.
  m_combo.GetLBText(nSel, strName);
  if (strName.IsEmpty()) return;
  if (IsDefaultName(strName)) {
    CommonMessageBox(this, TEXT_NO_DELETE_DEFAULT, TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString strQuestion;
  strQuestion.Format(TEXT_DELETE_QUESTION, strName.GetString());
  if (CommonMessageBox(this, strQuestion, TEXT_PROMPT_COLON, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  WriteFavoriteEntry(strName, nullptr);
  m_combo.DeleteString(UINT(nSel));
  // Deleting row 2 selects row 1, deleting row 0 selects the new row 0. The call below then loads
  // the rows of that selection.
  if (m_combo.GetCount() > 0) m_combo.SetCurSel(std::max(nSel - 1, 0));
  OnSelchangeCombination();
  UpdateFavoritesTree(strName, TRUE);
}

void CTechUnionDlg::OnSaveAs() {
  CString strName;
  for (;;) {
    strName = AskName(TEXT_SAVE_AS_TITLE);
    // An empty name is not the default name, so it leaves the loop too and is caught below.
    if (!IsDefaultName(strName)) break;
    const CString strText = CString(TEXT_CANNOT_USE) + strName + TEXT_AS_NAME_AGAIN;
    if (CommonMessageBox(this, strText, TEXT_PROMPT, MB_YESNO) != IDYES) return;
  }
  if (strName.IsEmpty()) return;
  // Selecting the new name by code does not reload the list, so the rows of the old combination
  // are still there and are saved under the new name.
  m_combo.SetCurSel(m_combo.AddString(strName));
  SaveCombination();
  // The list shown is the one just saved under the new name.
  OnSelchangeCombination();
  UpdateButtons();
}

// The caption is passed by address and must live until OpenExpress returns; the picked formula is
// read from info.window afterwards.
CExpression* CTechUnionDlg::ChooseIndicator() {
  CString strCaption = TEXT_CHOOSE_INDICATOR;
  KestromOpenInfo info;
  info.Init(WORD(FORMULA_PICK_INDICATOR));
  info.text = &strCaption;
  GetFormulaDllLoader().OpenExpress(nullptr, &info);
  return static_cast<CExpression*>(info.window);
}

void CTechUnionDlg::OnAddIndicator() {
  CString strName;
  m_combo.GetWindowText(strName);
  strName.Trim();
  if (strName.IsEmpty()) {
    // The existing names go along, so that a new one cannot overwrite one of them.
    strName = AskName(TEXT_ADD_TITLE);
    if (IsDefaultName(strName)) {
      CommonMessageBox(this, CString(TEXT_CANNOT_USE) + strName + TEXT_AS_NAME, TEXT_PROMPT, MB_OK | MB_ICONQUESTION);
      return;
    }
    if (strName.IsEmpty()) return;
    m_combo.SetCurSel(m_combo.AddString(strName));
    // Stored before the chooser opens, so the new combination stays even if no indicator is
    // picked.
    SaveCombination();
  }
  CExpression* pFormula = ChooseIndicator();
  if (!pFormula) return;
  AppendEntry(pFormula, pFormula->GetName());
  // Writes the whole list, and with it any moves and removals not saved before.
  SaveCombination();
  m_list.SetFocus();
  m_list.SetCurSel(m_list.GetCount() - 1);
  UpdateButtons();
}

// Changes the list only; the favourites keep the row until the next save.
void CTechUnionDlg::OnRemove() { RemoveEntry(); }
void CTechUnionDlg::OnRemoveAll() { RemoveAllEntries(); }

void CTechUnionDlg::OnUp() {
  MoveEntry(TRUE);
  UpdateButtons();
}

void CTechUnionDlg::OnDown() {
  MoveEntry(FALSE);
  UpdateButtons();
}

void CTechUnionDlg::OnSelchangeList() { UpdateButtons(); }

// The check for a name keeps SaveCombination from prompting while the dialog closes.
void CTechUnionDlg::OnOK() {
  CString strName;
  if (m_combo.GetSafeHwnd()) m_combo.GetWindowText(strName);
  if (!strName.IsEmpty()) SaveCombination();
  CKPPropertyPageBase::OnOK();
}
