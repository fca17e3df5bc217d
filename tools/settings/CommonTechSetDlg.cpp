/*
 * Lets the user build an ordered list of common indicators out of the catalogue of indicator
 * formulas. Two list boxes work side by side: the all list shows each indicator, with a trailing
 * '*' when it is chosen, and the selected list holds the chosen ones in order. Rows point to
 * records owned by m_entries, and rows of the two lists are matched by formula pointer instead of
 * text. Adding, removing and reordering change only the lists; OnOK writes the result to the
 * formulas' style bits and the shared indicator list.
 */
#include "tools/settings/CommonTechSetDlg.h"

#include <algorithm>
#include <cstring>

#include "core/base/RegisteredMessages.h"
#include "tools/common/FormulaDllLoader.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "tools/res/SettingsPageIds.h"

namespace {
constexpr BYTE kIndicatorFormula = 1;
constexpr DWORD kCommonStyle = 0x1;
// Counts the terminator, so at most 63 bytes of text remain.
constexpr int kTextField = 64;  // the all list's text with its terminator
constexpr WPARAM kFormulaChangedCode = 4106;

// Does nothing while the formula library is not loaded, so callers need not check first.
void TellFormulaLibrary(CExpression* pFormula) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (loader.IsLoaded()) loader.OnMessage(g_nMsgCompileDragData, kFormulaChangedCode, reinterpret_cast<LPARAM>(pFormula));
}

// The byte length of the longest start of the text that cuts no double-byte character and
// stays within nLimit bytes.
int WholeCharacterLength(const CString& strText, int nLimit) {
  int n = 0;
  while (n < strText.GetLength()) {
    // A byte from 0x81 up starts a two-byte character unless it is the last byte of the text. With
    // two such characters and a limit of 3 the result is 2, because the second would end at byte
    // 4.
    const int nChar = (BYTE(strText[n]) >= 0x81 && n + 1 < strText.GetLength()) ? 2 : 1;
    if (n + nChar > nLimit) break;
    n += nChar;
  }
  return n;
}
}  // namespace

// Null when the record has no holder or the holder has no formula; callers test for it before
// using the formula.
CExpression* IndicatorListEntry::Formula() const { return pEntry ? pEntry->GetExpression() : nullptr; }

CString IndicatorDisplayText(const CExpression* pFormula) {
  // A null formula gives an empty text, so callers may pass on the result of Formula() unchecked.
  if (!pFormula) return CString();
  CString s;
  if (pFormula->GetFullName().IsEmpty())
    s = pFormula->GetName();
  else
    s.Format("%s-%s", pFormula->GetName().GetString(), pFormula->GetFullName().GetString());
  return s;
}

CString MarkedIndicatorText(const CString& strText, BOOL bMarked) {
  // The mark takes its byte from the same 63: unmarked text may use all 63 bytes, marked text 62
  // plus the '*'. Marking a long row can therefore cut its last character.
  const int nRoom = kTextField - 1 - (bMarked ? 1 : 0);
  CString s = strText.Left(WholeCharacterLength(strText, nRoom));
  if (bMarked) s += '*';
  return s;
}

IMPLEMENT_DYNAMIC(CCommonTechSetDlg, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CCommonTechSetDlg, CKPPropertyPageBase)
  ON_LBN_SELCHANGE(IDC_TECH_ALL_LIST, OnSelchangeAll)
  ON_LBN_SELCHANGE(IDC_TECH_SELECTED_LIST, OnSelchangeSelected)
  ON_BN_CLICKED(IDC_TECH_ADD, OnAdd)
  ON_BN_CLICKED(IDC_TECH_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_TECH_ADD_ALL, OnAddAll)
  ON_BN_CLICKED(IDC_TECH_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_TECH_UP, OnUp)
  ON_BN_CLICKED(IDC_TECH_DOWN, OnDown)
END_MESSAGE_MAP()

CCommonTechSetDlg::CCommonTechSetDlg(CWnd* pOwner) : CKPPropertyPageBase(IDD_COMMON_TECH_SET, pOwner) {}
CCommonTechSetDlg::~CCommonTechSetDlg() = default;

void CCommonTechSetDlg::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TECH_SELECTED_LIST, m_listSelected);
  DDX_Control(pDX, IDC_TECH_ALL_LIST, m_listAll);
}

BOOL CCommonTechSetDlg::OnInitDialog() {
  CKPPropertyPageBase::OnInitDialog();
  m_listSelected.SetMode(3);
  m_listAll.SetMode(3);
  // The lists must be filled before the two button updates, which read the selections and row
  // texts.
  FillLists();
  UpdateOrderButtons();
  UpdateAddButton();
  return TRUE;
}

