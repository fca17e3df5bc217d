// The tree of formulas by kind that formula management and the indicator chooser show: one
// branch per kind asked for, each formula under it by name with its description, the user's
// own marked with "*".
#pragma once

#include <vector>

#include "platform/platform.h"

class CExpression;

// What the windows show of a formula: its description (else its full name) and its
// parameters.
CString FormulaNoteText(const CExpression* pFormula);
// The name of a formula's first output line (compiled from a copy), empty without one.
CString FormulaFirstOutputLine(const CExpression* pFormula);

class CFormulaTree : public CTreeCtrl {
 public:
  // Fills the tree with the kinds whose bits are set (1 indicators, 2 selection, 4 trading
  // systems, 8 coloured K-lines), in that order, keeping nothing selected.
  void Fill(int nKinds);
  // The kinds shown, in the tree's order.
  std::vector<int> GetKinds() const;
  // The formula names under a kind, as the tree shows them.
  std::vector<CString> GetNames(int nType) const;
  // Selects a formula by name and type; FALSE when the tree does not hold it.
  BOOL Select(const CString& strName, int nType);
  // The selected formula (null for a kind or nothing).
  CExpression* GetSelectedFormula() const;
  // The kind of the selection (of its branch), else the first kind of the table.
  int GetSelectedKind() const;

 private:
  struct Item {
    CString name;
    int type;
  };
  std::vector<Item> m_items;  // tree item data - 1 indexes it; 0 marks a kind
};
