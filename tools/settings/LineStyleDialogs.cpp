/*
 * Moves pen settings and study levels between their owners and the dialog controls. The dialog
 * edits the ColorItem it was given directly, and does so only on OK. The two pages work on their
 * own members instead: the caller fills these before the page window exists, OnInitDialog copies
 * them into the controls, and OnApply copies the controls back for the caller to read. The combos
 * need their mode, then a window, then their items, before a value can be selected.
 */
#include "tools/settings/LineStyleDialogs.h"

#include <cmath>
#include <cstdlib>

#include "formula/values/ColorItem.h"
#include "tools/settings/res/SettingsIds.h"

// ---- The pen of a display colour ----

IMPLEMENT_DYNAMIC(CDlgSetLineStyle, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgSetLineStyle, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgSetLineStyle::CDlgSetLineStyle(ColorItem* pItem, CWnd* pParent)
    : CQevBaseDialog(IDD_SET_LINE_STYLE, pParent), m_pItem(pItem) {
  // The mode decides whether an item's value is taken as a width, a colour or a pen style, so it
  // is fixed here, before the items are filled in.
  m_StyleCombo.SetMode(CLineStyleCombo::MODE_STYLE);
  m_WidthCombo.SetMode(CLineStyleCombo::MODE_WIDTH);
}

CDlgSetLineStyle::~CDlgSetLineStyle() = default;

BOOL CDlgSetLineStyle::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The combo objects have no window until they are subclassed, so filling and selecting must come
  // after these two calls.
  m_StyleCombo.SubclassDlgItem(IDC_LINE_STYLE, this);
  m_WidthCombo.SubclassDlgItem(IDC_LINE_WIDTH, this);
  FillLineWidthCombo(m_WidthCombo);
  FillPenStyleCombo(m_StyleCombo);
  if (m_pItem) {
    LineStyleComboItem item;
    // A value that is not in the list leaves the combo without a selection, for example width 9
    // where the list runs from 1 to 7.
    item.value = DWORD(m_pItem->penWidth);
    m_WidthCombo.SelectByValue(item);
    item.value = DWORD(m_pItem->penStyle);
    m_StyleCombo.SelectByValue(item);
  }
  return TRUE;
}

void CDlgSetLineStyle::OnOK() {
  if (m_pItem) {
    DWORD dwValue = 0;
    // Each half of the pen is written only when its combo has a selection, so a width of 9
    // survives OK unless the user picks another.
    if (m_WidthCombo.GetSelectedValue(dwValue)) m_pItem->penWidth = int(dwValue);
    if (m_StyleCombo.GetSelectedValue(dwValue)) m_pItem->penStyle = int(dwValue);
  }
  CQevBaseDialog::OnOK();
}

// ---- The pen page of a line study ----

IMPLEMENT_DYNCREATE(CLineStylePage, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CLineStylePage, CQevPropertyPage)
END_MESSAGE_MAP()

CLineStylePage::CLineStylePage() : CQevPropertyPage(IDD_LINE_STYLE_PAGE) {
  m_WidthCombo.SetMode(CLineStyleCombo::MODE_WIDTH);
  m_ColourCombo.SetMode(CLineStyleCombo::MODE_COLOUR);
  m_StyleCombo.SetMode(CLineStyleCombo::MODE_STYLE);
}

CLineStylePage::~CLineStylePage() = default;

// Sets the members only. A page whose window already exists does not show the new values, as
// OnInitDialog is what copies them into the controls.
void CLineStylePage::SetStyle(const LineStyleRecord& record) {
  m_nPenStyle = record.penStyle;
  m_nPenWidth = record.penWidth;
  m_nReserved = record.reserved;
  m_Colour = record.colour;
}

// The order must follow the fields of LineStyleRecord: three of the four are plain ints, and a
// swapped pair would still compile.
LineStyleRecord CLineStylePage::GetStyle() const { return {m_nPenStyle, m_nPenWidth, m_nReserved, m_Colour}; }

BOOL CLineStylePage::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  m_WidthCombo.SubclassDlgItem(IDC_LINE_WIDTH, this);
  m_ColourCombo.SubclassDlgItem(IDC_LINE_COLOUR, this);
  m_StyleCombo.SubclassDlgItem(IDC_LINE_STYLE, this);
  FillLineWidthCombo(m_WidthCombo);
  FillNamedColourCombo(m_ColourCombo);
  FillPenStyleCombo(m_StyleCombo);
  LineStyleComboItem item;
  item.value = DWORD(m_nPenWidth);
  m_WidthCombo.SelectByValue(item);
  item.value = DWORD(m_Colour);
  m_ColourCombo.SelectByValue(item);
  item.value = DWORD(m_nPenStyle);
  m_StyleCombo.SelectByValue(item);
  CheckDlgButton(IDC_LINE_EXTEND_LEFT, m_bExtendLeft ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LINE_EXTEND_RIGHT, m_bExtendRight ? BST_CHECKED : BST_UNCHECKED);
  // The label is switched together with its two check boxes, and a control absent from the
  // template is skipped.
  for (UINT nID : {UINT(IDC_LINE_EXTEND_LEFT), UINT(IDC_LINE_EXTEND_RIGHT), UINT(IDC_LINE_EXTEND_LABEL)})
    if (CWnd* pWnd = GetDlgItem(int(nID))) pWnd->EnableWindow(m_bExtensionEnabled);
  for (UINT nID : {UINT(IDC_LINE_TEXT), UINT(IDC_LINE_TEXT_LABEL)})
    if (CWnd* pWnd = GetDlgItem(int(nID))) pWnd->EnableWindow(m_bTextEnabled);
  if (m_bTextEnabled) SetDlgItemText(IDC_LINE_TEXT, m_strText);
  return TRUE;
}

