/*
 * Replays K-line charts bar by bar under the control of a toolbar, a timer and a date entry.
 * OnInitDialog collects the figures, unless SetFigures gave them, and puts each into replay mode.
 * All movement then goes through Step, which moves every figure by the same number of bars and
 * refreshes the display from the first one. OnCancel or the destructor ends the replay, so the
 * figures, which are not owned, must outlive the dialog.
 */
#include "tools/analysis/ReplayDlg.h"

#include <algorithm>

#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "tools/res/AnalysisIds.h"

namespace {

constexpr UINT_PTR kReplayTimer = 1;
constexpr int kPlayButton = 0;
constexpr int kPlayImage = 0, kPauseImage = 7;

}  // namespace

// Play and pause lead to the same handler, because TogglePlay gives the one button either command
// id.
BEGIN_MESSAGE_MAP(CReplayDlg, CQevBaseDialog)
  ON_COMMAND(ID_REPLAY_BACK, OnBack)
  ON_COMMAND(ID_REPLAY_FORWARD, OnForward)
  ON_COMMAND(ID_REPLAY_FAST_BACK, OnFastBack)
  ON_COMMAND(ID_REPLAY_FAST_FORWARD, OnFastForward)
  ON_COMMAND(ID_REPLAY_START, OnToStart)
  ON_COMMAND(ID_REPLAY_END, OnToEnd)
  ON_COMMAND(ID_REPLAY_PLAY, OnPlay)
  ON_COMMAND(ID_REPLAY_PAUSE, OnPlay)
  ON_BN_CLICKED(IDC_REPLAY_GO, OnGo)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CReplayDlg::CReplayDlg(CViewObject* pPage, CWnd* pParent) : CQevBaseDialog(IDD_REPLAY, pParent), m_pPage(pPage) {}

// OnCancel empties the list, so after a normal close no figure is ended twice.
CReplayDlg::~CReplayDlg() {
  // A dialog that never reached its end still hands the charts their bars back.
  for (CDrawTechKLine* pFigure : m_Figures) pFigure->EndReplay();
}

// Starts from an empty list, which is also the result for a null page; K-line pages without a main
// figure are left out.
void CReplayDlg::CollectReplayFigures(CViewObject* pPage, std::vector<CDrawTechKLine*>* pFigures) {
  pFigures->clear();
  CPtrList* pObjects = pPage ? pPage->GetObjectList() : nullptr;
  if (!pObjects) return;
  for (POSITION pos = pObjects->GetHeadPosition(); pos;) {
    auto* pObject = static_cast<CKPBase*>(pObjects->GetNext(pos));
    if (auto* pTech = dynamic_cast<CCutTechAnalysis*>(pObject))
      if (CDrawTechKLine* pMain = pTech->GetMainFigure()) pFigures->push_back(pMain);
  }
}

BOOL CReplayDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!m_ToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
      !m_ToolBar.LoadToolBar(IDR_REPLAY_TOOLBAR))
    return FALSE;
  CToolBarCtrl& bar = m_ToolBar.GetToolBarCtrl();
  bar.DeleteButton(7);  // "暂停": the play button turns into it
  TBBUTTON separator{};
  separator.fsStyle = TBSTYLE_SEP;
  // The separators go in from the higher index to the lower: one inserted at 1 first would shift
  // the buttons and put the other a place too early. The play button stays at index 0, where
  // kPlayButton expects it.
  bar.InsertButton(5, &separator);
  bar.InsertButton(1, &separator);
  m_ToolBar.SetButtonStyle(kPlayButton, TBBS_CHECKBOX);
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);

  m_Slider.SubclassDlgItem(IDC_REPLAY_SLIDER, this);
  m_DatePicker.SubclassDlgItem(IDC_REPLAY_DATE, this);
  m_TimePicker.SubclassDlgItem(IDC_REPLAY_TIME, this);
  m_GoButton.SubclassDlgItem(IDC_REPLAY_GO, this);
  SetDlgItemInt(IDC_REPLAY_SPEED, UINT(m_nSpeed));
  m_bPlaying = FALSE;
  if (m_GoBitmap.LoadBitmap(IDB_REPLAY_GO)) m_GoButton.SetBitmap(HBITMAP(m_GoBitmap.GetSafeHandle()));
  const int nKind = m_pPage ? m_pPage->GetPageKind(nullptr) : 0;
  m_DatePicker.EnableWindow(nKind == 4 || nKind == 5);
  if (!m_bFiguresGiven) CollectReplayFigures(m_pPage, &m_Figures);
  // Replay has to begin before ShowPosition asks the first figure for its position and count.
  for (CDrawTechKLine* pFigure : m_Figures) pFigure->BeginReplay();
  ShowPosition();
  return TRUE;
}

