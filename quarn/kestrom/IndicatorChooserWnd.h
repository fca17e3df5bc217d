// The indicator chooser: the formulas of the kinds a command asks for (technical indicators,
// trading systems, coloured K-lines, or the three kinds of system signs), the built-in ones
// and the user's, in a tree by kind with the chosen formula's description below. The choice
// goes to the window that asked with "Compile Drag Data" 4099 and the formula, as the page
// frames take a formula from the component. One chooser at a time; a new request replaces
// the open one.
#pragma once

#include <vector>

#include "platform/platform.h"
#include "quarn/kestrom/FormulaTree.h"

class CExpression;
struct KestromOpenInfo;

class CIndicatorChooserWnd : public CWnd {
 public:
  enum { IDC_TREE = 4001, IDC_NOTE = 4002 };
  // The "Compile Drag Data" code of a chosen formula.
  enum : WPARAM { DRAG_FORMULA = 4099 };

  // Opens the chooser for a request of window type 0x7xx: the low four bits of the type are
  // the formula kinds (1 indicators, 2 selection, 4 trading systems, 8 coloured K-lines), the
  // text the title and the window the receiver of the choice. Null for a type without kinds.
  static CIndicatorChooserWnd* Open(const KestromOpenInfo& info);
  static CIndicatorChooserWnd* GetOpen();
  static void CloseOpen();

  // The kinds listed, in the tree's order.
  std::vector<int> GetKinds() const;
  // The formula names under a kind, as the tree shows them.
  std::vector<CString> GetNames(int nType) const;
  BOOL Select(const CString& strName, int nType);
  CExpression* GetSelectedFormula() const;
  // Sends the selected formula to the receiver and closes; FALSE (and open) without one.
  BOOL Choose();

 protected:
  CIndicatorChooserWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnOK() { Choose(); }
  afx_msg void OnCancel() { PostMessage(WM_CLOSE); }
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnTreeDblClk(NMHDR* pNotify, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HWND m_hReceiver = nullptr;
  CFormulaTree m_tree;
  CStatic m_note;
  CButton m_ok, m_cancel;
  CFont m_font;
};
