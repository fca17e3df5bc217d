/*
 * Shows plain text in a rich-edit control and passes most other input on to the parent info view,
 * the active page frame or a hosting dialog. Server answers and notes end in SetInfoText, unless a
 * parent CViewInfo takes them; without such a parent the pane works alone, under its own rules of
 * acceptance. Colours are looked up each time they are applied, so a changed setting shows after
 * ApplyTextColour or ApplyBackColour runs again. m_nScrollStep and one window timer carry the
 * automatic scrolling, which the scroll commands start and ScrollTick stops at the ends of the
 * text.
 */
#include "views/info/InfoTextCtrl.h"

#include "info/service/MemoInfoDataBrowseDlg.h"

#include <algorithm>
#include <cstdlib>

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "frames/KPChildFrame.h"
#include "info/service/InfoRecords.h"
#include "views/info/ViewInfo.h"
#include "platform/controls/edits/RichEditDefs.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {
constexpr int kF10PageTemplate = 28491;
// StartAutoScroll reads this option item's value as whole seconds between two page steps.
constexpr UINT kPageTurnItem = 26165;
const char kSystemSection[] = "system";
const char kF10TextKey[] = "F10\xC7\xB0\xBE\xB0\xD1\xD5\xC9\xAB";  // F10前景颜色
const char kF10BackKey[] = "F10\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB";  // F10背景颜色

// "r,g,b" of the profile, or the fallback when the key holds no three numbers.
COLORREF ProfileColour(LPCSTR pszKey, COLORREF crDefault) {
  const CString strValue = AfxGetApp()->GetProfileString(kSystemSection, pszKey, "");
  int r = 0, g = 0, b = 0;
  if (std::sscanf(strValue, "%d,%d,%d", &r, &g, &b) != 3) return crDefault;
  // RGB keeps just the low byte of each part, so without the clamp 300 would turn into 44.
  // "255,300,-5" gives RGB(255, 255, 0).
  return RGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// A window without a CKPChildFrame above it, such as a pane in a dialog, counts as not on the
// page.
BOOL OnF10Page(CWnd* pWnd) {
  CKPChildFrame* pFrame = pWnd ? dynamic_cast<CKPChildFrame*>(pWnd->GetParentFrame()) : nullptr;
  return pFrame && pFrame->GetTemplateId() == kF10PageTemplate;
}
}  // namespace

COLORREF GetInfoPublicColour(short nId, COLORREF crDefault) {
  CPublicData* pData = GetPublicData();
  // Missing display data and a missing entry both lead to the caller's default, so the result is a
  // usable colour either way.
  const ColorItem* pItem = pData ? pData->FindFieldEntry(nId) : nullptr;
  return pItem ? pItem->colour : crDefault;
}

// ---- CRichEditViewExt ----

IMPLEMENT_DYNCREATE(CRichEditViewExt, CRichEditView)

BEGIN_MESSAGE_MAP(CRichEditViewExt, CRichEditView)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

int CRichEditViewExt::OnMouseActivate(CWnd*, UINT nHitTest, UINT message) {
  // Going straight to DefWindowProc skips CView's own handler, which is where MFC makes a clicked
  // view the active one.
  return int(::DefWindowProc(m_hWnd, WM_MOUSEACTIVATE, 0, MAKELPARAM(nHitTest, message)));
}

// ---- CInfoTextCtrl ----

IMPLEMENT_DYNCREATE(CInfoTextCtrl, CRichEditView)

BEGIN_MESSAGE_MAP(CInfoTextCtrl, CRichEditView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INFOTEXT_NOTE, OnNote)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommDataMsg)
  ON_COMMAND(ID_INFOTEXT_BACK, GoBack)
  ON_COMMAND_RANGE(ID_INFOTEXT_SELECT_ALL, ID_INFOTEXT_BACK_COLOUR, OnTextCommand)
  ON_COMMAND(ID_INFOTEXT_MEMO, OnTextCommand10019)
  ON_COMMAND(ID_INFOTEXT_FULL_SCREEN, OnFullScreen)
  ON_COMMAND_RANGE(ID_INFOTEXT_SCROLL_STOP, ID_INFOTEXT_PAGE_DOWN, OnScrollCommand)
  ON_COMMAND_RANGE(29982, 29986, OnFrameCommand)
  ON_COMMAND_RANGE(40500, 40820, OnFrameCommand)
