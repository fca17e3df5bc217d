/*
 * Fills two parameter dialogs from a caller's record and writes the edited values back on OK.
 * OnInitDialog turns the record into control text, and OnOK reads that text back through
 * ReadGannNumber, stopping at the first refused field with a warning. The edits gather in a local
 * copy that is assigned as a whole just before the base class's OnOK. With a null record the lists
 * are still filled, but OnOK returns without doing anything.
 */
#include "tools/analysis/DlgGannParams.h"

#include <cstdlib>

#include "tools/common/CommonDialogs.h"
#include "tools/res/AnalysisIds.h"

namespace {

constexpr char kGannPrompt[] = "\xCC\xE1\xCA\xBE";  // 提示

// The preset entries of the dialogs' lists.
const char* const kGannSteps[] = {"0.001", "0.01", "0.1", "1", "10", "100", "1000"};
// The stars are part of the entry text: OnInitDialog has to rebuild them to find the entry, and
// OnOK strips them before reading the number.
const char* const kGannGrids[] = {"7 *", "9", "11", "13", "15", "17", "19", "21", "23", "25 *"};

// The callers pass nCount as a literal, so a longer or shorter preset array needs its count
// changed at the call too.
void FillGannList(CComboBox& combo, const char* const* pEntries, int nCount) {
  for (int i = 0; i < nCount; ++i) combo.AddString(pEntries[i]);
}

// Refuses a field: the warning, then the field focused with its text selected.
void RefuseGannField(CWnd* pDialog, CWnd& field, LPCSTR pszText) {
  CommonMessageBox(pDialog, pszText, kGannPrompt, MB_OK | MB_ICONWARNING);
  field.SetFocus();
  // A field that is not a CEdit is taken for a combo box. In both cases the range 0 to -1 selects
  // the whole text.
  if (CEdit* pEdit = dynamic_cast<CEdit*>(&field)) pEdit->SetSel(0, -1);
  else field.SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

CString GannFieldText(CWnd& field) {
  CString s;
  field.GetWindowText(s);
  return s;
}

}  // namespace

// The value is zeroed first, so a refused text leaves 0 behind. With bDecimals "-1.5" gives -1.5;
// without it the point is refused.
BOOL ReadGannNumber(const CString& textIn, BOOL bDecimals, double* pValue) {
  CString text = textIn;
  text.Trim(" \t");
  *pValue = 0;
  // Leaving here also guards text[0] below, which needs at least one character.
  if (text.IsEmpty()) return TRUE;
  // A sign only leads the number: "1-2" is no number.
  int i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  int nPoints = 0, nDigits = 0;
  for (; i < text.GetLength(); ++i) {
    const char c = text[i];
    // The second point raises nPoints to 2 and falls through to the refusal, so "1.2.3" is no
    // number.
    if (c >= '0' && c <= '9') ++nDigits;
    else if (c == '.' && bDecimals && ++nPoints == 1) continue;
    else return FALSE;
  }
  // A lone sign or point passes the loop and is caught here.
  if (nDigits == 0) return FALSE;
  *pValue = bDecimals ? std::atof(text) : double(std::atoi(text));
  return TRUE;
}

// ---- Gann square ----

CDlgGannSquareParam::CDlgGannSquareParam(CWnd* pParent, GannSquareParams* pParams)
    : CQevBaseDialog(IDD_GANN_SQUARE, pParent), m_pParams(pParams) {}

void CDlgGannSquareParam::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_GANN_START_PRICE, m_StartPrice);
  DDX_ControlEx(pDX, IDC_GANN_STEP, m_Step);
  DDX_ControlEx(pDX, IDC_GANN_GRID, m_Grid);
  DDX_ControlEx(pDX, IDC_GANN_ARRANGEMENT, m_Arrangement);
  DDX_ControlEx(pDX, IDC_GANN_ALGORITHM, m_Algorithm);
  DDX_ControlEx(pDX, IDC_GANN_SHOW_NUMBERS, m_ShowNumbers);
}

