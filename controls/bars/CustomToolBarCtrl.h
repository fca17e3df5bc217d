// CCustomToolBarCtrl: a tool bar made from one bitmap strip and a list of command ids. The
// user can customise it (the layout is saved when customising begins and Reset brings that
// back), its texts and tips come from the string resources, and a click sends the button's
// command to the main window.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

class CCustomToolBarCtrl : public CToolBarCtrl {
  DECLARE_DYNAMIC(CCustomToolBarCtrl)
 public:
  CCustomToolBarCtrl() = default;
  ~CCustomToolBarCtrl() override;

  // Where the layout is kept while the user customises the bar.
  static constexpr const char* kStateKey = "Software\\Microsoft\\VC40\\Samples\\CtrlDemo";
  static constexpr const char* kStateValue = "Standard Tool Bar";

  // Tip text of a command: its string up to the line break, at most 79 characters.
  static CString GetTipTextA(UINT nID);

  virtual BOOL CreateBar(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL LoadToolBar(UINT nBitmapID, int cxImage, int cyImage, int cxButton, int cyButton);
  // Called after each button LoadToolBar adds.
  virtual int OnButtonAdded(int nIndex);
  // Command id of the button under the client point, else -1.
  virtual int HitTest(int x, int y);
  // WM_COMMAND to the main window; 0 when there is none.
  virtual LRESULT SendCommand(WPARAM wParam, LPARAM lParam);
  virtual void FreeButtons();

  std::vector<UINT> m_commands;  // in bitmap order
  CBitmap m_bitmap;
  std::unique_ptr<TBBUTTON[]> m_buttons;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg BOOL OnNeedTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
