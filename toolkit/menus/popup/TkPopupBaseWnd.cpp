/*
 * Runs the opening animation of a popup window and answers the messages that keep it from being
 * activated like an ordinary window. StartAnimation chooses a kind and sets a timer; each tick
 * calls AnimationStep, which advances the percent and asks for a repaint until the animation is
 * finished, then plays the end sound, stops the timer and frees the bitmaps. Until then OnPaint
 * shows an off-screen picture, and afterwards it calls DoPaint on the window itself.
 */
#include "toolkit/menus/popup/TkPopupBaseWnd.h"

#include <cstdlib>
#include <cstring>

#include "platform/backend/Backend.h"
#include "platform/win/TimerClock.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/commands/TkSoundPlayer.h"

IMPLEMENT_DYNCREATE(CTkPopupBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CTkPopupBaseWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCPAINT()
  ON_WM_NCCALCSIZE()
  ON_WM_SIZE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEACTIVATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

TkPopupSettings& TkPopupGlobalSettings() {
  static TkPopupSettings settings;
  return settings;
}

CTkPopupBaseWnd::CTkPopupBaseWnd() {
  m_nAnimation = TkPopupGlobalSettings().nDefaultAnimation;
  // There is no window yet, so IsOverVisibleScreen answers true here; StartAnimation makes the
  // choice again.
  InitAnimationType();
  m_rcExclude.SetRectEmpty();
}

CTkPopupBaseWnd::~CTkPopupBaseWnd() { FreeAnimationBitmaps(); }

BOOL CTkPopupBaseWnd::DestroyWindow() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return TRUE;
  return CWnd::DestroyWindow();
}

CObject* CTkPopupBaseWnd::GetCombineOwner() const {
  // The cast makes sense only for a cookie that holds an object pointer, which m_bCookieIsOwner
  // tells.
  if (!m_bCookieIsOwner || !m_nCombineCookie) return nullptr;
  return reinterpret_cast<CObject*>(m_nCombineCookie);
}

void CTkPopupBaseWnd::InitAnimationType() {
  m_nPercent = 0;
  m_nPrevPercent = 0;
  // Runs ahead of the range check, so that a kind put into m_nAnimation here is checked as well.
  OnQueryAnimationType(m_nAnimation);
  if ((m_nAnimation < 0 || m_nAnimation > 10) && m_nAnimation != TKANIM_CONTENT_DISPLAY &&
      m_nAnimation != TKANIM_CONTENT_EXPAND)
    m_nAnimation = TKANIM_NONE;
  if (m_nAnimation == TKANIM_RANDOM) {
    // The draw gives 0 to 10, and 0 and 1 both turn into fade, which therefore comes up more often
    // than any other kind.
    m_nAnimation = std::rand() % 11;
    if (m_nAnimation == 0 || m_nAnimation == 1) m_nAnimation = TKANIM_FADE;
  }
  const bool bContentKind = m_nAnimation == TKANIM_CONTENT_DISPLAY || m_nAnimation == TKANIM_CONTENT_EXPAND;
  if (CTkPaintManager::GetScreenBitsPerPixel() <= 8 && !bContentKind) {
    m_nAnimation = TKANIM_NONE;
    // Set here because the return skips the code at the end that keeps this bit in step with the
    // kind.
    m_nState |= 1;
    return;
  }
  // Without a view of the whole screen under it (a display backend sees only the program's
  // own windows) a popup cannot blend with what lies beneath: it shows its content plainly.
  if (m_nAnimation > TKANIM_NONE && !IsOverVisibleScreen()) m_nAnimation = TKANIM_CONTENT_DISPLAY;
  if (m_nAnimation == TKANIM_NONE)
    m_nState |= 1;
  else
    m_nState &= ~1;
}

void CTkPopupBaseWnd::StartAnimation() {
  InitAnimationType();
  if (m_nAnimation != TKANIM_NONE && m_hWnd) {
    SetTimer(TKPOPUP_TIMER_ANIMATION, kAnimationTickMs, nullptr);
    m_dwAnimationTick = QGetTimerClock().Now();
  }
}

