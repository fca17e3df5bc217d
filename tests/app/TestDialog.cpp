/*
 * Moves values between a dialog's controls and its public members, and keeps a scroll bar and its
 * displayed number in step. OnInitDialog attaches the controls, fills the lists, then runs the
 * exchange again. DoDataExchange serves both directions; Apply uses it to store and check the
 * input before Summary formats the members. Scrolling changes only the control, and m_nScroll
 * follows at the next storing exchange.
 */
#include "tests/app/TestDialog.h"

#include "tests/app/res/TestDialogRes.h"

namespace {

// The order counts: m_nPeriod holds an index, so its default 2 selects the third entry.
const char* const kPeriods[] = {"1\xB7\xD6\xD6\xD3", "5\xB7\xD6\xD6\xD3", "\xC8\xD5\xCF\xDF", "\xD6\xDC\xCF\xDF", "\xD4\xC2\xCF\xDF"};  // 1分钟 5分钟 日线 周线 月线
const char* const kCodes[] = {"000001", "399001", "600000", "600519"};
const char* const kFilters[] = {"\xC8\xAB\xB2\xBF", "\xD5\xC7\xB7\xF9", "\xB5\xF8\xB7\xF9"};  // 全部 涨幅 跌幅
// The literal is split before 300 because a hex escape takes in all hex digits after it, so
// \xEE300 would be one oversized character.
const char* const kIndexes[] = {"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", "\xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8", ("\xBB\xA6\xC9\xEE" "300"), "\xB4\xB4\xD2\xB5\xB0\xE5\xD6\xB8", "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD"};  // 上证指数 深证成指 沪深300 创业板指 恒生指数

constexpr int kScrollMax = 100;
constexpr int kScrollPage = 10;

}  // namespace

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CTestDialog::CTestDialog(CWnd* pParent) : CDialog(IDD_TESTDIALOG, pParent) {}

void CTestDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PERIOD, m_ctlPeriod);
  DDX_Control(pDX, IDC_CODE, m_ctlCode);
  DDX_Control(pDX, IDC_FILTER, m_ctlFilter);
  DDX_Control(pDX, IDC_LIST, m_ctlList);
  DDX_Control(pDX, IDC_SCROLL, m_ctlScroll);

  // A check directly follows its transfer, as a failure puts the focus on the control exchanged
  // last. Failing also leaves by exception: with a count of 0, name and password are already
  // stored, while the ratio keeps its old value.
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, 16);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, 12);
  DDX_Text(pDX, IDC_COUNT, m_nCount);
  DDV_MinMaxInt(pDX, m_nCount, 1, 9999);
  DDX_Text(pDX, IDC_RATIO, m_dRatio);
  DDV_MinMaxDouble(pDX, m_dRatio, 0.0, 100.0);
  DDX_Check(pDX, IDC_AUTOREFRESH, m_nAutoRefresh);
  DDX_Check(pDX, IDC_GRID, m_nGrid);
  DDX_Radio(pDX, IDC_MARKET_SH, m_nMarket);
  DDX_CBIndex(pDX, IDC_PERIOD, m_nPeriod);
  DDX_CBString(pDX, IDC_CODE, m_strCode);
  DDV_MaxChars(pDX, m_strCode, 6);
  DDX_CBString(pDX, IDC_FILTER, m_strFilter);
  DDX_LBIndex(pDX, IDC_LIST, m_nListIndex);
  DDX_Text(pDX, IDC_NOTE, m_strNote);
  if (pDX->m_bSaveAndValidate) {
    m_nScroll = m_ctlScroll.GetScrollPos();
  } else {
    m_ctlScroll.SetScrollPos(m_nScroll);
    ShowScrollValue();
  }
}

BOOL CTestDialog::OnInitDialog() {
  CDialog::OnInitDialog();  // attaches the controls; the lists are still empty
  for (const char* s : kPeriods) m_ctlPeriod.AddString(s);
  for (const char* s : kCodes) m_ctlCode.AddString(s);
  for (const char* s : kFilters) m_ctlFilter.AddString(s);
  for (const char* s : kIndexes) m_ctlList.AddString(s);
  // A scroll bar control starts with an empty range, so position 30 holds only if this precedes
  // the exchange below.
  m_ctlScroll.SetScrollRange(0, kScrollMax, FALSE);
  UpdateData(FALSE);  // again, now that the lists have items to select
  return TRUE;  // the focus goes to the first tab stop
}

void CTestDialog::OnApply() {
  if (!UpdateData(TRUE)) return;  // the failed check has told the user
  ++m_nApplied;
  SetDlgItemText(IDC_SUMMARY, Summary());
}

void CTestDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (!pScrollBar || pScrollBar->m_hWnd != m_ctlScroll.m_hWnd) {
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  // The bar does not move by itself; this handler must work out and set the position.
  int pos = m_ctlScroll.GetScrollPos();
  switch (nSBCode) {
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = kScrollMax; break;
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= kScrollPage; break;
    case SB_PAGERIGHT: pos += kScrollPage; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<int>(nPos); break;
    default: return;
  }
  // A page step right from 95 gives 105, held at 100.
  pos = pos < 0 ? 0 : pos > kScrollMax ? kScrollMax : pos;
  m_ctlScroll.SetScrollPos(pos);
  ShowScrollValue();
}

void CTestDialog::ShowScrollValue() {
  CString text;
  text.Format("%d", m_ctlScroll.GetScrollPos());
  SetDlgItemText(IDC_SCROLLVALUE, text);
}

// Reads the members, so edits not yet exchanged do not appear.
CString CTestDialog::Summary() const {
  CString s;
  s.Format("\xC3\xFB\xB3\xC6 %s \xCA\xFD\xC1\xBF %d \xB1\xC8\xC0\xFD %g\n\xCB\xA2\xD0\xC2 %d \xCD\xF8\xB8\xF1 %d \xCA\xD0\xB3\xA1 %d\n\xD6\xDC\xC6\xDA %d \xB4\xFA\xC2\xEB %s \xC6\xB7\xD6\xD6 %d \xBB\xAC\xBF\xE9 %d",  // 名称 %s 数量 %d 比例 %g\n刷新 %d 网格 %d 市场 %d\n周期 %d 代码 %s 品种 %d 滑块 %d
           m_strName.GetString(), m_nCount, m_dRatio, m_nAutoRefresh, m_nGrid, m_nMarket, m_nPeriod,
           m_strCode.GetString(), m_nListIndex, m_nScroll);
  return s;
}
