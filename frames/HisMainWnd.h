// The past-date chart window: a second top-level MDI frame, made on first use and kept for
// the rest of the process, whose one page frame shows the intraday chart of a past trading
// day (left) beside the right-hand panel (right, 200 pixels). A chart asks for it with a
// PastDateRequest through its page frame's provider command 40003; the window's commands
// and keys step to the previous or next day or pick a date.
#pragma once

#include "frames/KPChildFrame.h"
#include "platform/platform.h"

class CKPSplitterWnd;
class CViewQuote;
class CViewRight;
class StockRecord;

// The provider command that shows a past day.
constexpr UINT PROVIDER_CMD_PAST_DATE = 40003;
// The window's commands.
enum : UINT { ID_HIS_PREV_DAY = 10085, ID_HIS_NEXT_DAY = 10086, ID_HIS_PICK_DATE = 33409 };
// The window's frame resource (menu and title) and its icon.
constexpr UINT IDR_HIS_MAIN_WND = 10084;
constexpr UINT IDI_HIS_MAIN_WND = 10111;

// What a chart hands over (zero-initialised by the chart).
struct PastDateRequest {
  INT32 command = 0;            // 40003
  INT32 date = 0;               // YYYYMMDD
  INT32 changed = 0;            // cleared when the window changes the date
  INT32* pPosition = nullptr;   // the requesting chart's cursor position, or none
  StockRecord* pStock = nullptr;
  INT32 reserved[4] = {};       // copied, not read
};

class CHisFrameWnd : public CKPChildFrame {
  DECLARE_DYNCREATE(CHisFrameWnd)
 public:
  CHisFrameWnd();
  ~CHisFrameWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CSplitterWnd* LayoutSearchPanes() override { RecalcPanes(); return reinterpret_cast<CSplitterWnd*>(m_pSplitter); }
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void RefreshPageData() override;
  LRESULT OnProviderCommand(WPARAM wParam, LPARAM lParam) override;
  void Serialize(CArchive&) override {}

  // Shows the request's day (command 40003): the split panes on first use, the pages, the
  // title and the data request. Nothing for a null request.
  int ShowPastDate(UINT nCommand, const PastDateRequest* pRequest);
  // The splitter over the client area, the right column 200 pixels wide.
  void RecalcPanes();

  CViewQuote* GetLeftView() const { return m_pLeftView; }
  CViewRight* GetRightView() const { return m_pRightView; }
  PastDateRequest* GetRequest() const { return m_pRequest; }
  int GetPosition() const { return m_nPosition; }
  const CString& GetTitle() const { return m_strTitle; }

 protected:
  void SetLeftPage(const PageParams& params);
  void SetRightPage(const PageParams& params);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHisKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

  CKPSplitterWnd* m_pSplitter = nullptr;  // owned
  CViewQuote* m_pLeftView = nullptr;
  CViewRight* m_pRightView = nullptr;
  int m_nPosition = 0;
  PastDateRequest* m_pRequest = nullptr;  // owned copy
  CString m_strTitle;
};

class CHisMainWnd : public CMDIFrameWnd {
 public:
  CHisMainWnd();
  ~CHisMainWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void PostNcDestroy() override;

  // Steps the shown day (-1, 1) or asks for one (0); nothing without a request.
  void ChangeDate(int nStep);
  CHisFrameWnd* GetPageFrame() const { return m_pFrame; }

  CHisMainWnd** m_ppSingleton = nullptr;

 protected:
  // Previous (-1) or next (1) day: in the requesting chart when it gave its position.
  void StepDay(int nStep);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPrevDay() { StepDay(-1); }
  afx_msg void OnNextDay() { StepDay(1); }
  afx_msg void OnPickDate();
  DECLARE_MESSAGE_MAP()

  CHisFrameWnd* m_pFrame = nullptr;
};

// The page frame of the past-date window; with bCreate the window is made when there is
// none (600 x 500 centred, or its saved placement).
CHisFrameWnd* GetHisMainWnd(BOOL bCreate);
// The past-date window itself, or null.
CHisMainWnd* GetHisMainWindow();
// Destroys the window (when the data side is released).
void DestroyHistoryMainWnd();
// The date moved by whole days, as YYYYMMDD.
int StepPackedDate(int nDate, int nDays);
