// Two dialog bars a frame can make through its bar map: a vertical strip of the analysis
// commands used most (chart pages, indicators, formulas) and a bar that hosts one tab bar.
#pragma once

#include "app/bars/DlgToolBarBase.h"

class CRelayToolBarCtrl;
class CQevCoolTab;

// The command strip: its buttons' commands reach the frame through the bar, as menu commands do.
class CDlgToolBarMain : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarMain)
 public:
  ~CDlgToolBarMain() override;
  void LayoutChildren() override;
  void DestroyChildren() override;
  CSize GetDefaultSize() override { return CSize(30, 30); }
  // The button strip, null before the bar's window exists.
  CRelayToolBarCtrl* GetToolBar() const { return m_pToolBar; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  CRelayToolBarCtrl* m_pToolBar = nullptr;
};

// The bar's commands, top to bottom.
extern const UINT kMainToolBarCommands[11];

class CDlgToolBarPage : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarPage)
 public:
  ~CDlgToolBarPage() override;
  // The tab bar, made on first use.
  CQevCoolTab* GetTabBar();
  void LayoutChildren() override;
  void DestroyChildren() override;
  CSize GetDefaultSize() override { return CSize(20, 20); }

 private:
  CQevCoolTab* m_pTabBar = nullptr;
};
