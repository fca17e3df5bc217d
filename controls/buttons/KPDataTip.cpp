/*
 * Shows pop-up text tips with a title strip, a lock and a close button. A request passes through
 * Show, which stores the point, measures the text and starts a timer; OnTimer then calls Place,
 * which positions the window and makes it the active tip. Thread hooks watch keys and mouse and
 * hide the active tip. Colours, hooks and the shared tip sit in one module state, and the free
 * functions at the end refuse calls from a thread other than the one that installed the hooks.
 */
#include "controls/buttons/KPDataTip.h"

#include <algorithm>

#include "controls/buttons/QevButton.h"
#include "controls/res/resource.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

// The module's tip state. The hooks and the shared tip belong to the thread that made the
// first tip: every tip is used on that thread only.
struct TipState {
  CKPDataTip* shared = nullptr;
  // Counts constructed tips; the hooks are removed when it falls back to zero.
  int liveTips = 0;
  // Zero until the first tip installs the hooks. It keeps its value after the last tip is gone.
  DWORD ownerThread = 0;
  HHOOK keyboardHook = nullptr;
  HHOOK mouseHook = nullptr;
  // The tip the hooks act on. Place sets it; Hide, DestroyWindow and the destructor clear it.
  CKPDataTip* active = nullptr;
  bool classRegistered = false;
  // These four point at the caller's own variables, so those must outlive the tips. Null selects
  // the default colour below.
  COLORREF* textBk = nullptr;
  COLORREF* text = nullptr;
  COLORREF* titleBk = nullptr;
  COLORREF* titleText = nullptr;
  COLORREF defTextBk = ::GetSysColor(COLOR_INFOBK);
  COLORREF defText = ::GetSysColor(COLOR_INFOTEXT);
  COLORREF defTitleBk = ::GetSysColor(COLOR_INFOBK);
  COLORREF defTitleText = ::GetSysColor(COLOR_INFOTEXT);
  HBRUSH editBrush = nullptr;
  // Extent of the last measured text. SetText uses its height as the line height of the edit.
  SIZE charExtent{16, 16};
  int marginX = 0, marginY = 0;  // hover-zone margins right and below, from the last Show
  WORD delayMs = 800;
  WORD maxLines = 8;
  CString dialogTipFile;
  // Fonts of a look set before the shared tip was made, given to it when it is.
  bool lookTextFont = false, lookTitleFont = false;
  LOGFONTA textFont{}, titleFont{};
};

TipState& State() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static TipState s;
  return s;
}

const char kClassName[] = "CKPDataTip";
const char kLockTip[] = "\xB4\xF2\xBF\xAA\xD7\xDC\xCA\xC7\xCF\xD4\xCA\xBE\xCB\xF8\xB6\xA8";  // 打开总是显示锁定
const char kUnlockTip[] = "\xC8\xA1\xCF\xFB\xD7\xDC\xCA\xC7\xCF\xD4\xCA\xBE\xCB\xF8\xB6\xA8";  // 取消总是显示锁定
const char kCloseTip[] = "\xB9\xD8\xB1\xD5\xCC\xE1\xCA\xBE";  // 关闭提示

void RemakeEditBrush(CKPDataTip* tip) {
  TipState& s = State();
  if (s.editBrush) ::DeleteObject(s.editBrush);
  s.editBrush = ::CreateSolidBrush(*tip->GetTextBkColor());
}

LRESULT CALLBACK DataTipKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  TipState& s = State();
  // Runs for key releases as well as presses, and hides even a locked tip. F1 and Shift leave the
  // tip up.
  if (code >= 0 && wParam != VK_F1 && wParam != VK_SHIFT && s.active && ::IsWindow(s.active->m_hWnd))
    s.active->Hide();
  return ::CallNextHookEx(s.keyboardHook, code, wParam, lParam);
}

bool InButtonRange(UINT msg) {
  // The first range holds left down, left up, right down and right up once the left double click
  // is taken out. The second holds the non-client counterparts, double click included.
  return (msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONUP && msg != WM_LBUTTONDBLCLK) ||
         (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCRBUTTONUP);
}

}  // namespace

