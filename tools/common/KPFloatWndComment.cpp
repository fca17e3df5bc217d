// The floating commentary window: the pushed commentary items ("实时解盘", 0x0A08) in an
// owner-drawn list, three buttons in its caption band, and the full text of a cut item from
// the commentary favourites.
#include <algorithm>
#include <cstring>

#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoProvider.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "tools/common/KPFloatWnd.h"

namespace {
constexpr char kCommentWord[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘
constexpr char kUserData[] = "UserData";
constexpr char kOpenKey[] = "RealtimeInfoOpen";
constexpr char kMore[] = "%s...\r\n(\xB5\xE3\xBB\xF7\xB2\xE9\xBF\xB4\xB8\xFC\xB6\xE0)\r\n";  // %s...\r\n(点击查看更多)\r\n
constexpr char kSource[] = "KPFloatWnd";
constexpr COLORREF kItemColour = 0xE58A5C;
constexpr int kWidth = 200, kHeight = 220, kBottomRoom = 250;
constexpr int kButton = 26;
constexpr int kHandCursor = 28541;
constexpr int kListId = 1001;
// The header has the type at 0, the category at 16 and the item count at 18, so the first item
// starts at 20.
constexpr int kHeaderSize = 20;
// An item has its date at 0, time at 4, a 64-byte short text at 8, the cut mark at 72 and the
// length of the full text at 74; that text follows at 76.
constexpr int kItemHead = 76;
constexpr int kRecordSize = 520;

// The program's profile; before the application object names it, the installation's.
CString ProfileFile() {
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pszProfileName) return pApp->m_pszProfileName;
  return GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
}

HCURSOR HandCursor() {
  HCURSOR hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kHandCursor));
  return hCursor ? hCursor : ::LoadCursor(nullptr, IDC_HAND);
}

// Copies the bytes because the fields may lie at odd addresses, such as the date at offset 3 of a
// favourites record.
template <class T>
T Load(const BYTE* p) {
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}
}  // namespace

FloatWndHooks& GetFloatWndHooks() {
  static FloatWndHooks hooks;
  return hooks;
}

// ---- The list ----

BEGIN_MESSAGE_MAP(CCommentListBox, CFloatListBox)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

int CCommentListBox::CutItemAt(CPoint point) {
  BOOL bOutside = TRUE;
  const UINT nItem = ItemFromPoint(point, bOutside);
  if (bOutside || int(nItem) >= GetCount()) return -1;
  const auto* pItem = reinterpret_cast<const CommentItemRecord*>(GetItemData(int(nItem)));
  return pItem && pItem != reinterpret_cast<const CommentItemRecord*>(-1) && pItem->cut ? int(nItem) : -1;
}

void CCommentListBox::OnMouseMove(UINT nFlags, CPoint point) {
  ::SetCursor(CutItemAt(point) >= 0 ? HandCursor() : ::LoadCursor(nullptr, IDC_ARROW));
  CFloatListBox::OnMouseMove(nFlags, point);
}

void CCommentListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  const int nItem = CutItemAt(point);
  if (nItem < 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    CFloatListBox::OnLButtonDown(nFlags, point);
    return;
  }
  ::SetCursor(HandCursor());
  // A press on a cut item stays out of the base class, so it opens the text without the list box's
  // own selection handling.
  if (auto* pWnd = dynamic_cast<CKPFloatWnd*>(GetParent())) pWnd->OnItemClick(nItem);
}

void CCommentListBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CFloatListBox::OnVScroll(nSBCode, nPos, pScrollBar);
  // The list erases no background, so the whole client area is drawn anew after the scroll.
  Invalidate();
}

void CCommentListBox::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CFloatListBox::OnHScroll(nSBCode, nPos, pScrollBar);
  Invalidate();
}

void CCommentListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  const auto* pItem = reinterpret_cast<const CommentItemRecord*>(lpDIS->itemData);
  if (!pItem || lpDIS->itemData == DWORD_PTR(-1) || int(lpDIS->itemID) < 0) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  pDC->SetBkMode(TRANSPARENT);
  CRect rect(lpDIS->rcItem);
  // The last row's fill runs on to the bottom of the list, since no erase covers the space below
  // it: a last row ending at 150 in a list 200 high is filled to 200.
  if (int(lpDIS->itemID) == GetCount() - 1) {
    CRect client;
    GetClientRect(&client);
    rect.bottom = std::max(rect.bottom, client.bottom);
  }
  pDC->FillSolidRect(&rect, kItemColour);
  const CString text = pItem->head + pItem->body;
  if (text.IsEmpty()) return;
  auto* pWnd = dynamic_cast<CKPFloatWnd*>(GetParent());
  CFont* pOld = pWnd && pWnd->CommentFont() ? pDC->SelectObject(pWnd->CommentFont()) : nullptr;
  CRect textRect(lpDIS->rcItem);
  textRect.left += 2;
  CRect measure = textRect;
  pDC->DrawText(text, &measure, DT_WORDBREAK | DT_CALCRECT);
  // A list box row can be at most 255 high, so a text needing 300 is cut off there. textRect still
  // has the old height, so a change shows from the next draw on.
  SetItemHeight(int(lpDIS->itemID), std::min(255, int(measure.Height())));
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->DrawText(text, &textRect, DT_WORDBREAK);
  if (pOld) pDC->SelectObject(pOld);
}

// ---- The window ----

CKPFloatWnd::CKPFloatWnd(UINT nTemplate, CWnd* pParent, CKPFloatWnd** ppOwner)
    : CQevBaseDialog(nTemplate, pParent), m_strCaption(kCommentWord) {
  SetOwnerReference(ppOwner);
  // The commentary window shows at once: it is never faded.
  m_fade.nAlpha = 255;
  m_fade.bFadingIn = FALSE;
  m_bmpCaption.LoadBitmap(313);
  m_pen.CreatePen(PS_SOLID, 2, ::GetSysColor(COLOR_BTNTEXT));
}

// The records are freed earlier, in OnDestroy, while the list window can still give their
// pointers.
CKPFloatWnd::~CKPFloatWnd() { delete m_pList; }

CFont* CKPFloatWnd::CommentFont() {
  // Made on first use and kept as a member, because the list window uses the handle it is given
  // and does not copy the font.
  if (!m_font.GetSafeHandle()) m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  return &m_font;
}

void CKPFloatWnd::PlaceCommentWindow() {
  CRect desktop;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &desktop, 0);
  if (desktop.IsRectEmpty()) ::GetWindowRect(::GetDesktopWindow(), &desktop);
  // With a work area ending at 1920 and 1040 the window's corner is at 1720, 790 and its lower
  // edge at 1010, 30 above the bottom.
  SetWindowPos(&CWnd::wndTopMost, desktop.right - kWidth, desktop.bottom - kBottomRoom, kWidth, kHeight, SWP_NOACTIVATE);
  CRect client;
  // Has to follow the resize, or the list would be laid out for the template's size.
  GetClientRect(&client);
  m_pList = new CCommentListBox;
  const CRect rect(client.left + m_rcInsets.left, client.top + m_rcInsets.top, client.right - m_rcInsets.right,
                   client.bottom - m_rcInsets.bottom);
  if (!m_pList->CreateEx(WS_EX_TRANSPARENT, "LISTBOX", "", 0x50201020 | LBS_NOTIFY, rect, this, kListId)) {
    delete m_pList;
    m_pList = nullptr;
  } else {
    m_pList->SetFont(CommentFont());
  }
  m_nTimer = int(m_nFastTimer ? SetTimer(TIMER_FADE, 200, nullptr) : SetTimer(TIMER_WATCH, 5000, nullptr));
  // SetTimer gives 0 on failure; -1 is the mark OnDestroy tests for no timer.
  if (m_nTimer == 0) m_nTimer = -1;
}

