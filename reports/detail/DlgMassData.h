// The big-order window ("大单": its own big-order list above the band's two edits and an apply
// button, one window at a time) and the modal level settings ("大单级别设置") of the big-order
// panel. Both check the band alike and keep it in the profile.
#pragma once

#include <memory>

#include "controls/dialogs/QevBaseDialog.h"
#include "reports/detail/GridMassData.h"

class CDlgMassData : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgMassData)
 public:
  enum { IDD = 10152, IDC_GRID = 10312, IDC_LOWER = 10266, IDC_UPPER = 10267, IDC_APPLY = 10314 };
  CDlgMassData(CWnd* pParent, CDlgMassData** ppInstance);
  ~CDlgMassData() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The apply button: a changed valid band is stored and asked for again.
  virtual void OnApply();

  CGridMassData m_grid;
  CDlgMassData** m_ppInstance = nullptr;
  SHORT m_nLower = 0;
  SHORT m_nUpper = 0;

 protected:
  afx_msg void OnApplyCommand() { OnApply(); }
  DECLARE_MESSAGE_MAP()
};

class CDlgMassSetting : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgMassSetting)
 public:
  enum { IDD = 10104, IDC_LOWER = 10266, IDC_UPPER = 10267 };
  explicit CDlgMassSetting(CWnd* pParent = nullptr);
  ~CDlgMassSetting() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // "Compile Data": 1 takes a range list, 3 hands it out.
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  // The range list's texts joined by ",", "上海Ａ股,深圳Ａ股" when empty.
  CString RangeText() const;

  SHORT* m_pTarget = nullptr;  // lower, upper: receives the band on OK
  int m_nLower = 0;
  int m_nUpper = 0;
  CPtrArray m_ranges;  // StringIntPair*, owned

 protected:
  afx_msg LRESULT OnCompileDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileData(wParam, lParam); }
  DECLARE_MESSAGE_MAP()
};

// The process-wide big-order window, or null.
CDlgMassData* GetMassDataWindow();
// Shows the one big-order window (made when there is none) for a page view.
CDlgMassData* OpenMassDataWindow(CWnd* pParent);