END_MESSAGE_MAP()

CInfoTextCtrl::CInfoTextCtrl() {
  m_rcMargins = DecodePageMargins(AfxGetApp()->GetProfileString(INFOTEXT_MARGIN_SECTION, INFOTEXT_MARGIN_KEY, ""));
}

CInfoTextCtrl::~CInfoTextCtrl() {
  // Each pane writes its margins back when it is destroyed, so with several panes open the one
  // destroyed last decides what the next pane reads.
  AfxGetApp()->WriteProfileString(INFOTEXT_MARGIN_SECTION, INFOTEXT_MARGIN_KEY, EncodePageMargins(m_rcMargins));
}

BOOL CInfoTextCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  const BOOL bResult = CRichEditView::PreCreateWindow(cs);
  // The bits are added after the base call, because the base may fill in the style itself. The
  // extended style is assigned rather than added to, which drops whatever the caller or the base
  // had set there.
  cs.style |= ES_SELECTIONBAR | WS_BORDER | ES_READONLY;
  cs.dwExStyle = WS_EX_CLIENTEDGE;
  return bResult;
}

BOOL CInfoTextCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    // Select-all and copy are dispatched to the control here, before the base class can offer them
    // to accelerators of the frame; TRUE keeps the message loop from dispatching them a second
    // time.
    if (bCtrl && (pMsg->wParam == 'A' || pMsg->wParam == 'C')) {
      ::TranslateMessage(pMsg);
      ::DispatchMessage(pMsg);
      return TRUE;
    }
    if (pMsg->wParam == VK_ESCAPE) {
      GoBack();
      return TRUE;
    }
  }
  return CRichEditView::PreTranslateMessage(pMsg);
}

int CInfoTextCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CRichEditView::OnCreate(lpCreateStruct) == -1) return -1;
  // The control has its window by now. The two colour methods below do nothing without one, so
  // this is the earliest point at which they take effect.
  SendMessage(EM_SETREADONLY, TRUE);
  ApplyBackColour();
  ApplyTextColour();
  return 0;
}

void CInfoTextCtrl::OnSize(UINT nType, int cx, int cy) {
  CRichEditView::OnSize(nType, cx, cy);
  // The text area starts 10 pixels from the left and 5 from the top and runs to the other two
  // edges. It is set again at each size change because the control fits this rectangle to its new
  // size, and PageLines reads it back to work out the height of a page.
  RECT rc{10, 5, cx, cy};
  SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rc));
}

void CInfoTextCtrl::OnDestroy() {
  CRichEditView::OnDestroy();
  // With a zero step a later ScrollTick returns at its first test, before it touches the window
  // that is gone.
  m_nScrollStep = 0;
}

// The direct parent decides: under any other kind of parent, or none, the result is null and
// callers take their path without a view.
CViewInfo* CInfoTextCtrl::GetInfoView() const { return DYNAMIC_DOWNCAST(CViewInfo, GetParent()); }

// ---- Text and colours ----

void CInfoTextCtrl::SetInfoText(LPCSTR pszText) {
  SetWindowText(pszText ? pszText : "");
  // The caret goes to position 0 first, since EM_SCROLLCARET scrolls to wherever the caret stands.
  // A null text empties the pane.
  SendMessage(EM_SETSEL, 0, 0);
  SendMessage(EM_SCROLLCARET);
}

CString CInfoTextCtrl::GetInfoText() const {
  CString strText;
  GetWindowText(strText);
  return strText;
}

COLORREF CInfoTextCtrl::TextColour() const {
  if (m_bPrintColours) return RGB(0, 0, 0);
  // The public colour is the fallback of the profile colour. Without a public item the text is
  // yellow, and on an F10 page a key that does not hold three numbers yields whatever this lookup
  // gave.
  const COLORREF crPublic = GetInfoPublicColour(INFO_TEXT_COLOUR, RGB(255, 255, 0));
  return OnF10Page(const_cast<CInfoTextCtrl*>(this)) ? ProfileColour(kF10TextKey, crPublic) : crPublic;
}