void CTkPopupBaseWnd::CatchUpAnimation() {
  const DWORD now = QGetTimerClock().Now();
  // The unsigned difference stays right when the clock wraps. The tick moves on by one whole
  // interval per round, not to now, so after three and a half intervals up to three steps run and
  // the half counts towards the next.
  while (m_hWnd && !IsAnimationFinished() && now - m_dwAnimationTick >= kAnimationTickMs) {
    m_dwAnimationTick += kAnimationTickMs;
    AnimationStep();
  }
}

void CTkPopupBaseWnd::FinishAnimation() {
  if (IsAnimationFinished()) return;
  m_nPrevPercent = m_nPercent;
  m_nPercent = 100;
  // With the bit set first, AnimationStep skips its advance and goes straight to the closing work.
  m_nState |= 1;
  AnimationStep();
}

bool CTkPopupBaseWnd::IsOverVisibleScreen() const {
  if (!m_hWnd || strcmp(QGetBackend().Name(), "headless") == 0) return true;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  // GetShadowSize would not do here: it asks IsShadowEnabled, which calls this method again
  // without end. The area grows only to the right and below.
  const int nShadow = ToolkitAutoPtrGet()->GetPopupShadowSize();
  rc.right += nShadow;
  rc.bottom += nShadow;
  return ::QIsOverOwnWindows(&rc) != FALSE;
}

bool CTkPopupBaseWnd::IsShadowEnabled() const { return TkPopupGlobalSettings().bMenuShadows && IsOverVisibleScreen(); }

int CTkPopupBaseWnd::GetShadowSize() const {
  return IsShadowEnabled() ? ToolkitAutoPtrGet()->GetPopupShadowSize() : 0;
}

CRect CTkPopupBaseWnd::GetContentArea() const {
  CRect rc(0, 0, 0, 0);
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  return rc;
}

void CTkPopupBaseWnd::FreeAnimationBitmaps() {
  m_bmpSnapshot.DeleteObject();
  m_bmpContent.DeleteObject();
  m_bmpWork.DeleteObject();
  // The pixels belong to the deleted bitmaps. PaintAnimationFrame takes a null m_pContentBits as
  // the sign to prepare a new set.
  m_pSnapshotBits = m_pContentBits = m_pWorkBits = nullptr;
}

bool CTkPopupBaseWnd::PrepareAnimationBitmaps(CDC& dc) {
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return false;
  const int cx = rc.Width(), cy = rc.Height();
  HBITMAP hSnapshot = CTkMemoryDC::CreateDib32(cx, cy, &m_pSnapshotBits);
  HBITMAP hContent = CTkMemoryDC::CreateDib32(cx, cy, &m_pContentBits);
  HBITMAP hWork = CTkMemoryDC::CreateDib32(cx, cy, &m_pWorkBits);
  if (!hSnapshot || !hContent || !hWork) {
    // All three or none: a partial set is undone, so that a non-null m_pContentBits means a
    // complete one.
    for (HBITMAP h : {hSnapshot, hContent, hWork})
      if (h) ::DeleteObject(h);
    m_pSnapshotBits = m_pContentBits = m_pWorkBits = nullptr;
    return false;
  }
  m_bmpSnapshot.Attach(hSnapshot);
  m_bmpContent.Attach(hContent);
  m_bmpWork.Attach(hWork);
  // The popup's window shows what lies under it until it paints: that is the snapshot.
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOld = mem.SelectObject(&m_bmpSnapshot);
  mem.BitBlt(0, 0, cx, cy, &dc, 0, 0, SRCCOPY);
  mem.SelectObject(&m_bmpContent);
  // Content starts as the snapshot, so whatever DoPaint leaves alone shows the screen beneath.
  // Rows of 32-bit pixels have no padding, so one copy covers the picture.
  memcpy(m_pContentBits, m_pSnapshotBits, size_t(cx) * size_t(cy) * 4);
  memcpy(m_pWorkBits, m_pSnapshotBits, size_t(cx) * size_t(cy) * 4);
  DoPaint(mem, false);
  // A bitmap still selected into a device context cannot be deleted or selected into another one.
  mem.SelectObject(pOld);
  return true;
}