LRESULT CALLBACK DataTipMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  TipState& s = State();
  CKPDataTip* tip = s.active;
  UINT msg = static_cast<UINT>(wParam);
  // A locked or immediate tip ignores the mouse and stays until it is closed, replaced or
  // dismissed by a key.
  if (code >= 0 && tip && ::IsWindow(tip->m_hWnd) && msg != WM_LBUTTONDBLCLK &&
      !(tip->m_dwFlags & (DATATIP_LOCKED | DATATIP_IMMEDIATE))) {
    const auto* mh = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect window;
    tip->GetWindowRect(&window);
    CRect zone = window;
    // A floating tip normally opens right of and below the cursor. With offsets of 14 its corner
    // lies at +10,+12 from the point, so 15 pixels more at the left and top keep the cursor inside
    // the zone.
    if (!(tip->m_dwFlags & DATATIP_ANCHORED)) {
      zone.left -= 15;
      zone.top -= 15;
      zone.right += s.marginX;
      zone.bottom += s.marginY;
    } else if (tip->m_dwFlags & DATATIP_V_END) {
      // The tip stands above its anchor here, so the zone reaches 20 pixels down to bridge the way
      // to it; for a tip below its anchor it reaches up instead.
      zone.bottom += 20;
    } else if (tip->m_dwFlags & DATATIP_V_START) {
      zone.top -= 20;
    }
    bool hide = false;
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) hide = !zone.PtInRect(mh->pt);
    else if (InButtonRange(msg)) hide = !window.PtInRect(mh->pt);
    if (hide) tip->Hide();
  }
  return ::CallNextHookEx(s.mouseHook, code, wParam, lParam);
}

// ---- Settings and module state ----

void SetDataTipSettings(WORD wDelayMs, WORD wMaxLines) {
  // Zero leaves a setting as it is.
  if (wDelayMs) State().delayMs = wDelayMs;
  if (wMaxLines) State().maxLines = wMaxLines;
}
WORD GetDataTipDelay() { return State().delayMs; }
WORD GetDataTipMaxLines() { return State().maxLines; }

UINT g_nMsgOpenDataTip = ::RegisterWindowMessage("Open DataTip");

UINT GetOpenDataTipMessage() {
  // Covers a call made before the variable above is initialised. Registering the same string again
  // yields the same number, so both paths agree.
  if (!g_nMsgOpenDataTip) g_nMsgOpenDataTip = ::RegisterWindowMessage("Open DataTip");
  return g_nMsgOpenDataTip;
}

CString GetDialogTipFile() {
  TipState& s = State();
  if (s.dialogTipFile.IsEmpty()) s.dialogTipFile = GetPathOfType(PATH_SETTING) + "DialogTip.cfg";
  return s.dialogTipFile;
}

// ---- The text window ----