void CReplayDlg::ShowPosition() {
  const int p = m_Figures.empty() ? 0 : m_Figures[0]->GetReplayPosition();
  const int n = m_Figures.empty() ? 0 : m_Figures[0]->GetReplayCount();
  CString text;
  text.Format("%d/%d", p, n);
  SetDlgItemText(IDC_REPLAY_POSITION, text);
  if (m_Slider.GetSafeHwnd()) {
    m_Slider.SetRange(0, n, FALSE);
    m_Slider.SetPos(p);
  }
}

void CReplayDlg::Step(int nBars) {
  for (CDrawTechKLine* pFigure : m_Figures) pFigure->StepReplay(nBars);
  ShowPosition();
}

// Steps by the whole count from wherever the replay stands, so stopping at the first bar is left
// to StepReplay; OnToEnd does the same forwards.
void CReplayDlg::OnToStart() { Step(m_Figures.empty() ? 0 : -m_Figures[0]->GetReplayCount()); }

void CReplayDlg::OnToEnd() { Step(m_Figures.empty() ? 0 : m_Figures[0]->GetReplayCount()); }

// The speed is read only when play starts, and its field is disabled until the pause, so the
// number shown stays the one in use.
void CReplayDlg::TogglePlay() {
  m_bPlaying = !m_bPlaying;
  if (m_bPlaying) {
    BOOL bRead = FALSE;
    const UINT nSpeed = GetDlgItemInt(IDC_REPLAY_SPEED, &bRead, FALSE);
    // A speed below one bar a minute would make no interval: one bar a minute is the slowest.
    m_nSpeed = bRead && nSpeed >= 1 ? int(std::min<UINT>(nSpeed, 60000)) : 1;
    m_ToolBar.SetButtonInfo(kPlayButton, ID_REPLAY_PAUSE, TBBS_CHECKBOX | TBBS_CHECKED, kPauseImage);
    if (CWnd* pSpeed = GetDlgItem(IDC_REPLAY_SPEED)) pSpeed->EnableWindow(FALSE);
    // Milliseconds per bar: 120 bars a minute give 500. The upper limit of 60000 bars keeps the
    // division from reaching 0.
    m_nInterval = UINT(60000 / m_nSpeed);
    SetTimer(kReplayTimer, m_nInterval, nullptr);
  } else {
    m_ToolBar.SetButtonInfo(kPlayButton, ID_REPLAY_PLAY, TBBS_CHECKBOX, kPlayImage);
    if (CWnd* pSpeed = GetDlgItem(IDC_REPLAY_SPEED)) pSpeed->EnableWindow(TRUE);
    KillTimer(kReplayTimer);
  }
}

void CReplayDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kReplayTimer) Step(1);
}

void CReplayDlg::OnGo() {
  SYSTEMTIME date{}, time{};
  m_DatePicker.GetTime(&date);
  m_TimePicker.GetTime(&time);
  date.wHour = time.wHour;
  date.wMinute = time.wMinute;
  date.wSecond = time.wSecond;
  date.wMilliseconds = time.wMilliseconds;
  // The first figure that finds the moment decides; a negative index passes the question on to the
  // next. The jump is made as a relative step: index 100 from position 40 becomes Step(60).
  for (CDrawTechKLine* pFigure : m_Figures) {
    const int i = pFigure->FindReplayIndex(date);
    if (i < 0) continue;
    Step(i - m_Figures[0]->GetReplayPosition());
    return;
  }
}

// The timer stops before the figures leave replay mode, and the list is cleared so that the
// destructor finds nothing left to end.
void CReplayDlg::OnCancel() {
  if (m_bPlaying) KillTimer(kReplayTimer);
  m_bPlaying = FALSE;
  for (CDrawTechKLine* pFigure : m_Figures) pFigure->EndReplay();
  m_Figures.clear();
  CQevBaseDialog::OnCancel();
}