// The page owns the record and the list row only borrows its address. Holding each record by
// unique_ptr keeps that address valid when the vector grows, and records stay until the page is
// destroyed, even after their row is deleted.
IndicatorListEntry* CCommonTechSetDlg::SetEntry(CExpValue* pEntry, const CString& strText) {
  m_entries.push_back(std::make_unique<IndicatorListEntry>());
  m_entries.back()->pEntry = pEntry;
  m_entries.back()->text = strText;
  return m_entries.back().get();
}

// Accepts any index, including the -1 that GetCurSel returns without a selection, and answers null
// for it. Callers can therefore pass a selection straight in.
IndicatorListEntry* CCommonTechSetDlg::EntryAt(CListBox& list, int nIndex) const {
  if (nIndex < 0 || nIndex >= list.GetCount()) return nullptr;
  const DWORD_PTR data = list.GetItemData(nIndex);
  return data == DWORD_PTR(LB_ERR) ? nullptr : reinterpret_cast<IndicatorListEntry*>(data);
}

// A list box cannot change a row's text in place, so the row is deleted and inserted again at the
// same index. That drops its item data and selection: the data is restored here, the selection is
// left to the caller. The record's text is updated too, because the list draws from it.
void CCommonTechSetDlg::ReplaceRow(CListBox& list, int nIndex, const CString& strText, IndicatorListEntry* pRecord) {
  list.DeleteString(UINT(nIndex));
  const int n = list.InsertString(nIndex, strText);
  list.SetItemData(n, reinterpret_cast<DWORD_PTR>(pRecord));
  if (pRecord) pRecord->text = strText;
}

void CCommonTechSetDlg::FillLists() {
  m_listSelected.ResetContent();
  m_listAll.ResetContent();
  if (CPtrArray* pOrder = GetIndicatorListMap()->GetOrder())
    for (INT_PTR i = 0; i < pOrder->GetSize(); ++i) {
      // The shared order holds untyped pointers to formula holders; those without a formula get no
      // row.
      auto* pHolder = static_cast<CExpValue*>(pOrder->GetAt(i));
      CExpression* pFormula = pHolder ? pHolder->GetExpression() : nullptr;
      if (!pFormula) continue;
      const CString strText = IndicatorDisplayText(pFormula);
      const int n = m_listSelected.AddString(strText);
      m_listSelected.SetItemData(n, reinterpret_cast<DWORD_PTR>(SetEntry(pHolder, strText)));
    }
  if (m_listSelected.GetCount() > 0) m_listSelected.SetCurSel(0);

  CExpressionMap* pMap = GetPublicData()->GetFormulaMap();
  if (!pMap) return;
  struct Row {
    CExpValue* pHolder;
    CString text;
  };
  // Rows are collected first so that they can be sorted before any of them enters the list box.
  std::vector<Row> rows;
  pMap->ForEach([&rows](CExpValue* pHolder) {
    CExpression* pFormula = pHolder ? pHolder->GetExpression() : nullptr;
    // The catalogue also holds other formula types; only indicators are offered. The '*' comes
    // from the formula's stored common bit, not from the selected list filled above.
    if (!pFormula || pFormula->type != kIndicatorFormula) return;
    rows.push_back({pHolder, MarkedIndicatorText(IndicatorDisplayText(pFormula), pFormula->TestStyle(kCommonStyle))});
  });
  // Sorted as the texts' bytes.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::strcmp(a.text.GetString(), b.text.GetString()) < 0;
  });
  for (const Row& row : rows) {
    const int n = m_listAll.AddString(row.text);
    m_listAll.SetItemData(n, reinterpret_cast<DWORD_PTR>(SetEntry(row.pHolder, row.text)));
  }
}

int CCommonTechSetDlg::FindAllListRow(const IndicatorListEntry* pRecord) const {
  // The row of the same formula: a text search would take "EMA" for "MA".
  CExpression* pFormula = pRecord ? pRecord->Formula() : nullptr;
  if (!pFormula) return -1;
  for (int i = 0; i < m_listAll.GetCount(); ++i) {
    const IndicatorListEntry* p = EntryAt(const_cast<CItemDragListBox&>(m_listAll), i);
    if (p && p->Formula() == pFormula) return i;
  }
  return -1;
}