BEGIN_MESSAGE_MAP(CDataTipEdit, CEdit)
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CDataTipEdit::OnLButtonDown(UINT, CPoint point) {
  // The press is handed to the tip as a caption press, so dragging the text moves the whole
  // window. The base handler is not called, which keeps the edit from taking focus or starting a
  // selection. Caption messages carry screen coordinates.
  ClientToScreen(&point);
  HWND tip = ::GetParent(m_hWnd);
  if (tip) ::PostMessage(tip, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

BOOL CDataTipEdit::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

// ---- The tip ----

IMPLEMENT_DYNCREATE(CKPDataTip, CWnd)

BEGIN_MESSAGE_MAP(CKPDataTip, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_COMMAND_RANGE(0x1000, 0x1100, OnButtonCommand)
  ON_REGISTERED_MESSAGE(g_nMsgOpenDataTip, OnOpenDataTip)
END_MESSAGE_MAP()

CKPDataTip::CKPDataTip() {
  TipState& s = State();
  m_titleFont.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  m_textFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  if (!s.classRegistered) {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    // MFC puts its own procedure in place while it creates the window, so the class needs no more
    // than the default one.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = ::GetSysColorBrush(COLOR_INFOBK);
    wc.lpszClassName = kClassName;
    s.classRegistered = AfxRegisterClass(&wc) != 0;
  }
  // The first tip installs both hooks for its own thread; later tips share them.
  if (!s.keyboardHook && !s.mouseHook) {
    s.ownerThread = ::GetCurrentThreadId();
    s.keyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, DataTipKeyboardHook, nullptr, s.ownerThread);
    s.mouseHook = ::SetWindowsHookEx(WH_MOUSE, DataTipMouseHook, nullptr, s.ownerThread);
  }
  ++s.liveTips;
}

CKPDataTip::~CKPDataTip() {
  TipState& s = State();
  if (s.active == this) s.active = nullptr;
  if (s.shared == this) s.shared = nullptr;
  if (--s.liveTips == 0) {
    if (s.keyboardHook) ::UnhookWindowsHookEx(s.keyboardHook);
    if (s.mouseHook) ::UnhookWindowsHookEx(s.mouseHook);
    s.keyboardHook = s.mouseHook = nullptr;
  }
  // The window goes first and takes its child windows with it; the edit and button objects are
  // deleted afterwards.
  if (m_hWnd) DestroyWindow();
  if (m_pEdit) {
    m_pEdit->Detach();
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  RemoveButtons();
}

BOOL CKPDataTip::Create(CWnd*, DWORD dwFlags) {
  m_dwFlags = dwFlags;
  m_nWidth = 130;
  m_nHeight = 0;
  RemakeEditBrush(this);
  // Created hidden and with no height; SetText and MoveTip give it its size. The first size
  // message arrives before any button exists, and OnSize copes with that.
  m_bCreated = CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 130, 0,
                        nullptr, nullptr);
  if (!m_bCreated) return FALSE;
  m_pEdit = new CDataTipEdit;
  m_pEdit->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE,
                  CRect(0, 0, 130, 0), this, DATATIP_EDIT_ID);
  m_pEdit->SetFont(&m_textFont, FALSE);
  // Added last, since a button can get its window only once the tip has one to be its parent.
  AddButton(DATATIP_LOCK_BUTTON);
  AddButton(DATATIP_CLOSE_BUTTON);
  return TRUE;
}

BOOL CKPDataTip::DestroyWindow() {
  // The timer belongs to the window, so it is stopped while the handle is still valid.
  if (m_nShowTimer && m_hWnd) KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  if (State().active == this) State().active = nullptr;
  return CWnd::DestroyWindow();
}

COLORREF* CKPDataTip::GetTextBkColor() { return State().textBk ? State().textBk : &State().defTextBk; }
COLORREF* CKPDataTip::GetTextColor() { return State().text ? State().text : &State().defText; }
COLORREF* CKPDataTip::GetTitleBkColor() { return State().titleBk ? State().titleBk : &State().defTitleBk; }
COLORREF* CKPDataTip::GetTitleTextColor() { return State().titleText ? State().titleText : &State().defTitleText; }

void CKPDataTip::SetLook(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBk, COLORREF* pText,
                         COLORREF* pTitleBk, COLORREF* pTitleText) {
  // A null argument keeps the present value. Colours are kept as pointers, while fonts are copied
  // through their LOGFONT, so the caller may drop its font objects afterwards.
  TipState& s = State();
  if (pTextBk) s.textBk = pTextBk;
  if (pText) s.text = pText;
  if (pTitleBk) s.titleBk = pTitleBk;
  if (pTitleText) s.titleText = pTitleText;
  LOGFONTA lf;
  if (pTitleFont && pTitleFont->GetLogFont(&lf)) {
    m_titleFont.DeleteObject();
    m_titleFont.CreateFontIndirect(&lf);
  }
  if (pTextFont && pTextFont->GetLogFont(&lf)) {
    m_textFont.DeleteObject();
    m_textFont.CreateFontIndirect(&lf);
    if (m_hWnd) SetFont(&m_textFont, FALSE);
    if (m_pEdit && m_pEdit->m_hWnd) {
      // The edit still holds the handle of the font just deleted, so it must be given the new one.
      m_pEdit->SetFont(&m_textFont, FALSE);
      CClientDC dc(m_pEdit);
      CFont* old = dc.SelectObject(&m_textFont);
      s.charExtent = dc.GetTextExtent("A", 1);
      dc.SelectObject(old);
    }
    RemakeEditBrush(this);
  }
  if (m_hWnd) Invalidate();
}

CQevButton* CKPDataTip::AddButton(WORD wId) {
  auto it = m_buttons.find(wId);
  // Each identifier has at most one button; asking again returns the existing one.
  if (it != m_buttons.end()) return it->second;
  if (wId != DATATIP_LOCK_BUTTON && wId != DATATIP_CLOSE_BUTTON) return nullptr;
  auto* button = new CQevButton;
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  CRect rc = wId == DATATIP_LOCK_BUTTON ? CRect(0, 0, 14, 14) : CRect(client.right - 14, client.top, client.right, client.top + 14);
  if (m_hWnd && button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, wId)) {
    button->SetBorderStyle(CQevButton::BORDER_FLAT);
    button->SetBitmaps(wId == DATATIP_LOCK_BUTTON ? IDB_DATATIP_UNLOCKED : IDB_DATATIP_CLOSE);
    button->SetTooltipText(wId == DATATIP_LOCK_BUTTON ? kLockTip : kCloseTip);
  }
  // Stored even if its window could not be made, so users of the map test m_hWnd.
  m_buttons[wId] = button;
  return button;
}

