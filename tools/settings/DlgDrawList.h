// CDlgDrawList (241 "画线列表"): the line studies drawn on one chart figure, one entry per study
// at the study's own position, with its pen colour and name. Properties, delete and delete
// all act on the figure at once; closing undoes nothing.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "tools/settings/IconListBox.h"

class CDrawLineStudy;
class CKPMinuteFigure;
class CViewObject;

class CDlgDrawList : public CQevBaseDialog {
 public:
  CDlgDrawList(CKPMinuteFigure* pFigure, CWnd* pParentView);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnProperties();
  afx_msg void OnDelete();
  afx_msg void OnDeleteAll();

  CIconListBox m_List;
  CKPMinuteFigure* m_pFigure;  // not owned; may be null

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The parent view's host interface, or null.
  CViewObject* HostView() const;
  void SetEntry(int nIndex, CDrawLineStudy* pStudy);
};
