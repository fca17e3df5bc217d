// CDlgIndicatorPick: the program's own indicator chooser, which answers a formula picker
// request of kind 0x801: the public data's indicator formulas by name and full name, narrowed
// by the typed text, the request's text as caption. The chosen formula goes into the
// request's second field; none on Cancel.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"

class CExpression;
struct KestromOpenInfo;

enum : DWORD { FORMULA_PICK_INDICATOR = 0x801 };

class CDlgIndicatorPick : public CQevBaseDialog {
 public:
  CDlgIndicatorPick(CWnd* pParent, const CString& strCaption);

  // The indicators listed, after the filter.
  const std::vector<CExpression*>& Shown() const { return m_shown; }
  CExpression* m_pChosen = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void Fill();
  afx_msg void OnFilterChanged();
  afx_msg void OnListDblClk();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strCaption;
  std::vector<CExpression*> m_all;
  std::vector<CExpression*> m_shown;
};

// Runs the chooser modally for a request of kind 0x801; the request's window field gets the
// chosen CExpression (or null). Returns the chosen formula.
CExpression* RunIndicatorPick(KestromOpenInfo* pRequest, CWnd* pParent);