BOOL CLineStylePage::OnApply() {
  // A sheet creates a page's window when the page is first shown. Without one there is nothing to
  // read, the members still hold what the caller set, and TRUE lets the sheet close.
  if (!GetSafeHwnd()) return TRUE;
  m_bExtendLeft = IsDlgButtonChecked(IDC_LINE_EXTEND_LEFT) == BST_CHECKED;
  m_bExtendRight = IsDlgButtonChecked(IDC_LINE_EXTEND_RIGHT) == BST_CHECKED;
  if (GetDlgItem(IDC_LINE_TEXT)) GetDlgItemText(IDC_LINE_TEXT, m_strText);
  // All three combos are read before the first pen member is stored, so a missing selection cannot
  // leave a half-changed pen.
  DWORD dwWidth = 0, dwStyle = 0, dwColour = 0;
  if (!m_WidthCombo.GetSelectedValue(dwWidth) || !m_StyleCombo.GetSelectedValue(dwStyle) ||
      !m_ColourCombo.GetSelectedValue(dwColour))
    return FALSE;
  m_nPenWidth = int(dwWidth);
  m_nPenStyle = int(dwStyle);
  m_Colour = COLORREF(dwColour);
  return TRUE;
}

void CLineStylePage::OnOK() {
  if (OnApply()) CQevPropertyPage::OnOK();
}

// ---- The levels page of a line study ----

IMPLEMENT_DYNCREATE(CLineStatPage, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CLineStatPage, CQevPropertyPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_LEVEL_CHECK_FIRST, IDC_LEVEL_CHECK_FIRST + CLineStatPage::kLevelCount - 1, OnLevelCheck)
END_MESSAGE_MAP()

CLineStatPage::CLineStatPage() : CQevPropertyPage(IDD_LINE_STAT_PAGE) {}
CLineStatPage::~CLineStatPage() = default;

BOOL CLineStatPage::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  for (int i = 0; i < kLevelCount; ++i) {
    // Level 0 stands for an unused row: its box stays clear and its edit is disabled.
    if (m_Levels[i] > 0) {
      CheckDlgButton(IDC_LEVEL_CHECK_FIRST + i, BST_CHECKED);
      CString strText;
      // %lf prints six decimals, so 0.618 appears as 0.618000 and a third comes back from OnApply
      // as 0.333333.
      strText.Format("%lf", m_Levels[i]);
      SetDlgItemText(IDC_LEVEL_EDIT_FIRST + i, strText);
    } else if (CWnd* pEdit = GetDlgItem(IDC_LEVEL_EDIT_FIRST + i)) {
      pEdit->EnableWindow(FALSE);
    }
  }
  return TRUE;
}

// The boxes and edits have consecutive ids, so a box's offset also finds its edit. Emptying the
// edit is what turns the level off, because OnApply looks at the text and not at the box.
void CLineStatPage::OnLevelCheck(UINT nID) {
  const int i = int(nID) - IDC_LEVEL_CHECK_FIRST;
  CWnd* pEdit = GetDlgItem(IDC_LEVEL_EDIT_FIRST + i);
  if (!pEdit) return;
  if (IsDlgButtonChecked(int(nID)) == BST_CHECKED) {
    pEdit->EnableWindow(TRUE);
    pEdit->SetFocus();
  } else {
    pEdit->SetWindowText("");
    pEdit->EnableWindow(FALSE);
  }
}

BOOL CLineStatPage::OnApply() {
  if (!GetSafeHwnd()) return TRUE;
  for (int i = 0; i < kLevelCount; ++i) {
    CString strText;
    GetDlgItemText(IDC_LEVEL_EDIT_FIRST + i, strText);
    // atof gives 0 for text that does not start with a number; the test below also turns negative,
    // infinite and NaN results into 0.
    const double d = std::atof(strText);
    m_Levels[i] = (std::isfinite(d) && d > 0) ? d : 0;
  }
  return TRUE;
}

void CLineStatPage::OnOK() {
  // The result needs no check here, as OnApply returns TRUE on both of its paths.
  OnApply();
  CQevPropertyPage::OnOK();
}

// pLevels needs room for nMax values. Levels 0, 0.382, 0, 0.618 followed by zeros give 0.382 and
// 0.618 and the result 2.
int CLineStatPage::GetActiveLevels(double* pLevels, int nMax) const {
  int n = 0;
  for (int i = 0; i < kLevelCount && n < nMax; ++i)
    if (m_Levels[i] > 0) pLevels[n++] = m_Levels[i];
  return n;
}