BOOL CDlgGannSquareParam::OnInitDialog() {
  // The base class comes first because its dialog setup runs DoDataExchange, which attaches the
  // controls used below.
  CQevBaseDialog::OnInitDialog();
  FillGannList(m_Step, kGannSteps, 7);
  FillGannList(m_Grid, kGannGrids, 10);
  // The record stores list indexes, so the order of these entries fixes the meaning of direction
  // and, below, of arrangement.
  m_Algorithm.AddString("\xD7\xE8\xC1\xA6\xCE\xBB");                   // 阻力位
  m_Algorithm.AddString("\xD6\xA7\xB3\xC5\xCE\xBB");                   // 支撑位
  m_Arrangement.AddString("\xC4\xE6\xCA\xB1\xD5\xEB\xC5\xC5\xC1\xD0 *");  // 逆时针排列 *
  m_Arrangement.AddString("\xC6\xD5\xCD\xA8\xC5\xC5\xC1\xD0");         // 普通排列
  if (!m_pParams) return TRUE;
  const GannSquareParams& p = *m_pParams;
  CString text;
  text.Format("%.3f", p.step);
  m_Step.SetWindowText(text);
  // 7 becomes "7 *" and 9 stays "9", matching the preset texts.
  if (p.gridSize == 7 || p.gridSize == 25) text.Format("%d *", p.gridSize);
  else text.Format("%d", p.gridSize);
  m_Grid.SelectString(-1, text);
  m_Algorithm.SetCurSel(p.direction ? 1 : 0);
  text.Format("%.3f", p.startPrice);
  m_StartPrice.SetWindowText(text);
  m_Arrangement.SetCurSel(p.arrangement ? 1 : 0);
  m_ShowNumbers.SetCheck(p.showNumbers ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDlgGannSquareParam::OnOK() {
  if (!m_pParams) return;
  // Every field is tested before any is written: a refused field leaves the record as it was.
  GannSquareParams p = *m_pParams;
  double v = 0;
  if (!ReadGannNumber(GannFieldText(m_Step), TRUE, &v))
    return RefuseGannField(this, m_Step, "\xB2\xBD\xB3\xA4\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 步长输入不合法!
  p.step = v;
  CString grid = GannFieldText(m_Grid);
  // "25 *" loses its star and becomes "25 "; ReadGannNumber trims the blank that remains.
  grid.TrimRight(" \t");
  grid.TrimRight('*');
  if (!ReadGannNumber(grid, FALSE, &v))
    return RefuseGannField(this, m_Grid, "\xB8\xF1\xCA\xFD\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 格数输入不合法!
  p.gridSize = INT32(v);
  p.direction = m_Algorithm.GetCurSel();
  if (!ReadGannNumber(GannFieldText(m_StartPrice), TRUE, &v))
    return RefuseGannField(this, m_StartPrice,
                           "\xC6\xF0\xCA\xBC\xBC\xDB\xB8\xF1\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 起始价格输入不合法!
  p.startPrice = v;
  p.arrangement = m_Arrangement.GetCurSel();
  p.showNumbers = m_ShowNumbers.GetCheck() == BST_CHECKED ? 1 : 0;
  *m_pParams = p;
  CQevBaseDialog::OnOK();
}

// ---- Gann hexagon ----

CDlgGannHexagon::CDlgGannHexagon(CWnd* pParent, GannHexagonParams* pParams)
    : CQevBaseDialog(IDD_GANN_HEXAGON, pParent), m_pParams(pParams) {}

void CDlgGannHexagon::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_GANN_HEX_PRICE, m_StartPrice);
  DDX_ControlEx(pDX, IDC_GANN_COEFFICIENT, m_Coefficient);
  DDX_ControlEx(pDX, IDC_GANN_DATE, m_Date);
}

BOOL CDlgGannHexagon::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  FillGannList(m_Coefficient, kGannSteps, 7);
  if (!m_pParams) return TRUE;
  const GannHexagonParams& p = *m_pParams;
  SYSTEMTIME st{};
  // The date is packed as year, month and day digits: 20240315 gives 2024, 3 and 15.
  st.wYear = WORD(p.startDate / 10000);
  st.wMonth = WORD(p.startDate / 100 % 100);
  st.wDay = WORD(p.startDate % 100);
  // A date of 0 yields month 0, and the control then keeps the date it already shows.
  if (st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1) m_Date.SetTime(&st);
  CString text;
  text.Format("%.3f", p.startPrice);
  m_StartPrice.SetWindowText(text);
  text.Format("%.3f", p.coefficient);
  m_Coefficient.SetWindowText(text);
  return TRUE;
}

void CDlgGannHexagon::OnOK() {
  if (!m_pParams) return;
  GannHexagonParams p = *m_pParams;
  double v = 0;
  if (!ReadGannNumber(GannFieldText(m_StartPrice), TRUE, &v))
    return RefuseGannField(this, m_StartPrice,
                           "\xC6\xF0\xCA\xBC\xBC\xDB\xB8\xF1\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 起始价格输入不合法!
  p.startPrice = v;
  if (!ReadGannNumber(GannFieldText(m_Coefficient), TRUE, &v))
    return RefuseGannField(this, m_Coefficient,
                           "\xB1\xE4\xBB\xBB\xCF\xB5\xCA\xFD\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 变换系数输入不合法!
  p.coefficient = v;
  SYSTEMTIME st{};
  // Without a valid date in the control, the copy keeps the record's old date.
  if (m_Date.GetTime(&st) == GDT_VALID) p.startDate = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
  *m_pParams = p;
  CQevBaseDialog::OnOK();
}