void CKPDataTip::RemoveButtons() {
  for (auto& [id, button] : m_buttons) {
    if (button->m_hWnd) button->DestroyWindow();
    delete button;
  }
  m_buttons.clear();
}

void CKPDataTip::SetLockLook() {
  auto it = m_buttons.find(DATATIP_LOCK_BUTTON);
  if (it == m_buttons.end() || !it->second->m_hWnd) return;
  CQevButton* button = it->second;
  bool visible = button->IsWindowVisible();
  button->SetBitmaps(m_bLocked ? IDB_DATATIP_LOCKED : IDB_DATATIP_UNLOCKED);
  button->SetTooltipText(m_bLocked ? kUnlockTip : kLockTip);
  if (visible) button->Invalidate();
}

void CKPDataTip::OnButton(UINT nId) {
  if (nId == DATATIP_LOCK_BUTTON) {
    // The lock is held twice: m_bLocked governs layout, and the flag is what the mouse hook tests.
    // Both change together.
    m_bLocked = !m_bLocked;
    if (m_bLocked) m_dwFlags |= DATATIP_LOCKED;
    else m_dwFlags &= ~DATATIP_LOCKED;
    SetLockLook();
  } else if (nId == DATATIP_CLOSE_BUTTON) {
    m_bLocked = FALSE;
    Hide();
  }
}

void CKPDataTip::OnButtonCommand(UINT nId) {
  if (m_buttons.count(static_cast<WORD>(nId))) OnButton(nId);
}