void CTkPopupBaseWnd::PaintAnimationFrame(CDC& dc) {
  // A plain popup shows its finished content over the screen it was captured from; menus
  // compose the frames of every kind.
  if (!m_pContentBits && !PrepareAnimationBitmaps(dc)) return;
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOld = mem.SelectObject(&m_bmpContent);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
}

void CTkPopupBaseWnd::AnimationStep() {
  if (!IsAnimationFinished()) {
    if ((m_nAnimation >= TKANIM_SLIDE_DIAGONAL && m_nAnimation <= TKANIM_HOLES) ||
        m_nAnimation == TKANIM_CONTENT_EXPAND) {
      m_nPrevPercent = m_nPercent;
      // The percent runs 20, 40, 60, 80, 100; the sixth step reaches 120 and ends the animation,
      // so the frame at 100 still gets its turn.
      m_nPercent += 20;
      if (m_nPercent > 100) m_nState |= 1;
    } else if (m_nAnimation == TKANIM_CONTENT_DISPLAY) {
      m_nState |= 1;
    }
  }
  if (!IsAnimationFinished()) {
    if (m_hWnd) Invalidate(FALSE);
    return;
  }
  if (!IsDisplayOnly() && m_nEndSound) {
    TkSoundPlayer()->PlayMenuSound(m_nEndSound);
    // Cleared so that a later pass through this ending stays silent until a new sound is set.
    m_nEndSound = 0;
  }
  if (m_hWnd) KillTimer(TKPOPUP_TIMER_ANIMATION);
  m_nAnimation = TkPopupGlobalSettings().nDefaultAnimation;
  // No frame needs the bitmaps any more: the repaint requested below goes through DoPaint.
  FreeAnimationBitmaps();
  OnAnimationFinished();
  if (m_hWnd) Invalidate(FALSE);
}

// ---- Messages ----

void CTkPopupBaseWnd::OnPaint() {
  if (!IsWindowVisible()) {
    // Validate, so that the window does not ask again.
    CPaintDC dc(this);
    return;
  }
  CPaintDC dc(this);
  // Keeps the popup's own drawing off its child windows.
  ExcludeChildrenFromClip(&dc, this);
  if (IsAnimationFinished())
    DoPaint(dc, true);
  else
    PaintAnimationFrame(dc);
}

// Claims the background as erased, so that nothing is wiped before painting; the snapshot relies
// on those untouched pixels.
BOOL CTkPopupBaseWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTkPopupBaseWnd::OnNcPaint() {}

// Leaving the proposed rectangle unchanged makes the client area cover the whole window.
void CTkPopupBaseWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {}

void CTkPopupBaseWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Invalidate();
}

BOOL CTkPopupBaseWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (IsContextHelpMode()) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

int CTkPopupBaseWnd::OnMouseActivate(CWnd*, UINT, UINT) {
  if (IsDisplayOnly()) {
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return MA_NOACTIVATE;
  }
  HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
  // A click passes only when a visible child lies under the pointer; anywhere else it is swallowed
  // and the popup stays inactive.
  if (!hChild) return MA_NOACTIVATEANDEAT;
  POINT pt;
  ::GetCursorPos(&pt);
  for (; hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    RECT rc;
    ::GetWindowRect(hChild, &rc);
    if (::IsWindowVisible(hChild) && ::PtInRect(&rc, pt)) return MA_ACTIVATE;
  }
  return MA_NOACTIVATEANDEAT;
}

void CTkPopupBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TKPOPUP_TIMER_ANIMATION) {
    // Restarts the measure, so that CatchUpAnimation does not repeat the step made here.
    m_dwAnimationTick = QGetTimerClock().Now();
    AnimationStep();
    return;
  }
  if (nIDEvent == TKPOPUP_TIMER_SHOW_TIP) {
    // The timer would keep firing, but the tip is shown once; SW_SHOWNA shows it without taking
    // the activation.
    KillTimer(TKPOPUP_TIMER_SHOW_TIP);
    ShowWindow(SW_SHOWNA);
    Invalidate();
    UpdateWindow();
    return;
  }
  CWnd::OnTimer(nIDEvent);
}
