// The formula folder of the navigation bar (window type 1024): the formulas of every kind in
// a tree, as a child of the bar's folder window; a double click or Return on a formula opens
// the formula editor on it. One folder at a time; the bar owns its place, the component the
// object.
#pragma once

#include "core/base/ComponentRecords.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaTree.h"

class CFormulaFolderWnd : public CFormulaTree {
 public:
  enum { IDC_FOLDER = 4501 };
  // The folder as a child of the request's window; null without a window.
  static CFormulaFolderWnd* Open(const KestromOpenInfo& info);
  static CFormulaFolderWnd* GetOpen();
  static void CloseOpen();
  // Opens the editor on the chosen formula; FALSE when a kind or nothing is chosen.
  BOOL EditSelected();

 protected:
  CFormulaFolderWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDblClk(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