int CKPFloatWnd::IsCategoryWanted(int nCategory, BOOL bForced) {
  const CString file = ProfileFile();
  // bForced passes over this switch, but not over the list of unwanted ids below.
  if (!bForced && ReadIniIntDefault(kUserData, kOpenKey, 1, file) == 0) return 0;
  const CString hidden = GetIniString(kUserData, kCommentWord, "", file);
  // For "3;7" the first pass reads 3 and moves start to 2, the second reads 7 and moves it to 4,
  // past the length of 3. Empty entries are skipped.
  for (int start = 0; start <= hidden.GetLength();) {
    int n = hidden.Find(';', start);
    if (n < 0) n = hidden.GetLength();
    CString entry = hidden.Mid(start, n - start);
    entry.Trim();
    if (!entry.IsEmpty() && atoi(entry) == nCategory) return 0;
    start = n + 1;
  }
  return 1;
}

int CKPFloatWnd::OnCommentAnswer(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < 2 || Load<WORD>(pAnswer) != 0x0A08) return 1;
  if (nLength < kHeaderSize) {
    WriteQuelboError(kSource, __LINE__, "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3");  // 实时解盘应答长度不足
    return 0;
  }
  const WORD wCategory = Load<WORD>(pAnswer + 16);
  // Read as signed, so a count of 0x8000 or more is negative and the push is dropped.
  const int nCount = Load<short>(pAnswer + 18);
  if (nCount <= 0 || !IsCategoryWanted(wCategory, FALSE)) return 0;
  int nAt = kHeaderSize, nAdded = 0;
  for (int i = 0; i < nCount; ++i) {
    // Each item is checked against the packet before it is read: a short one ends the push.
    if (nAt + kItemHead > nLength) {
      CString text;
      text.Format("\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3:\xB5\xDA%d\xCC\xF5", i);  // 实时解盘应答长度不足:第%d条
      WriteQuelboError(kSource, __LINE__, text);
      // Items added before the short one stay; the push still counts as kept if there was at least
      // one.
      break;
    }
    const BYTE* pItem = pAnswer + nAt;
    const int nText = Load<WORD>(pItem + 74);
    if (nAt + kItemHead + nText > nLength) {
      CString text;
      text.Format("\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xD3\xA6\xB4\xF0\xB3\xA4\xB6\xC8\xB2\xBB\xD7\xE3:\xB5\xDA%d\xCC\xF5", i);  // 实时解盘应答长度不足:第%d条
      WriteQuelboError(kSource, __LINE__, text);
      break;
    }
    // The field may fill its 64 bytes without a terminator, so the length is bounded.
    const CString shortText(reinterpret_cast<const char*>(pItem + 8),
                            int(strnlen(reinterpret_cast<const char*>(pItem + 8), 64)));
    const CString fullText(reinterpret_cast<const char*>(pItem + kItemHead),
                           int(strnlen(reinterpret_cast<const char*>(pItem + kItemHead), size_t(nText))));
    AddItem(Load<UINT32>(pItem), Load<UINT32>(pItem + 4), Load<short>(pItem + 72), shortText, fullText);
    ++nAdded;
    // An item without text still takes one byte after its head: from 20 the next one starts at 97,
    // while 10 bytes of text put it at 106.
    nAt += nText == 0 ? kItemHead + 1 : kItemHead + nText;
  }
  if (nAdded == 0) return 0;
  CString name;
  // The caption also names the favourites file that OnItemClick opens, so a new category changes
  // where cut items are looked up.
  if (GetFloatWndHooks().categoryName && GetFloatWndHooks().categoryName(wCategory, name)) m_strCaption = name;
  if (m_strCaption.IsEmpty()) m_strCaption = kCommentWord;
  if (m_hWnd) {
    SetWindowText(m_strCaption);
    Invalidate();
  }
  return 1;
}