COLORREF CInfoTextCtrl::BackColour() const {
  if (m_bPrintColours) return RGB(255, 255, 255);
  // Same order of choice as TextColour, with black as the last resort.
  const COLORREF crPublic = GetInfoPublicColour(INFO_BACK_COLOUR, RGB(0, 0, 0));
  return OnF10Page(const_cast<CInfoTextCtrl*>(this)) ? ProfileColour(kF10BackKey, crPublic) : crPublic;
}

// Sets font and colour for the present text and for text set later, then loads the text again. The
// reload drops the selection and returns to the first line, also in the middle of automatic
// scrolling.
void CInfoTextCtrl::ApplyTextColour() {
  if (!m_hWnd) return;
  CPublicData* pData = GetPublicData();
  if (FontItem* pFont = pData ? pData->FindListEntry(INFO_FONT) : nullptr)
    if (pFont->font) SetFont(pFont->font, FALSE);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
  cf.dwMask |= CFM_COLOR | CFM_BOLD;
  // While CFE_AUTOCOLOR is set the control uses the system text colour and ignores crTextColor.
  // Clearing CFE_BOLD with its mask bit set makes the text regular even if the font is bold.
  cf.dwEffects &= ~(CFE_AUTOCOLOR | CFE_BOLD);
  cf.crTextColor = TextColour();
  // SCF_DEFAULT covers text that is put in later, SCF_ALL the text already there.
  SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
  SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
  // The text takes the format again.
  SetInfoText(GetInfoText());
}

void CInfoTextCtrl::ApplyBackColour() {
  // A zero wParam tells the control to take the colour from lParam; any other value would select
  // the system's window colour.
  if (m_hWnd) SendMessage(EM_SETBKGNDCOLOR, 0, LPARAM(BackColour()));
}

void CInfoTextCtrl::SetPrintColours(BOOL bPrinting) {
  // The flag must change before the two calls, as both look their colour up through it. A caller
  // that passes TRUE for printing has to pass FALSE afterwards to get the screen colours back.
  m_bPrintColours = bPrinting;
  ApplyBackColour();
  ApplyTextColour();
}

// ---- Answers ----

LRESULT CInfoTextCtrl::OnCommData(WPARAM, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  InfoAnswerView answer;
  if (!ReadInfoAnswer(pNotify->data, int(pNotify->total), answer)) return 0;
  // An answer is shown only if its sequence equals what NextPacketSequence(0) returns at this
  // moment, so one that belongs to another sequence does not overwrite the text.
  if (answer.sequence != NextPacketSequence(0)) return 0;
  CViewInfo* pView = GetInfoView();
  // The copy is made by length, so the text in the packet needs no terminating zero.
  const CString strText(answer.text, answer.length);
  switch (answer.type) {
    case INFO_ANSWER_LIST:
      // For this type the requester field has two uses. If it equals INFO_ANSWER_LIST itself, the
      // answer carries text to show; any other value is the key of the view that asked for a title
      // list. Without a view a title list is dropped.
      if (answer.requester != INFO_ANSWER_LIST) {
        // A title list, only of this view's own request.
        if (pView && answer.requester == pView->GetRequesterKey()) pView->OnTitleListAnswer(pNotify);
      } else if (pView) {
        pView->WriteInfoHtml(strText, -1, nullptr);
      } else {
        SetInfoText(strText);
      }
      break;
    case INFO_ANSWER_TEXT:
      // With a view the requester must be that view's key; a pane on its own accepts just
      // requester 0. Other combinations are ignored.
      if (pView && answer.requester == pView->GetRequesterKey())
        pView->WriteInfoHtml(strText, -1, nullptr);
      else if (!pView && answer.requester == 0)
        SetInfoText(strText);
      break;
    // A pane without a view takes a user file from any requester. The text goes into this control
    // in both cases, not through WriteInfoHtml.
    case INFO_ANSWER_USER_FILE:
      // User files too are taken only for this view's own request.
      if (!pView || answer.requester == pView->GetRequesterKey()) SetInfoText(strText);
      break;
    default: break;
  }
  return 0;
}

