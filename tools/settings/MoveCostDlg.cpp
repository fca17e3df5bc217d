/*
 * Edits two lists of day counts and the algorithm choice in the settings block obtained from
 * GetCostDistSettings. Each list is a fixed array with a separate count, its used entries
 * ascending at the front and the rest -1. A handler changes the block first, then refills the
 * visible list if a day count changed, redraws the chart and saves. List items carry their array
 * index, which is how a deletion finds its entry and why the list is rebuilt after each change to
 * an array.
 */
#include "tools/settings/MoveCostDlg.h"

#include <algorithm>

#include "charts/techchart/CostDistribution.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ViewObject.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/settings/res/SettingsIds.h"

namespace {
#define TEXT_COST_FLAME "\xBB\xF0\xD1\xE6\xC9\xBD"     // 火焰山
#define TEXT_COST_ACTIVITY "\xBB\xEE\xD4\xBE\xB6\xC8"  // 活跃度
#define TEXT_COST_BEFORE "\xC7\xB0"                     // 前
#define TEXT_COST_WITHIN "\xC4\xDA"                     // 内
#define TEXT_COST_ENTRY "%i\xCC\xEC%s\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC"  // %i天%s成本分布
#define TEXT_COST_ADD_TITLE "\xCC\xED\xBC\xD3\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC"  // 添加成本分布
#define TEXT_COST_ADD_PROMPT \
  "\xCA\xE4\xC8\xEB\xCA\xFD\xD6\xB5N\xA3\xAC\xB1\xED\xCA\xBEN\xCC\xEC\xC7\xB0\xA3\xA8\xBA\xF3\xA3\xA9\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\xA3\xBA"  // 输入数值N，表示N天前（后）成本分布：
// The literal is split before the 10 because a hex escape takes in all hex digits that follow it;
// unsplit, the digits would become part of the last byte's escape.
#define TEXT_COST_FULL \
  "\xCF\xD6\xD4\xDA\xD7\xEE\xB6\xE0\xD6\xBB\xC4\xDC\xC9\xE8\xD6\xC3""10\xD7\xE9\xCA\xFD\xBE\xDD"  // 现在最多只能设置10组数据

constexpr DWORD kOptionFlameShown = 0x1000000;
constexpr DWORD kOptionCostShown = 0x800000;
constexpr int kFlameImage = 58;
constexpr int kActivityImage = 59;
constexpr BYTE kDayEntryKind = 64;
constexpr int kDigitsOnly = 0x2000;

DWORD ChartOptions() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->m_dwOptionFlags[0] : 0;
}

// Free entries (-1) first after sorting; the used ones then move to the front.
void SortAndCompact(INT32* pDays, int nCount) {
  // Expects exactly the free entries to be -1, which is why the callers refill the tail first.
  // With 20, 5, 10 and seven times -1, sorting gives seven times -1, then 5, 10, 20; rotating by
  // 10 - 3 = 7 brings 5, 10, 20 to the front.
  std::sort(pDays, pDays + CMoveCostDlg::kMaxDayCounts);
  std::rotate(pDays, pDays + (CMoveCostDlg::kMaxDayCounts - nCount), pDays + CMoveCostDlg::kMaxDayCounts);
  std::fill(pDays + nCount, pDays + CMoveCostDlg::kMaxDayCounts, -1);
}
}  // namespace

BEGIN_MESSAGE_MAP(CMoveCostDlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_COST_UNIFORM, OnUniform)
  ON_BN_CLICKED(IDC_COST_TRIANGLE, OnTriangle)
  ON_BN_CLICKED(IDC_COST_ADD, OnAdd)
  ON_BN_CLICKED(IDC_COST_DELETE, OnDelete)
  ON_NOTIFY(TCN_SELCHANGE, IDC_COST_TABS, OnTabChange)
END_MESSAGE_MAP()

CMoveCostDlg::CMoveCostDlg(CWnd* pParent) : CQevBaseDialog(IDD_MOVE_COST, pParent), m_pSettings(GetCostDistSettings()) {}

void CMoveCostDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COST_DAY_LIST, m_DayList);
  DDX_Control(pDX, IDC_COST_TABS, m_Tabs);
  DDX_Control(pDX, IDC_COST_FINE, m_FineCheck);
}

int CMoveCostDlg::AddDayCount(INT32* pDays, INT32* pCount, int nDays) {
  if (nDays <= 0) return 0;
  // The count comes from a stored block, so it is brought into 0 to 10 before it serves as an
  // index.
  const int nCount = std::clamp(int(*pCount), 0, int(kMaxDayCounts));
  // Fullness is tested before duplicates, so a count that a full array already holds gives -1 and
  // not 0.
  if (nCount >= kMaxDayCounts) return -1;
  if (std::find(pDays, pDays + kMaxDayCounts, nDays) != pDays + kMaxDayCounts) return 0;
  // Free slots hold -1 whatever a stored block had there, so that sorting keeps the used ones.
  std::fill(pDays + nCount, pDays + kMaxDayCounts, -1);
  pDays[nCount] = nDays;
  *pCount = nCount + 1;
  SortAndCompact(pDays, nCount + 1);
  return 1;
}

void CMoveCostDlg::RemoveDayCount(INT32* pDays, INT32* pCount, int nIndex) {
  if (nIndex < 0 || nIndex >= kMaxDayCounts) return;
  const int nCount = std::clamp(int(*pCount), 0, int(kMaxDayCounts));
  // An index beyond the used entries leaves both the array and the count as they were.
  if (nIndex >= nCount || pDays[nIndex] < 0) return;
  std::fill(pDays + nCount, pDays + kMaxDayCounts, -1);
  // The removed entry becomes a free one and the sort closes the gap: taking index 1 from 5, 10,
  // 20 leaves 5, -1, 20 and then 5, 20.
  pDays[nIndex] = -1;
  *pCount = nCount - 1;
  SortAndCompact(pDays, nCount - 1);
}

BOOL CMoveCostDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The positions matter: the other methods take tab 0 for the flame array and tab 1 for the
  // activity array.
  m_Tabs.InsertItem(TCIF_TEXT | TCIF_IMAGE, 0, TEXT_COST_FLAME, kFlameImage, 0);
  m_Tabs.InsertItem(TCIF_TEXT | TCIF_IMAGE, 1, TEXT_COST_ACTIVITY, kActivityImage, 0);
  RefreshChart();
  // Either option bit opens the first tab; the second opens only when both are clear.
  const int nTab = (ChartOptions() & (kOptionFlameShown | kOptionCostShown)) ? 0 : 1;
  m_Tabs.SetCurSel(nTab);
  FillForTab(nTab);
  // Method 1 is the triangle. Any other value, or no settings block, checks the uniform button.
  CheckRadioButton(IDC_COST_UNIFORM, IDC_COST_TRIANGLE,
                   m_pSettings && m_pSettings->method == 1 ? IDC_COST_TRIANGLE : IDC_COST_UNIFORM);
  return TRUE;
}

void CMoveCostDlg::FillForTab(int nTab) {
  if (!m_pSettings) return;
  // The tab caption doubles as the key for the base colour, so changing the text also changes the
  // lookup. An unknown name falls back to black.
  const ColorItem* pBase = FindPainterColour(nTab == 0 ? TEXT_COST_FLAME : TEXT_COST_ACTIVITY);
  const COLORREF base = pBase ? pBase->colour : 0;
  if (nTab == 0) FillDayList(base, m_pSettings->flameDays, m_pSettings->flameCount, TEXT_COST_BEFORE);
  else FillDayList(base, m_pSettings->activityDays, m_pSettings->activityCount, TEXT_COST_WITHIN);
}