void CKPFloatWnd::AddItem(UINT32 date, UINT32 time, short cut, LPCSTR pszShort, LPCSTR pszFull) {
  auto* pItem = new CommentItemRecord;
  pItem->date = date;
  pItem->time = time;
  pItem->cut = cut;
  pItem->head = FormatDateTimeText(int(date), int(time)) + "\r\n";
  if (cut == 1)
    pItem->body.Format(kMore, pszShort ? pszShort : "");
  else
    pItem->body.Format("%s\r\n", pszFull ? pszFull : "");
  // The record belongs to the list only after AddString succeeds; until then each early return has
  // to delete it.
  if (!m_pList || !::IsWindow(m_pList->GetSafeHwnd())) {
    delete pItem;
    return;
  }
  const int n = m_pList->AddString(pItem->body);
  if (n < 0) {
    delete pItem;
    return;
  }
  CRect client;
  m_pList->GetClientRect(&client);
  // Matches the 2-pixel left margin in DrawItem, so the text wraps at the same width in both.
  client.right -= 2;
  CClientDC dc(m_pList);
  CFont* pOld = dc.SelectObject(CommentFont());
  CRect measure(0, 0, std::max(1, int(client.Width())), 0);
  dc.DrawText(pItem->head + pItem->body, &measure, DT_WORDBREAK | DT_CALCRECT);
  dc.SelectObject(pOld);
  m_pList->SetItemHeight(n, std::min(255, std::max(1, int(measure.Height()))));
  m_pList->SetItemData(n, DWORD_PTR(pItem));
}

const CommentItemRecord* CKPFloatWnd::GetItem(int nItem) const {
  if (!m_pList || nItem < 0 || nItem >= m_pList->GetCount()) return nullptr;
  const DWORD_PTR data = m_pList->GetItemData(nItem);
  return data && data != DWORD_PTR(-1) ? reinterpret_cast<const CommentItemRecord*>(data) : nullptr;
}

void CKPFloatWnd::OnItemClick(int nItem) {
  const CommentItemRecord* pItem = GetItem(nItem);
  if (!pItem) return;
  const CString name = m_strCaption.IsEmpty() ? CString("none") : m_strCaption;
  const CString path = GetFavoritesPath(CString("Favorites\\") + kCommentWord) + name + ".fav";
  int nCount = 0;
  BYTE* pRecords = reinterpret_cast<BYTE*>(LoadInfoItemFile(&nCount, path));
  int nCurrent = -1;
  for (int i = 0; pRecords && i < nCount; ++i) {
    const BYTE* p = pRecords + i * kRecordSize;
    // Date and time are the whole key: of two records with the same second the first is taken, and
    // nCurrent stays -1 when none matches.
    if (Load<UINT32>(p + 3) == pItem->date && Load<UINT32>(p + 7) == pItem->time) {
      nCurrent = i;
      break;
    }
  }
  if (GetFloatWndHooks().showInBrowser) GetFloatWndHooks().showInBrowser(pRecords, nCount, nCurrent);
  // The records go as soon as the hook returns, so the browser has to copy what it keeps.
  delete[] reinterpret_cast<InfoItemRecord*>(pRecords);
}

// In a client area 200 wide the page button takes x 110 to 135, settings 142 to 167 and close 174
// to 199; the 6-pixel gaps give -1 and leave the press to the caption.
int CKPFloatWnd::HitTestCaptionButton(CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (point.y < client.top || point.y >= client.top + m_rcInsets.top) return -1;
  const int right = client.right;
  if (point.x >= right - kButton && point.x < right) return 2;
  if (point.x >= right - 58 && point.x < right - 32) return 1;
  if (point.x >= right - 90 && point.x < right - 64) return 0;
  return -1;
}

LRESULT CKPFloatWnd::OnNcHitTest(CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  CRect rect;
  GetClientRect(&rect);
  // Reporting the band as a caption lets the user drag the window by it, and it is why the button
  // presses come in as non-client messages.
  if (m_ppOwnerRef && rect.PtInRect(client) && client.y < rect.top + 22) return HTCAPTION;
  return CQevBaseDialog::OnNcHitTest(point);
}

void CKPFloatWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  const int nButton = m_ppOwnerRef ? HitTestCaptionButton(client) : -1;
  if (nButton >= 0) ::SetCursor(HandCursor());
  switch (nButton) {
    case 2:
      // Posted, so that this handler returns before the window closes.
      PostMessage(WM_CLOSE);
      return;
    case 1:
      if (GetFloatWndHooks().openSettings) {
        GetFloatWndHooks().openSettings();
        return;
      }
      // With no hook set the press falls through to the base class as a plain caption press.
      break;
    case 0:
      if (GetFloatWndHooks().openCommentaryPage) {
        GetFloatWndHooks().openCommentaryPage();
        return;
      }
      break;
    default:
      break;
  }
  CQevBaseDialog::OnNcLButtonDown(nHitTest, point);
}