// Any wParam other than the two named ones means that lParam is a tab text. lParam is a raw
// pointer read inside this call, so the sender must keep the key or string alive until the handler
// returns; a zero pointer is ignored.
LRESULT CInfoTextCtrl::OnNote(WPARAM wParam, LPARAM lParam) {
  CViewInfo* pView = GetInfoView();
  if (wParam == INFOTEXT_CLEAR) {
    SetInfoText("");
  } else if (wParam == INFOTEXT_STOCK_KEY) {
    if (pView && lParam) pView->SetTitleBarKey(*reinterpret_cast<const StockKey*>(lParam));
  } else if (lParam) {
    m_strTabText = reinterpret_cast<LPCSTR>(lParam);
    // The view gets the text with a "^" at its end, while m_strTabText keeps it without.
    if (pView) pView->SetTitleTabText(m_strTabText + "^");
  }
  return 0;
}

// ---- Scrolling ----

int CInfoTextCtrl::PageLines() {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
  RECT rc{};
  SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
  const int nLine = int(cf.yHeight + cf.yOffset) / 10;
  if (nLine <= 0) return 10;
  const int nLines = (rc.bottom - rc.top) / nLine;
  return nLines > 0 ? nLines : 10;
}

BOOL CInfoTextCtrl::IsEndReached() {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
  const long nLines = long(SendMessage(EM_GETLINECOUNT));
  const long nFirst = long(SendMessage(EM_GETFIRSTVISIBLELINE));
  CRect rcClient;
  GetClientRect(&rcClient);
  return (cf.yHeight + cf.yOffset) * (nLines - nFirst) / 16 < rcClient.Height();
}

void CInfoTextCtrl::StartAutoScroll(int nStep) {
  m_nScrollStep = nStep;
  // The object's address serves as timer id. A second start with the same id replaces the running
  // timer, so a pane has at most one for scrolling.
  const UINT_PTR nTimer = reinterpret_cast<UINT_PTR>(this);
  if (!nStep) {
    KillTimer(nTimer);
    return;
  }
  UINT nPeriod = 1000;
  // Line steps tick once a second. Page steps are PageLines() + 1, which is at least 2, so they do
  // not fall under this test and take their period from the settings.
  if (nStep != 1 && nStep != -1) {
    CPublicData* pData = GetPublicData();
    if (OptionItem* pItem = pData ? pData->FindCommandEntry(kPageTurnItem) : nullptr) {
      const int nSeconds = std::atoi(pItem->defaultValue);
      // A value that is no positive number is set to "1" in the shared option item and the period
      // stays at 1000. "5" gives 5000 ms, and the cap of 3600 seconds keeps the period at an hour
      // or less.
      if (nSeconds <= 0)
        pItem->defaultValue = "1";
      else
        nPeriod = UINT(std::min(nSeconds, 3600)) * 1000;
    }
  }
  SetTimer(nTimer, nPeriod, nullptr);
}

void CInfoTextCtrl::ScrollTick() {
  // A hidden pane skips the tick but keeps its timer, so scrolling goes on once it is visible
  // again.
  if (!m_nScrollStep || !IsWindowVisible()) return;
  SendMessage(EM_LINESCROLL, 0, m_nScrollStep);
  // The position is tested after the move. A text that fits the window satisfies the test at once,
  // so its timer stops on the first tick.
  if (SendMessage(EM_GETFIRSTVISIBLELINE) == 0 || IsEndReached()) StartAutoScroll(0);
}

void CInfoTextCtrl::OnTimer(UINT_PTR nIDEvent) {
  // Timers with another id are not the pane's own and go to the base class.
  if (nIDEvent == reinterpret_cast<UINT_PTR>(this))
    ScrollTick();
  else
    CRichEditView::OnTimer(nIDEvent);
}

void CInfoTextCtrl::OnScrollCommand(UINT nID) {
  switch (nID) {
    case ID_INFOTEXT_LINE_UP: StartAutoScroll(-1); break;
    case ID_INFOTEXT_LINE_DOWN: StartAutoScroll(1); break;
    case ID_INFOTEXT_PAGE_UP: StartAutoScroll(-(PageLines() + 1)); break;
    case ID_INFOTEXT_PAGE_DOWN: StartAutoScroll(PageLines() + 1); break;
    // The command range of the message map runs from 32793 to 32799 and so includes 32796 and
    // 32797, which have no names. They land here and stop the scrolling, like the stop command.
    default: StartAutoScroll(0); break;
  }
}

// ---- Commands, keys and the menu ----