// Works on the current selection of one list and brings the other into line. Without a selection
// it returns and changes nothing.
void CCommonTechSetDlg::MoveSelected(BOOL bAdd) {
  if (bAdd) {
    const int i = m_listAll.GetCurSel();
    IndicatorListEntry* pRecord = EntryAt(m_listAll, i);
    if (!pRecord) return;
    CString strText;
    m_listAll.GetText(i, strText);
    // The old mark is taken off before the new one is put on, so adding a marked row again does
    // not give it two.
    if (strText.Find('*') >= 0) strText = strText.Left(strText.GetLength() - 1);
    ReplaceRow(m_listAll, i, MarkedIndicatorText(strText, TRUE), pRecord);
    // The selection steps to the next row, so repeated clicks on Add walk down the list; on the
    // last row it stays there.
    m_listAll.SetCurSel(i + 1 < m_listAll.GetCount() ? i + 1 : i);
    // A formula already in the selected list is only highlighted there, which keeps that list free
    // of duplicates.
    int nAt = -1;
    for (int k = 0; k < m_listSelected.GetCount() && nAt < 0; ++k) {
      const IndicatorListEntry* p = EntryAt(m_listSelected, k);
      if (p && p->Formula() == pRecord->Formula()) nAt = k;
    }
    if (nAt < 0) {
      // The text is built afresh from the formula, since the all list's text may be cut and
      // carries the mark.
      const CString strPlain = IndicatorDisplayText(pRecord->Formula());
      nAt = m_listSelected.AddString(strPlain);
      m_listSelected.SetItemData(nAt, reinterpret_cast<DWORD_PTR>(SetEntry(pRecord->pEntry, strPlain)));
    }
    m_listSelected.SetCurSel(nAt);
    UpdateOrderButtons();
    UpdateAddButton();
    return;
  }
  const int s = m_listSelected.GetCurSel();
  IndicatorListEntry* pRecord = EntryAt(m_listSelected, s);
  if (!pRecord) return;
  m_listSelected.DeleteString(UINT(s));
  const int n = m_listSelected.GetCount();
  if (s + 1 < n)
    m_listSelected.SetCurSel(s + 1);
  else if (s - 1 >= 0)
    m_listSelected.SetCurSel(s - 1);
  // pRecord is still valid although its row is gone, because m_entries owns it. Its formula leads
  // to the all list's row, whose mark is then removed.
  const int nRow = FindAllListRow(pRecord);
  if (nRow >= 0) {
    IndicatorListEntry* pAllRecord = EntryAt(m_listAll, nRow);
    ReplaceRow(m_listAll, nRow, MarkedIndicatorText(IndicatorDisplayText(pRecord->Formula()), FALSE), pAllRecord);
    m_listAll.SetCurSel(nRow);
  }
  UpdateOrderButtons();
  UpdateAddButton();
}

void CCommonTechSetDlg::AddAll() {
  const int nKeep = std::max(m_listAll.GetCurSel(), 0);
  for (int i = 0; i < m_listAll.GetCount(); ++i) {
    // MoveSelected works on the current row and moves the selection on, so the row is set again on
    // every pass.
    m_listAll.SetCurSel(i);
    MoveSelected(TRUE);
  }
  m_listAll.SetCurSel(nKeep);
  UpdateAddButton();
}

void CCommonTechSetDlg::RemoveAll() {
  if (m_listSelected.GetCount() == 0) return;
  // The marks are cleared while the selected rows still exist, since they tell which rows of the
  // all list to change. Only then is the selected list emptied.
  for (int k = 0; k < m_listSelected.GetCount(); ++k) {
    const int nRow = FindAllListRow(EntryAt(m_listSelected, k));
    if (nRow < 0) continue;
    IndicatorListEntry* pAllRecord = EntryAt(m_listAll, nRow);
    ReplaceRow(m_listAll, nRow, MarkedIndicatorText(IndicatorDisplayText(pAllRecord->Formula()), FALSE), pAllRecord);
  }
  m_listSelected.ResetContent();
  UpdateOrderButtons();
  UpdateAddButton();
}

// Swaps the selected row with its neighbour. No selection, the first row going up and the last
// going down are left as they are.
void CCommonTechSetDlg::MoveEntry(BOOL bUp) {
  const int s = m_listSelected.GetCurSel();
  const int n = m_listSelected.GetCount();
  if (s < 0 || (bUp && s == 0) || (!bUp && s == n - 1)) return;
  const int t = bUp ? s - 1 : s + 1;
  // Both texts and records are read before either row is replaced, because ReplaceRow destroys
  // what the row held. Moving row 2 up writes row 1's content to 2 and then the saved content of 2
  // to 1.
  CString strS, strT;
  m_listSelected.GetText(s, strS);
  m_listSelected.GetText(t, strT);
  IndicatorListEntry* pS = EntryAt(m_listSelected, s);
  IndicatorListEntry* pT = EntryAt(m_listSelected, t);
  ReplaceRow(m_listSelected, s, strT, pT);
  ReplaceRow(m_listSelected, t, strS, pS);
  // The selection follows the moved entry, so the button can be pressed again to move it further.
  m_listSelected.SetCurSel(t);
}