void CMoveCostDlg::FillDayList(COLORREF base, const INT32* pDays, int nCount, LPCSTR pszWord) {
  m_DayList.DeleteAllItems();
  // With the flame option set the band numbers start at 1, on both tabs: array entry 2 then takes
  // band 3 instead of band 2.
  const int nShift = (ChartOptions() & kOptionFlameShown) ? 1 : 0;
  for (int i = 0; i < std::min(nCount, int(kMaxDayCounts)); ++i) {
    if (pDays[i] < 0) continue;
    CostBandColour band{BYTE(i + nShift), 0};
    ComputeCostBandColour(&band, base, ChartOptions());
    IconListItem item;
    item.kind = kDayEntryKind;
    // This is the array index, which can differ from the list position when a negative entry was
    // skipped; OnDelete reads it back.
    item.id = i;
    item.value = band.colour;
    // A count of 5 with the flame tab's word gives "5天前成本分布".
    item.text.Format(TEXT_COST_ENTRY, int(pDays[i]), pszWord);
    m_DayList.SetItemRecord(-1, item);
  }
}

// Does nothing unless the active frame's current page is a technical analysis page; each link on
// the way there may be null.
void CMoveCostDlg::RefreshChart() {
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  CViewObject* pPage = pView ? pView->GetPageObject() : nullptr;
  if (auto* pTech = pPage ? dynamic_cast<CCutTechAnalysis*>(pPage->GetTechAnalysisPage()) : nullptr)
    pTech->UpdateCostDistribution(nullptr, -1);
}

void CMoveCostDlg::OnUniform() {
  m_nAlgorithmChoice = 2;
  if (m_pSettings) m_pSettings->method = 2;
  RefreshChart();
  // Kept at once: a changed algorithm must not wait for the next list change to be stored.
  SaveCostDistSettings();
}

void CMoveCostDlg::OnTriangle() {
  m_nAlgorithmChoice = 1;
  if (m_pSettings) m_pSettings->method = 1;
  RefreshChart();
  SaveCostDistSettings();
}

void CMoveCostDlg::OnAdd() {
  if (!m_pSettings) return;
  const CString strAnswer = PromptForText(TEXT_COST_ADD_TITLE, TEXT_COST_ADD_PROMPT, "", nullptr, kDigitsOnly);
  // Empty, zero and non-numeric answers end the command without a message.
  const int nDays = atoi(strAnswer);
  if (strAnswer.IsEmpty() || nDays <= 0) return;
  const int nTab = m_Tabs.GetCurSel() == 1 ? 1 : 0;
  INT32* pDays = nTab == 0 ? m_pSettings->flameDays : m_pSettings->activityDays;
  INT32* pCount = nTab == 0 ? &m_pSettings->flameCount : &m_pSettings->activityCount;
  // A full array is reported to the user, while a duplicate ends silently with nothing redrawn or
  // saved.
  const int nResult = AddDayCount(pDays, pCount, nDays);
  if (nResult < 0) {
    CommonMessageBox(this, TEXT_COST_FULL, "", MB_OK);
    return;
  }
  if (nResult == 0) return;
  FillForTab(nTab);
  RefreshChart();
  SaveCostDistSettings();
}

void CMoveCostDlg::OnDelete() {
  const int nSel = m_DayList.GetCurSel();
  const IconListItem* pRecord = m_DayList.GetItemRecord(nSel);
  if (nSel < 0 || !pRecord || !m_pSettings) return;
  // The id is copied out before DeleteItem, since the record belongs to the list and must not be
  // used once its item is gone.
  const int nIndex = pRecord->id;
  m_DayList.DeleteItem(nSel);
  const int nTab = m_Tabs.GetCurSel();
  if ((nTab == 0 || nTab == 1) && nIndex >= 0 && nIndex < kMaxDayCounts) {
    if (nTab == 0) RemoveDayCount(m_pSettings->flameDays, &m_pSettings->flameCount, nIndex);
    else RemoveDayCount(m_pSettings->activityDays, &m_pSettings->activityCount, nIndex);
    // Refilling renews the ids: once entry 1 is removed, the former entry 2 sits at index 1.
    FillForTab(nTab);
  }
  // The selection moves to the item above the deleted one, or stays at the top when the first was
  // deleted.
  m_DayList.SetCurSel(std::max(nSel - 1, 0));
  RefreshChart();
  SaveCostDistSettings();
}

void CMoveCostDlg::OnTabChange(NMHDR*, LRESULT* pResult) {
  FillForTab(m_Tabs.GetCurSel() == 1 ? 1 : 0);
  if (pResult) *pResult = 0;
}
