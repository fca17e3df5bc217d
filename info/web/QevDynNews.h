// CQevDynNews: the news ticker, a one-line (or one-column) strip that scrolls a ring of items
// without end: text items of dynnews.ini, the securities of a block with live quote fields and
// the latest real-time announcements. It docks in a bar of the main window or floats as a
// top-most window; all ticker windows share the settings record (DynNewsSettings.h), one font,
// one image list and the cursors.
#pragma once

#include <map>
#include <vector>

#include "core/info/InfoListEntry.h"
#include "core/securities/StockKey.h"
#include "platform/platform.h"

class CQevButton;
class StockRecord;
struct CommNotify;

// Paints the 20-pixel caption band of a floating vertical ticker (device context, band, flag).
typedef void (*DynNewsCaptionPainter)(CDC* pDC, CRect& rect, int nFlag);

// Image indexes in the shared image list.
enum { DYNNEWS_IMAGE_STOCK = 0, DYNNEWS_IMAGE_TEXT = 2, DYNNEWS_IMAGE_ANNOUNCEMENT = 18 };
enum { DYNNEWS_KIND_ANNOUNCEMENT = 0x800 };
// MeasureOrDraw: measure instead of drawing.
enum { DYNNEWS_MEASURE = 4 };
// Timers of a ticker window.
enum { DYNNEWS_SCROLL_TIMER = 1, DYNNEWS_PAUSE_TIMER = 2 };
// The operations button.
enum { DYNNEWS_OPERATIONS_BUTTON = 4097 };

// One item of the strip.
struct DynNewsItem {
  CRect m_rect;                 // position in the strip
  int m_nImage = -1;            // in the shared image list; -1 none
  UINT m_nFormat = 0;           // extra DrawText bits
  CString m_strText;            // name of a security, title of an announcement
  CString m_strLink;            // action of text items and announcements
  void* m_pData = nullptr;      // StockRecord of a security, InfoItemRecord of an announcement
  int m_nKind = -1;             // DYNNEWS_KIND_ANNOUNCEMENT or -1
  std::map<UINT, CString> m_fields;  // formatted quote fields by column id

  StockRecord* GetStock() const { return m_nKind == -1 ? static_cast<StockRecord*>(m_pData) : nullptr; }
  // With DYNNEWS_MEASURE: sets the rectangle's size from the one the layout prepared; else
  // draws at the rectangle with the orientation bits (0x0001 vertical, 0x0002 horizontal).
  void MeasureOrDraw(CDC* pDC, UINT nFlags);
  // Opens the item: a security goes to the page, an announcement to the info browser, a link
  // to the page frame. The ticker is the one that shows the item.
  void Open(class CQevDynNews* pTicker);
};

class CQevDynNews : public CWnd {
  DECLARE_DYNAMIC(CQevDynNews)
 public:
  CQevDynNews();
  ~CQevDynNews() override;

  // ---- Items (DynNewsItems.cpp) ----
  void RebuildItems();
  void DeleteItems();
  // Frees the pending announcements and reads at most the n newest titled records of the
  // current-announcements file; the pending count.
  int LoadRecentAnnouncements(int n);
  // Writes the pending announcements to the file (with the flag), then frees them.
  void FlushAnnouncements(BOOL bWrite);
  // The item of the security of a quote record (145 bytes, zero-filled past the answer's
  // record) gets its field texts and is drawn again into the strip bitmap.
  // pStrip: a memory context holding the strip bitmap and the ticker's font, shared by the
  // records of one answer; null makes one for this record.
  void UpdateQuoteItem(const BYTE* pRecord, CDC* pStrip = nullptr);
  // Builds the push subscription of the block's securities (0x0A03); null for an empty block.
  BYTE* BuildSubscription(WORD wSequence, WORD* pLength) const;

  // ---- Strip (QevDynNews.cpp) ----
  // Lays the items out along the strip and draws them into the strip bitmap; the position
  // then stands just past the item kept (null: the start).
  void LayoutStrip(DynNewsItem* pKeep);
  // One scroll tick (the scroll timer).
  void ScrollTick();
  void SyncScrollTimer();
  // The item drawn under a client point; -1 none.
  int HitTest(int x, int y) const;
  // The left-button press loop: drag, click, Esc. Returns when the button is released.
  void TrackPress(CPoint point);
  // Scrolling is switched on and off by these; the timer itself runs only while there are
  // items to move, so an empty strip costs no wake-ups.
  void StartScrollTimer();
  void StopScrollTimer();
  BOOL IsScrolling() const { return m_bScrollOn; }
  BOOL IsScrollTimerRunning() const { return m_nScrollTimer != 0; }
  int GetLineHeight();
  CRect GetGripRect() const;
  DynNewsItem* ItemAtCenter() const;