// Has to run after every change of the selected list or its selection. Down needs a row below the
// selection, Up a row above it, and Remove any selection.
void CCommonTechSetDlg::UpdateOrderButtons() {
  const int s = m_listSelected.GetCurSel();
  const int n = m_listSelected.GetCount();
  if (CWnd* p = GetDlgItem(IDC_TECH_DOWN)) p->EnableWindow(s != -1 && s < n - 1);
  if (CWnd* p = GetDlgItem(IDC_TECH_UP)) p->EnableWindow(s > 0);
  if (CWnd* p = GetDlgItem(IDC_TECH_REMOVE)) p->EnableWindow(s != -1);
  m_nLastSelection = s;
}

// A '*' in the current row's text means the indicator is already chosen, so Add is disabled for
// it.
void CCommonTechSetDlg::UpdateAddButton() {
  const int i = m_listAll.GetCurSel();
  CString strText;
  if (i >= 0) m_listAll.GetText(i, strText);
  if (CWnd* p = GetDlgItem(IDC_TECH_ADD)) p->EnableWindow(i >= 0 && strText.Find('*') < 0);
}

void CCommonTechSetDlg::OnSelchangeAll() { UpdateAddButton(); }
void CCommonTechSetDlg::OnSelchangeSelected() { UpdateOrderButtons(); }
void CCommonTechSetDlg::OnDragListChosen(CItemDragListBox* pList, LPCSTR lpszText) {
  // Only the row the list has selected is moved; a named text is not a row of these lists.
  if (lpszText && *lpszText) return;
  if (pList == &m_listAll) {
    MoveSelected(TRUE);
  } else if (pList == &m_listSelected) {
    MoveSelected(FALSE);
  }
}
void CCommonTechSetDlg::OnAdd() { MoveSelected(TRUE); }
void CCommonTechSetDlg::OnRemove() { MoveSelected(FALSE); }
void CCommonTechSetDlg::OnAddAll() { AddAll(); }
void CCommonTechSetDlg::OnRemoveAll() { RemoveAll(); }

void CCommonTechSetDlg::OnUp() {
  MoveEntry(TRUE);
  // MoveEntry does not refresh the buttons itself, and the entry may just have reached the top.
  UpdateOrderButtons();
}

void CCommonTechSetDlg::OnDown() {
  MoveEntry(FALSE);
  UpdateOrderButtons();
}

void CCommonTechSetDlg::OnOK() {
  // The common bit is cleared on the indicators of the old order first. This must come before the
  // list commands below, which rewrite the order being walked here.
  if (CPtrArray* pOrder = GetIndicatorListMap()->GetOrder())
    for (INT_PTR i = 0; i < pOrder->GetSize(); ++i) {
      auto* pHolder = static_cast<CExpValue*>(pOrder->GetAt(i));
      CExpression* pFormula = pHolder ? pHolder->GetExpression() : nullptr;
      if (!pFormula || pFormula->type != kIndicatorFormula) continue;
      pFormula->ClearStyle(kCommonStyle);
      TellFormulaLibrary(pFormula);
    }
  IndicatorListCommand(nullptr, 'd', nullptr);
  // Entries go in from top to bottom, so the row order becomes the stored order. An indicator that
  // stays chosen had its bit cleared above and gets it back here.
  for (int k = 0; k < m_listSelected.GetCount(); ++k) {
    IndicatorListEntry* pRecord = EntryAt(m_listSelected, k);
    CExpression* pFormula = pRecord ? pRecord->Formula() : nullptr;
    if (!pFormula) continue;
    pFormula->SetStyle(kCommonStyle);
    TellFormulaLibrary(pFormula);
    IndicatorListCommand(pRecord->pEntry, '+', nullptr);
  }
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  // The library is called once more after all formulas are updated, and only if it is loaded.
  if (loader.IsLoaded()) {
    INT32 record[5] = {0, 0, 0, 0, 0x2000};
    loader.OpenExpress(nullptr, record);
  }
  CKPPropertyPageBase::OnOK();
}
