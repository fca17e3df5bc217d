/*
 * Shows the store's formulas in a tree and turns a selection back into a formula. Fill makes a
 * branch for each requested kind and records each formula's name and type in m_items, which the
 * tree items refer to by number. Selecting by name goes through that list, and the formula itself
 * is fetched from the store only when it is asked for.
 */
#include "quarn/kestrom/FormulaTree.h"

#include "formula/evaluation/Expression.h"
#include "formula/values/OrderedValueMap.h"
#include "formula/values/Value.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"

// With description "Trend" and parameters "N=5,M=10" the note is "Trend", a line break and
// "(N=5,M=10)"; without description and full name the parenthesis stands alone.
CString FormulaNoteText(const CExpression* pFormula) {
  if (!pFormula) return CString();
  CString strNote = pFormula->description.IsEmpty() ? pFormula->fullName : pFormula->description;
  const CString strParams = FormulaParamsText(pFormula);
  if (!strParams.IsEmpty()) strNote += (strNote.IsEmpty() ? "" : "\r\n") + ("(" + strParams + ")");
  return strNote;
}

CString FormulaFirstOutputLine(const CExpression* pFormula) {
  if (!pFormula) return CString();
  // Compiling works on the copy, so the caller's formula, which may be the catalogue's own, is
  // left as it was.
  CExpression copy;
  copy.CopyFrom(pFormula);
  if (copy.Compile() != 0 || !copy.lines) return CString();
  for (int i = 0; i < copy.lines->GetCount(); ++i) {
    CValue* pValue = copy.lines->GetAt(i);
    if (pValue && pValue->TestFlags(CValue::OutputLine)) return copy.lines->GetKeyAt(i);
  }
  return CString();
}

void CFormulaTree::Fill(int nKinds) {
  DeleteAllItems();
  m_items.clear();
  for (const FormulaKind& kind : kFormulaKinds) {
    if (!(nKinds & kind.type)) continue;
    const HTREEITEM hKind = InsertItem(kind.title);
    SetItemData(hKind, 0);
    for (const CFormulaStore::Entry& e : CFormulaStore::Get().List(kind.type)) {
      CString strText = e.formula->name;
      if (!e.formula->description.IsEmpty()) strText += " - " + e.formula->description;
      if (e.user) strText += " *";
      m_items.push_back(Item{e.formula->name, kind.type});
      // The entry is pushed first, so the size is its index plus one: the first formula gets 1 and
      // is read back as m_items[0].
      SetItemData(InsertItem(strText, hKind), m_items.size());
    }
    Expand(hKind, TVE_EXPAND);
  }
}

std::vector<int> CFormulaTree::GetKinds() const {
  std::vector<int> kinds;
  for (HTREEITEM hKind = GetRootItem(); hKind; hKind = GetNextSiblingItem(hKind)) {
    const CString strTitle = GetItemText(hKind);
    for (const FormulaKind& kind : kFormulaKinds)
      if (strTitle == kind.title) kinds.push_back(kind.type);
  }
  return kinds;
}

std::vector<CString> CFormulaTree::GetNames(int nType) const {
  std::vector<CString> names;
  for (const Item& item : m_items)
    if (item.type == nType) names.push_back(item.name);
  return names;
}

BOOL CFormulaTree::Select(const CString& strName, int nType) {
  for (HTREEITEM hKind = GetRootItem(); hKind; hKind = GetNextSiblingItem(hKind))
    for (HTREEITEM h = GetChildItem(hKind); h; h = GetNextSiblingItem(h)) {
      const DWORD_PTR n = GetItemData(h);
      if (n && n <= m_items.size() && m_items[n - 1].type == nType && m_items[n - 1].name.CompareNoCase(strName) == 0)
        return SelectItem(h);
    }
  return FALSE;
}

// Looks the formula up by name at each call instead of holding a pointer, so one saved again since
// the last Fill is found in its present form.
CExpression* CFormulaTree::GetSelectedFormula() const {
  const HTREEITEM h = GetSelectedItem();
  const DWORD_PTR n = h ? GetItemData(h) : 0;
  if (!n || n > m_items.size()) return nullptr;
  return CFormulaStore::Get().Find(m_items[n - 1].name, m_items[n - 1].type);
}

// Climbs from a formula to its branch. Branches carry data 0, so the kind is recognised by the
// title, which must equal the table's text.
int CFormulaTree::GetSelectedKind() const {
  HTREEITEM h = GetSelectedItem();
  if (h && GetParentItem(h)) h = GetParentItem(h);
  for (HTREEITEM hKind = GetRootItem(); h && hKind; hKind = GetNextSiblingItem(hKind)) {
    if (hKind != h) continue;
    const CString strTitle = GetItemText(hKind);
    for (const FormulaKind& kind : kFormulaKinds)
      if (strTitle == kind.title) return kind.type;
  }
  return kFormulaKinds[0].type;
}