  // ---- Menu and placement (DynNewsMenu.cpp) ----
  // The first popup of the ticker's menu with its check marks, the quote-field popup (the ids
  // it offers, in command order, go to `fields`) and the current announcements.
  BOOL BuildContextMenu(CMenu& menu, std::vector<UINT>& fields);
  void ShowContextMenu();
  // The context menu's commands (also the sheet, 20, and the announcements, 1080 + i).
  void RunCommand(UINT nCommand);
  void SetFloating(BOOL bFloating);
  // The settings sheet; the strip is laid out again afterwards.
  void RunSettingsSheet();
  // Saves the settings the sheet changed and lays the strip out again.
  void AfterSettingsSheet(int nResult);

  // ---- State ----
  CRect m_rcArea;                 // the strip area, client coordinates
  CRect m_rcHover;                // the hovered item
  HICON m_hIcon = nullptr;
  UINT_PTR m_nScrollTimer = 0;
  BOOL m_bScrollOn = FALSE;  // scrolling is on (a nonzero interval was set)
  std::vector<DynNewsItem*> m_items;
  std::vector<InfoItemRecord*> m_pending;
  int m_nPosition = 0;
  int m_nLength = 1;
  SHORT m_nRowOffset = 0;
  CBitmap* m_pStrip = nullptr;
  CPtrArray m_blockStocks;        // the block's StockRecords (owned by the security list)
  CString m_strBlockName;
  CQevButton* m_pButton = nullptr;
  UINT m_nRequesterId = 0;
  std::vector<UINT> m_offeredFields;  // the quote-field popup's ids by command

  // Sends "Compile Data" or "Compile Drag Data" to the main window; 0 without one.
  static LRESULT SendToMain(UINT nMessage, WPARAM wParam, LPARAM lParam);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnOperations();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void PaintStrip(CDC* pDC);
  void OnQuoteAnswer(const BYTE* pAnswer, int nLength);
  void OnFileAnswer(const BYTE* pAnswer, int nLength);
  void OnAnnouncementAnswer(const CommNotify* pNotify);
};

// ---- Process-wide ----
// Creates a ticker: docked as a child of the dock parent, or floating (flag 0x4000) as a
// top-most popup owned by a hidden window. The main window is kept whenever one is given;
// the dock parent and the caption painter from the first call that gives them.
CQevDynNews* CreateDynNews(CWnd* pDockParent, CWnd* pMainWnd, DynNewsCaptionPainter pPainter);
// Saves the settings; deletes the ticker, or every ticker when none is given.
void DestroyAllDynNews(CQevDynNews* pTicker);
void RestartDynNewsTimers(BOOL bOn);
// Height of "A" in the ticker font, plus 8.
int GetDynNewsLineHeight(CWnd* pWnd);
const std::vector<CQevDynNews*>& GetDynNewsWindows();
CWnd* GetDynNewsMainWindow();
// Restores a minimised or hidden main window and brings it to the front.
void ActivateDynNewsMainWindow();
CWnd* GetDynNewsDockParent();
// The hidden window that owns floating tickers (made on first need).
CWnd* GetDynNewsOwner();
// The ticker font (null when it could not be made) and its replacement by the settings sheet.
CFont* GetDynNewsFont();
BOOL SetDynNewsFont(const LOGFONT& font);
CImageList* GetDynNewsImages();

// The process-wide flags of the strips.
struct DynNewsFlags {
  BOOL bMoving = TRUE;
  BOOL bPaused = FALSE;
  BOOL bArmed = FALSE;
};
DynNewsFlags& GetDynNewsFlags();

// The current-announcements file ("实时解盘\当前实时公告.fav" in the favourites folder).
CString GetCurrentAnnouncementsPath();
// Shows the current announcements in the info browser, the given one current.
void ShowCurrentAnnouncements(const InfoItemRecord* pRecord);
// A '#' link ("#argument#number" or "#number") selects an in-process handler by its number:
// 1 shows the security whose code is the argument on the page, 2 opens the page the argument
// names. FALSE when the number selects no handler or the handler had nothing to open.
BOOL RunDynNewsHashLink(const CString& strLink);
// The ZindleStar.ini pause time in seconds (read at every tick).
int GetDynNewsPauseSeconds();
// The quote fields of one record by column id (tests and the benchmark read them).
void FormatDynNewsQuote(const BYTE* pRecord, const StockRecord* pStock, int nUnit, int nDecimals,
                        std::map<UINT, CString>& fields);
// Destroys every ticker and drops what they share (font, images, hidden owner, flags): the
// program closes its tickers for good. A ticker made later starts them afresh.
void CloseAllDynNews();