void CInfoTextCtrl::OnTextCommand(UINT nID) {
  switch (nID) {
    case ID_INFOTEXT_SELECT_ALL: SendMessage(EM_SETSEL, 0, -1); break;
    case ID_INFOTEXT_COPY: SendMessage(WM_COPY); break;
    // The two colour commands ask for nothing; they apply the current settings again, so a new
    // colour has to be stored before the command is sent.
    case ID_INFOTEXT_TEXT_COLOUR: ApplyTextColour(); break;
    case ID_INFOTEXT_BACK_COLOUR: ApplyBackColour(); break;
    default: break;
  }
}

void CInfoTextCtrl::OnTextCommand10019() {
  // The memo of the view's security, with the selected text as the memo's text.
  CViewInfo* pView = GetInfoView();
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pView || !pFrame) return;
  long nStart = 0, nEnd = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
  // Emptied even when nothing is selected, so that the text of an earlier memo is not used again.
  pView->m_strMemoText.Empty();
  if (nEnd > nStart) pView->m_strMemoText = GetInfoText().Mid(int(nStart), int(nEnd - nStart));
  StockKey key{};
  if (StockRecord* pStock = pFrame->GetCurrentStock()) key.SetFromRecord(pStock);
  // A key whose market type is still 0, as when the frame has no current stock, is passed as null.
  CMemoInfoDataBrowseDlg* pMemo = ShowStockMemoDialog(pFrame, key.m_wMarketType ? &key : nullptr, FALSE);
  if (pMemo && !pView->m_strMemoText.IsEmpty()) pMemo->AddMemoFromText("", pView->m_strMemoText);
}

void CInfoTextCtrl::OnFullScreen() {
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, ID_INFOTEXT_FULL_SCREEN);
}

void CInfoTextCtrl::OnFrameCommand(UINT nID) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return;
  // The info view becomes the active view before the command goes out, so that a frame handler
  // working on the active view finds this one.
  if (CViewInfo* pView = GetInfoView()) pFrame->SetActiveView(pView);
  pFrame->SendMessage(WM_COMMAND, nID);
}

// Looks two levels up, because a hosting dialog contains the parent and the parent contains this
// pane. A grandparent that returns 30872 to the query is not closed, even if it is a
// CQevBaseDialog; Escape then goes to the parent.
void CInfoTextCtrl::GoBack() {
  CWnd* pParent = GetParent();
  CWnd* pGrand = pParent ? pParent->GetParent() : nullptr;
  if (pGrand && pGrand->SendMessage(WM_USER + 10, 30872) != 30872 && IsKindOfClassName(pGrand, "CQevBaseDialog")) {
    // Posted, not sent: closing the dialog can destroy this pane, and that must wait until the
    // pane's own handler has returned.
    pGrand->PostMessage(WM_CLOSE);
    return;
  }
  if (pParent) pParent->SendMessage(WM_KEYDOWN, VK_ESCAPE);
}

// Keys handled here do not reach the rich-edit control. Enter goes to the parent frame, Escape to
// GoBack and F12 to the active page frame as a command; F1 to F6 are used up even when there is no
// view to act on them.
void CInfoTextCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
  if (bCtrl && (nChar == 'A' || nChar == 'C' || nChar == 'a' || nChar == 'c')) {
    CRichEditView::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  CViewInfo* pView = GetInfoView();
  switch (nChar) {
    case VK_RETURN:
      if (CWnd* pFrame = GetParentFrame()) pFrame->SendMessage(WM_KEYDOWN, VK_RETURN);
      return;
    case VK_ESCAPE: GoBack(); return;
    case VK_F1:
    case VK_F2:
    case VK_F3:
    case VK_F4:
    case VK_F5:
    case VK_F6:
      // The security's pages belong to the quote page.
      if (pView) pView->OpenQuotePageWithKey(nChar);
      return;
    case VK_F12:
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, 28912);
      return;
    default: CRichEditView::OnKeyDown(nChar, nRepCnt, nFlags); return;
  }
}

void CInfoTextCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Tab is sent to the parent and then, like other characters, to the active frame as well. The
  // base handler is not called, so typed characters do not get to the control, and the fixed
  // lParam replaces the key's own repeat count and flags.
  if (nChar == VK_TAB)
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_CHAR, VK_TAB, LPARAM(0xFFFF0000));
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_CHAR, nChar, LPARAM(0xFFFF0000));
  (void)nRepCnt;
  (void)nFlags;
}

