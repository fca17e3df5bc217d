// The windows a chart's indicator menu opens for the indicator it shows (the request's window
// is the program's compiled formula of the indicator): 指标用法注释 shows the formula's
// description, parameters and usage notes; 修改指标公式 and 调整指标参数 open the formula editor
// on the formula, where its parameters and source change; the menu's quick formula item opens
// it on the indicator too (to change it or save it under a new name), or on a new indicator
// when the component does not know the indicator.
#pragma once

#include "core/base/ComponentRecords.h"
#include "platform/platform.h"

class CExpression;
class CFormulaEditorWnd;

class CIndicatorNoteWnd : public CWnd {
 public:
  enum { IDC_TEXT = 4401, IDC_EDIT = 4402, IDC_CLOSE = 4403 };
  // The note of the request's formula (window type 0x200); null without one.
  static CIndicatorNoteWnd* Open(const KestromOpenInfo& info);
  static CIndicatorNoteWnd* GetOpen();
  static void CloseOpen();
  // The text shown: the names, the description, the parameters and the notes.
  static CString NoteText(const CExpression& formula);
  CString GetText() const;

 protected:
  CIndicatorNoteWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnEdit();
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CEdit m_text;
  CButton m_edit, m_close;
  CFont m_font;
  CString m_strName;
  int m_nType = 0;
};

// 修改指标公式 (window type 0x100, the text naming the formula) and 调整指标参数 (0x300): the
// editor on the user's or the built-in formula of that name (else the item's) and the item's
// type; null, with an error line, when the component does not know it.
CFormulaEditorWnd* OpenIndicatorEditor(const KestromOpenInfo& info);
// The quick formula item (window type 0xF00): the editor on the item's formula when the
// component knows it, else on a new technical indicator.
CFormulaEditorWnd* OpenQuickFormulaEditor(const KestromOpenInfo& info);