void CKPFloatWnd::OnNcMouseMove(UINT nHitTest, CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  if (m_ppOwnerRef && HitTestCaptionButton(client) >= 0) ::SetCursor(HandCursor());
  Default();
  (void)nHitTest;
}

BOOL CKPFloatWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (m_ppOwnerRef && nHitTest == HTCAPTION && HitTestCaptionButton(point) >= 0) {
    ::SetCursor(HandCursor());
    // TRUE ends the cursor handling here, or the default would replace the hand.
    return TRUE;
  }
  return CQevBaseDialog::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CKPFloatWnd::OnEraseBkgnd(CDC* pDC) {
  // OnPaint fills the whole client area, so an erase before it would only flicker.
  if (m_ppOwnerRef) return TRUE;
  return CQevBaseDialog::OnEraseBkgnd(pDC);
}

void CKPFloatWnd::OnPaint() {
  if (!m_ppOwnerRef) {
    CQevBaseDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, CFloatListBox::kBackColor);
  // The caption band: the bitmap, the caption and the three buttons at its right end.
  CRect band(client.left, client.top, client.right, client.top + m_rcInsets.top);
  CDC memory;
  BITMAP bm{};
  if (m_bmpCaption.GetSafeHandle() && memory.CreateCompatibleDC(&dc) && m_bmpCaption.GetBitmap(&bm)) {
    CBitmap* pOld = memory.SelectObject(&m_bmpCaption);
    dc.StretchBlt(band.left, band.top, band.Width(), band.Height(), &memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    memory.SelectObject(pOld);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  CFont* pOldFont = dc.SelectObject(CommentFont());
  CRect text = band;
  text.left += 4;
  // Keeps the caption clear of the buttons, whose leftmost hit area starts 90 from the right.
  text.right -= 92;
  dc.DrawText(m_strCaption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(pOldFont);
  CPen* pOldPen = dc.SelectObject(&m_pen);
  const int cy = band.top + band.Height() / 2;
  // The drawings have to stay inside the ranges of HitTestCaptionButton: the cross spans 19 to 9
  // from the right edge, within the close button's 26.
  const int right = band.right;
  // 0: the commentary page (a page), 1: settings (a dot in a square), 2: close (a cross).
  dc.Rectangle(right - 84, cy - 6, right - 70, cy + 6);
  dc.MoveTo(right - 81, cy - 2), dc.LineTo(right - 73, cy - 2);
  dc.MoveTo(right - 81, cy + 2), dc.LineTo(right - 73, cy + 2);
  dc.Rectangle(right - 52, cy - 6, right - 38, cy + 6);
  dc.Ellipse(right - 48, cy - 2, right - 42, cy + 4);
  dc.MoveTo(right - 19, cy - 5), dc.LineTo(right - 9, cy + 5);
  dc.MoveTo(right - 9, cy - 5), dc.LineTo(right - 19, cy + 5);
  dc.SelectObject(pOldPen);
}

void CKPFloatWnd::OnDestroy() {
  if (m_nTimer != -1) KillTimer(UINT_PTR(m_nTimer));
  m_nTimer = -1;
  if (m_pList && ::IsWindow(m_pList->GetSafeHwnd())) {
    // Has to run while the list window exists, because the row data is the only place that has the
    // record pointers.
    for (int i = 0; i < m_pList->GetCount(); ++i) {
      const DWORD_PTR data = m_pList->GetItemData(i);
      if (data && data != DWORD_PTR(-1)) delete reinterpret_cast<CommentItemRecord*>(data);
      // Cleared so that a draw before ResetContent finds null and not a deleted record.
      m_pList->SetItemData(i, 0);
    }
    m_pList->ResetContent();
  }
  CQevBaseDialog::OnDestroy();
}
