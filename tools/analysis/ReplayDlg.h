// CReplayDlg ("历史播放器："): replays the K-line charts of a page bar by bar. Every K-line page
// of the view is put into replay mode and stepped together, by hand or at a number of bars per
// minute; the position and the bar count follow the first of them.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/afx/frames/ToolBar.h"

class CDrawTechKLine;
class CViewObject;

class CReplayDlg : public CQevBaseDialog {
 public:
  CReplayDlg(CViewObject* pPage, CWnd* pParent);
  ~CReplayDlg() override;

  // The main K-line figures of the view's K-line pages, in the view's object order.
  static void CollectReplayFigures(CViewObject* pPage, std::vector<CDrawTechKLine*>* pFigures);
  // Figures to replay instead of the page's (before the dialog runs).
  void SetFigures(const std::vector<CDrawTechKLine*>& figures) { m_Figures = figures; m_bFiguresGiven = TRUE; }

  BOOL OnInitDialog() override;
  BOOL IsPlaying() const { return m_bPlaying; }
  UINT GetTimerInterval() const { return m_nInterval; }

 protected:
  void OnOK() override {}
  void OnCancel() override;
  void ShowPosition();
  void Step(int nBars);
  void TogglePlay();

  afx_msg void OnBack() { Step(-1); }
  afx_msg void OnForward() { Step(1); }
  afx_msg void OnFastBack() { Step(-10); }
  afx_msg void OnFastForward() { Step(10); }
  afx_msg void OnToStart();
  afx_msg void OnToEnd();
  afx_msg void OnPlay() { TogglePlay(); }
  afx_msg void OnGo();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  CToolBar m_ToolBar;
  CSliderCtrl m_Slider;
  CDateTimeCtrl m_DatePicker, m_TimePicker;
  CButton m_GoButton;
  CBitmap m_GoBitmap;
  BOOL m_bPlaying = FALSE;
  std::vector<CDrawTechKLine*> m_Figures;
  BOOL m_bFiguresGiven = FALSE;
  int m_nSpeed = 120;
  UINT m_nInterval = 0;
  CViewObject* m_pPage;
};