// The view has the first say, then the parent window; a nonzero result from either ends the
// handling. If both decline, the control does its usual word selection. The point is passed on in
// this pane's client coordinates.
void CInfoTextCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (CViewInfo* pView = GetInfoView())
    if (pView->TogglePanes(0)) return;
  CWnd* pParent = GetParent();
  if (pParent && pParent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y))) return;
  CRichEditView::OnLButtonDblClk(nFlags, point);
}

int CInfoTextCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // CView's handler makes the clicked view active, and here it runs only when pDesktopWnd is
  // itself a view. Otherwise this handler leaves the active view alone and returns 0, which is
  // none of the MA_ codes.
  if (!DYNAMIC_DOWNCAST(CView, pDesktopWnd)) return 0;
  return CRichEditView::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CInfoTextCtrl::OnRButtonUp(UINT, CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  CMenu scroll;
  scroll.CreatePopupMenu();
  scroll.AppendMenu(MF_STRING, ID_INFOTEXT_SCROLL_STOP, "\xCD\xA3\xD6\xB9\xD7\xD4\xB6\xAF\xB7\xAD\xC6\xC1");  // 停止自动翻屏
  scroll.AppendMenu(MF_STRING, ID_INFOTEXT_LINE_UP, "\xCF\xF2\xC9\xCF\xD7\xD4\xB6\xAF\xB7\xAD\xD0\xD0");  // 向上自动翻行
  scroll.AppendMenu(MF_STRING, ID_INFOTEXT_LINE_DOWN, "\xCF\xF2\xCF\xC2\xD7\xD4\xB6\xAF\xB7\xAD\xD0\xD0");  // 向下自动翻行
  scroll.AppendMenu(MF_STRING, ID_INFOTEXT_PAGE_UP, "\xCF\xF2\xC9\xCF\xD7\xD4\xB6\xAF\xB7\xAD\xD2\xB3");  // 向上自动翻页
  scroll.AppendMenu(MF_STRING, ID_INFOTEXT_PAGE_DOWN, "\xCF\xF2\xCF\xC2\xD7\xD4\xB6\xAF\xB7\xAD\xD2\xB3");  // 向下自动翻页
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_BACK, "\xB7\xB5\xBB\xD8");  // 返回
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_COPY, "\xB8\xB4\xD6\xC6(&C)");  // 复制(&C)
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_SELECT_ALL, "\xC8\xAB\xD1\xA1(&A)");  // 全选(&A)
  // Detach hands the submenu to the main menu, which destroys it together with itself. If the
  // scroll object kept the handle, its destructor would destroy the same menu again.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(scroll.Detach()), "\xB7\xAD\xC6\xC1");  // 翻屏
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_MEMO, "\xB1\xB8\xCD\xFC\xC2\xBC...");  // 备忘录...
  long nStart = 0, nEnd = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
  // Copy needs a selection, the upward steps need lines above the window and the downward steps
  // lines below it. For an empty text all of these are grey, while the stop command stays enabled.
  if (nEnd <= nStart) menu.EnableMenuItem(ID_INFOTEXT_COPY, MF_BYCOMMAND | MF_GRAYED);
  if (SendMessage(EM_GETFIRSTVISIBLELINE) == 0) {
    menu.EnableMenuItem(ID_INFOTEXT_LINE_UP, MF_BYCOMMAND | MF_GRAYED);
    menu.EnableMenuItem(ID_INFOTEXT_PAGE_UP, MF_BYCOMMAND | MF_GRAYED);
  }
  if (IsEndReached()) {
    menu.EnableMenuItem(ID_INFOTEXT_LINE_DOWN, MF_BYCOMMAND | MF_GRAYED);
    menu.EnableMenuItem(ID_INFOTEXT_PAGE_DOWN, MF_BYCOMMAND | MF_GRAYED);
  }
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) {
    // The view is made active before the frame adds its own items for it to the menu.
    if (CViewInfo* pView = GetInfoView()) pFrame->SetActiveView(pView);
    pFrame->AppendPageSplitMenu(&menu, GetInfoView(), FALSE);
  }
  // The point arrives in client coordinates, but a popup menu is placed in screen coordinates.
  ClientToScreen(&point);
  TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), point.x, point.y, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}