void CKPDataTip::Show(int x, int y, LPCSTR lpszTitle, LPCSTR lpszText, CWnd* pOwner, DWORD dwFlags) {
  TipState& s = State();
  // The caller cannot set or clear the lock through the flags; the tip's present lock bit is
  // carried over.
  m_dwFlags = (dwFlags & ~DATATIP_LOCKED) | (m_dwFlags & DATATIP_LOCKED);
  const bool immediate = (dwFlags & DATATIP_IMMEDIATE) != 0;
  if (immediate && !m_bLocked) OnButton(DATATIP_LOCK_BUTTON);

  CPoint pt(x, y);
  // Only an anchored request with x of at least 1 uses the given point; others take the cursor
  // position. OnOpenDataTip relies on this when it passes 0,0.
  if (!(IsAnchored() && x >= 1)) {
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return;
    pt = cursor;
  }
  // Repeated calls for the same point do not restart the delay. They also leave the title and text
  // unchanged, unless the request is immediate.
  if (pt.x == m_x && pt.y == m_y && !immediate) return;
  m_x = pt.x;
  m_y = pt.y;
  m_strTitle = lpszTitle ? lpszTitle : "";
  // Must come before the offsets below, which use the width and height it computes.
  SetText(lpszText);
  if (immediate) {
    Place();
    return;
  }
  // A visible locked tip has taken the new text where it stands and needs no timer.
  if (m_hWnd && IsWindowVisible() && m_bLocked) return;
  if (m_nShowTimer) {
    KillTimer(m_nShowTimer);
    m_nShowTimer = 0;
  }
  if (!IsAnchored()) {
    CRect bounds;
    HWND owner = pOwner && ::IsWindow(pOwner->m_hWnd) ? pOwner->m_hWnd : ::GetDesktopWindow();
    ::GetWindowRect(owner, &bounds);
    CRect tip(m_x, m_y, m_x + m_nWidth + 14, m_y + m_nHeight + 14);
    tip.InflateRect(4, 2);
    CRect clipped;
    clipped.IntersectRect(&tip, &bounds);
    if (clipped.right < tip.right) {
      // Past the right edge the tip is shifted back: with tip.right at 1930 and the bounds ending
      // at 1920, the offset is -10 - 12 = -22. The cursor may then be beyond the tip's right side,
      // so the hover zone is widened by 10 there. The vertical case works alike.
      m_nOffsetX = clipped.right - tip.right - 12;
      s.marginX = 10;
    } else {
      m_nOffsetX = 14;
      s.marginX = 0;
    }
    if (clipped.bottom < tip.bottom) {
      m_nOffsetY = clipped.bottom - tip.bottom - 12;
      s.marginY = 10;
    } else {
      m_nOffsetY = 14;
      s.marginY = 0;
    }
  }
  if (!m_nShowTimer && m_hWnd)
    m_nShowTimer = SetTimer(reinterpret_cast<UINT_PTR>(this), IsAnchored() ? 250 : s.delayMs, nullptr);
}

void CKPDataTip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_nShowTimer || !m_nShowTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // The timer repeats by nature; stopping it here makes it fire once per request.
  KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  POINT cursor{};
  // A floating tip appears only if the cursor still rests on the point noted by Show.
  bool still = ::GetCursorPos(&cursor) && cursor.x == m_x && cursor.y == m_y;
  if (IsAnchored() || still) Place();
}

