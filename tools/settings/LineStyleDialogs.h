// The line-style dialogs: the pen of a display colour (width and style), and the two pages of
// a line study's properties (its pen, colour, extension and text; its twelve levels).
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/dialogs/QevPropertyPage.h"
#include "tools/settings/LineStyleCombo.h"

class ColorItem;

class CDlgSetLineStyle : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgSetLineStyle)
 public:
  CDlgSetLineStyle(ColorItem* pItem, CWnd* pParent);
  ~CDlgSetLineStyle() override;

  ColorItem* m_pItem = nullptr;  // not owned; may be null
  CLineStyleCombo m_StyleCombo;  // 1136, pen styles
  CLineStyleCombo m_WidthCombo;  // 1151, widths

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

// The pen of a drawn line. The sheet copies the first four values in and out as one record.
struct LineStyleRecord {
  int penStyle;
  int penWidth;
  int reserved;  // carried through unchanged
  COLORREF colour;
};
static_assert(sizeof(LineStyleRecord) == 16, "the line-style record is 16 bytes");

class CLineStylePage : public CQevPropertyPage {
  DECLARE_DYNCREATE(CLineStylePage)
 public:
  CLineStylePage();
  ~CLineStylePage() override;

  void SetStyle(const LineStyleRecord& record);
  LineStyleRecord GetStyle() const;

  int m_nPenStyle = 0;
  int m_nPenWidth = 1;
  int m_nReserved = 0;
  COLORREF m_Colour = 255;
  int m_bExtendLeft = 0;
  int m_bExtendRight = 0;
  int m_bExtensionEnabled = 1;
  int m_bTextEnabled = 0;
  CString m_strText;
  CLineStyleCombo m_WidthCombo;   // 1151
  CLineStyleCombo m_ColourCombo;  // 1135
  CLineStyleCombo m_StyleCombo;   // 1136

  // Reads the controls; FALSE (the sheet stays) when a combo has no selection.
  BOOL OnApply() override;
  void OnOK() override;

 protected:
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};

class CLineStatPage : public CQevPropertyPage {
  DECLARE_DYNCREATE(CLineStatPage)
 public:
  enum : int { kLevelCount = 12 };
  CLineStatPage();
  ~CLineStatPage() override;

  double m_Levels[kLevelCount] = {};

  // The levels above 0, in control order and without gaps; their number.
  int GetActiveLevels(double* pLevels, int nMax) const;
  // Reads every edit into its level (empty, non-numeric or negative text: 0).
  BOOL OnApply() override;
  void OnOK() override;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnLevelCheck(UINT nID);
  DECLARE_MESSAGE_MAP()
};