void CKPDataTip::SetText(LPCSTR lpszText) {
  TipState& s = State();
  m_strText = lpszText ? lpszText : "";
  if (!m_pEdit || !m_pEdit->m_hWnd) return;
  // The longest line (the first of equal lengths) sets the width.
  std::string all(m_strText.GetString(), static_cast<size_t>(m_strText.GetLength()));
  std::string longest;
  size_t pos = 0;
  for (;;) {
    size_t end = all.find('\r', pos);
    std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Lines are split at '\r', so the '\n' of a "\r\n" pair would open the next line and is
    // dropped before measuring.
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    if (line.size() > longest.size()) longest = line;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  {
    CClientDC dc(m_pEdit);
    CFont* old = dc.SelectObject(&m_textFont);
    CSize ext = dc.GetTextExtent(longest.c_str(), static_cast<int>(longest.size()));
    // An empty text still needs a line height, which is taken from a sample letter.
    if (longest.empty()) ext.cy = dc.GetTextExtent("A", 1).cy;
    dc.SelectObject(old);
    s.charExtent = ext;
    m_nWidth = ext.cx + 16;
  }
  CRect desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  // The width is kept between 130 and half the desktop: on a desktop 1920 wide, at most 960.
  // Longer lines wrap in the edit.
  m_nWidth = std::max(m_nWidth, 130);
  m_nWidth = std::min(m_nWidth, desktop.Width() / 2);

  // The edit breaks lines at "\r\n"; the texts separate them by "\r".
  std::string shown;
  for (size_t i = 0; i < all.size(); ++i) {
    shown += all[i];
    // "a\rb" becomes "a\r\nb", while "a\r\nb" is left alone.
    if (all[i] == '\r' && (i + 1 >= all.size() || all[i + 1] != '\n')) shown += '\n';
  }
  // The width is set before the text, because the line count below includes wrapped lines.
  m_pEdit->SetWindowPos(nullptr, 0, 0, m_nWidth + 4, m_rcClient.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pEdit->SetWindowText(shown.c_str());
  int lines = m_pEdit->GetLineCount();
  if (lines > s.maxLines) {
    m_pEdit->ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
    m_pEdit->ShowScrollBar(SB_VERT, TRUE);
    lines = s.maxLines;
  } else {
    m_pEdit->ShowScrollBar(SB_VERT, FALSE);
    m_pEdit->ModifyStyle(WS_VSCROLL, 0, SWP_FRAMECHANGED);
  }
  // Only the lines on show count: with a line height of 12 and 20 lines under a limit of 8, the
  // edit gets 96 pixels and the title strip is added to that.
  m_nHeight = s.charExtent.cy * lines + DATATIP_TITLE_HEIGHT;
  // An anchored tip is laid out by Place, which first works out its corner from the final size.
  if (!IsAnchored()) MoveTip(CPoint(0, 0));
}

void CKPDataTip::MoveTip(CPoint) {
  if (!m_hWnd) return;
  // A locked tip keeps its place, which the user may have chosen by dragging, and changes only its
  // size.
  if (m_bLocked) {
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    CRect rc(m_x, m_y, m_x + m_nWidth, m_y + m_nHeight);
    // The window is larger than the measured size by 4 pixels at each side and 2 at top and
    // bottom: a width of 130 gives 138.
    rc.InflateRect(4, 2);
    rc.OffsetRect(m_nOffsetX, m_nOffsetY);
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  GetClientRect(&m_rcClient);
  if (m_pEdit && m_pEdit->m_hWnd)
    m_pEdit->SetWindowPos(nullptr, 0, DATATIP_TITLE_HEIGHT, m_rcClient.Width(),
                          std::max(0, m_rcClient.Height() - DATATIP_TITLE_HEIGHT), SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_bLocked) {
    // Starts at 15 to leave out the lock button, which fills the first 14 pixels.
    CRect strip(15, 0, m_rcClient.right, DATATIP_TITLE_HEIGHT);
    InvalidateRect(&strip, FALSE);
  }
}

// The limit of placement in screen coordinates: the main window's client area, else the screen.
static CRect PlacementLimit() {
  CRect limit;
  CWnd* main = AfxGetMainWnd();
  if (main && ::IsWindow(main->m_hWnd)) {
    main->GetClientRect(&limit);
    main->ClientToScreen(&limit);
  } else {
    limit.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  }
  return limit;
}

void CKPDataTip::Place() {
  if (!m_hWnd) return;
  TipState& s = State();
  // One active tip at a time: the previous one is hidden first, even when it is this same tip
  // being placed again.
  if (s.active) {
    // Hiding unlocks; an immediate tip placed again stays locked as it was shown.
    bool relock = s.active == this && m_bLocked && (m_dwFlags & DATATIP_IMMEDIATE);
    s.active->Hide();
    if (relock) OnButton(DATATIP_LOCK_BUTTON);
  }
  CRect limit = PlacementLimit();
  CPoint pt(m_x, m_y);
  if (IsAnchored()) {
    int left = m_x, top = m_y;
    // The flags say which part of the tip lies on the anchor point. With H_END at x = 500 and a
    // width of 130, the left edge is 370.
    if (m_dwFlags & DATATIP_H_START) left = m_x;
    else if (m_dwFlags & DATATIP_H_END) left = m_x - m_nWidth;
    else if (m_dwFlags & DATATIP_H_CENTER) left = m_x - m_nWidth / 2;
    if (m_dwFlags & DATATIP_V_START) top = m_y;
    else if (m_dwFlags & DATATIP_V_END) top = m_y - m_nHeight;
    else if (m_dwFlags & DATATIP_V_CENTER) top = m_y - m_nHeight / 2;
    int right = left + m_nWidth, bottom = top + m_nHeight;
    // Pushes the tip back inside the limit with 2 pixels to spare: a right edge of 1030 against a
    // limit of 1000 gives -32.
    m_nOffsetX = left < limit.left ? limit.left - left + 2 : right > limit.right ? limit.right - right - 2 : 0;
    m_nOffsetY = top < limit.top ? limit.top - top + 2 : bottom > limit.bottom ? limit.bottom - bottom - 2 : 0;
    CPoint keep(m_x, m_y);
    // MoveTip reads the position from these members, so the computed corner is lent to them for
    // the call. The request point is then restored, because Show compares the next request with
    // it.
    m_x = left, m_y = top;
    MoveTip(CPoint(0, 0));
    m_x = keep.x, m_y = keep.y;
    pt = CPoint(left, top);
  }
  // The 4 and 2 match the enlargement in MoveTip, so both arrive at the same corner.
  int left = pt.x - 4 + m_nOffsetX;
  int top = pt.y - 2 + m_nOffsetY;
  if (left + m_nWidth + 2 > limit.right) left = limit.right - m_nWidth - 2;
  if (top + m_nHeight + 2 > limit.bottom) top = limit.bottom - m_nHeight - 2;
  SetWindowPos(&wndTop, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The title strip is painted under the buttons: they are painted again after it.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Set last, since the Hide call above clears it.
  s.active = this;
}

void CKPDataTip::Hide() {
  if (!m_hWnd) return;
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
  // A pending show is dropped too, so the tip does not come up after it was hidden.
  if (m_nShowTimer) {
    KillTimer(m_nShowTimer);
    m_nShowTimer = 0;
  }
  // Hiding ends the lock, so the next ordinary request starts unlocked.
  if (m_bLocked) {
    m_bLocked = FALSE;
    m_dwFlags &= ~DATATIP_LOCKED;
    SetLockLook();
  }
  State().active = nullptr;
}

void CKPDataTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect strip(0, 0, client.right, DATATIP_TITLE_HEIGHT);
  dc.FillSolidRect(&strip, *GetTitleBkColor());
  CFont* old = dc.SelectObject(&m_titleFont);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(*GetTitleTextColor());
  dc.DrawText(m_strTitle, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
  // The window does not clip its children: the buttons on the strip are painted after it.
  for (auto& [id, button] : m_buttons)
    if (button->m_hWnd && button->IsWindowVisible()) button->Invalidate(FALSE);
}

void CKPDataTip::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  CPoint screen = point;
  ClientToScreen(&screen);
  // Posted as a caption press, so the title strip drags the window although it has no real
  // caption.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

HBRUSH CKPDataTip::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (m_pEdit && pWnd && pWnd->m_hWnd == m_pEdit->m_hWnd) {
    pDC->SetTextColor(*GetTextColor());
    pDC->SetBkColor(*GetTextBkColor());
    // The module state keeps ownership of this brush; the edit only paints with it.
    return State().editBrush;
  }
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CKPDataTip::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (cx == 0 && cy == 0) return;
  auto it = m_buttons.find(DATATIP_CLOSE_BUTTON);
  // Keeps the close button at the right edge: a client width of 140 puts it at 126.
  if (it != m_buttons.end() && it->second->m_hWnd)
    it->second->SetWindowPos(nullptr, cx - 14, 0, 14, 14, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CKPDataTip::OnOpenDataTip(WPARAM wParam, LPARAM lParam) {
  // The record is read through a pointer, so the message has to be sent within this process, not
  // posted with a short-lived record. ShowDataTip sends the same message number to a control's
  // parent with a CString pointer instead. The result is 1 when the text was passed to Show.
  auto* record = reinterpret_cast<DataTipOpenRecord*>(lParam);
  if (!record || record->strText.IsEmpty()) return 0;
  Show(0, 0, record->strTitle, record->strText, CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), 0);
  return 1;
}

// ---- The shared tip ----

CKPDataTip* GetSharedDataTip() {
  TipState& s = State();
  if (s.ownerThread && s.ownerThread != ::GetCurrentThreadId()) return nullptr;
  if (s.shared && ::IsWindow(s.shared->m_hWnd)) return s.shared;
  // Reached when the object is left but its window is gone; a new tip takes its place.
  delete s.shared;
  s.shared = nullptr;
  auto* tip = new CKPDataTip;
  if (!tip->Create(AfxGetMainWnd(), 0)) {
    delete tip;
    return nullptr;
  }
  s.shared = tip;
  if (s.lookTextFont || s.lookTitleFont) {
    // Temporary fonts are enough, as SetLook copies their description. The colours are passed as
    // null because their pointers already stand in the module state.
    CFont text, title;
    if (s.lookTextFont) text.CreateFontIndirect(&s.textFont);
    if (s.lookTitleFont) title.CreateFontIndirect(&s.titleFont);
    s.lookTextFont = s.lookTitleFont = false;
    tip->SetLook(text.GetSafeHandle() ? &text : nullptr, title.GetSafeHandle() ? &title : nullptr, nullptr, nullptr,
                 nullptr, nullptr);
  }
  return tip;
}

CKPDataTip* ShowDataTip(int x, int y, LPCSTR lpszTitle, LPCSTR lpszText, DWORD dwFlags, CWnd* pOwner, BOOL bClose) {
  TipState& s = State();
  // The tip, its timer and its hooks live on the thread that made them.
  if (s.ownerThread && s.ownerThread != ::GetCurrentThreadId()) return nullptr;
  if (bClose) {
    // Closing never creates a tip; with none there, nothing happens.
    if (s.shared && ::IsWindow(s.shared->m_hWnd)) s.shared->Hide();
    return nullptr;
  }
  CKPDataTip* tip = GetSharedDataTip();
  if (!tip) return nullptr;
  CString title = lpszTitle ? lpszTitle : "";
  CString text = lpszText ? lpszText : "";
  if (!(dwFlags & DATATIP_CONTROL)) {
    tip->Show(x, y, title, text, pOwner, dwFlags);
    return tip;
  }
  // For a control, a missing title is taken from its window text and a missing text from the tip
  // file. The key there is the control's identifier; the section name is filled in by the parent
  // window.
  if (title.IsEmpty() && pOwner && pOwner->m_hWnd) pOwner->GetWindowText(title);
  if (text.IsEmpty()) {
    CString key;
    key.Format("%i", pOwner ? pOwner->GetDlgCtrlID() : 0);
    CString section;
    HWND parent = pOwner && pOwner->m_hWnd ? ::GetParent(pOwner->m_hWnd) : nullptr;
    if (parent) {
      ::SendMessage(parent, GetOpenDataTipMessage(), 0, reinterpret_cast<LPARAM>(&section));
      // A parent that gives no section name has no tips for its controls.
      if (section.IsEmpty()) return nullptr;
    }
    CString file = GetDialogTipFile();
    text = GetIniString(section, key, "", file);
    if (text.GetLength() > 255) text = text.Left(255);
    // An unknown control gets an entry holding its title, ready to be edited. Until that is done,
    // a button titled "OK" reads back "OK", which equals the title, and shows no tip.
    if (text.IsEmpty()) WriteIniString(section, key, title, file);
    if (text.CompareNoCase(title) == 0) text.Empty();
  }
  // The main window, not the control, is passed as owner, so a floating tip is fitted to the main
  // window's bounds.
  if (!text.IsEmpty()) tip->Show(x, y, title, text, AfxGetMainWnd(), dwFlags);
  return tip;
}

void BroadcastColorChange(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBk, COLORREF* pText,
                          COLORREF* pTitleBk, COLORREF* pTitleText) {
  TipState& s = State();
  if (s.ownerThread && s.ownerThread != ::GetCurrentThreadId()) return;
  if (s.shared && ::IsWindow(s.shared->m_hWnd)) {
    s.shared->SetLook(pTextFont, pTitleFont, pTextBk, pText, pTitleBk, pTitleText);
    return;
  }
  // The look is set at start-up, long before any tip shows (many runs never show one): it is
  // kept for the shared tip, made when it is first needed, instead of making the tip now.
  if (pTextBk) s.textBk = pTextBk;
  if (pText) s.text = pText;
  if (pTitleBk) s.titleBk = pTitleBk;
  if (pTitleText) s.titleText = pTitleText;
  // The font description is copied at once, so the caller's font need not last until the tip is
  // made; the colour variables must.
  if (pTextFont && pTextFont->GetLogFont(&s.textFont)) s.lookTextFont = true;
  if (pTitleFont && pTitleFont->GetLogFont(&s.titleFont)) s.lookTitleFont = true;
}
