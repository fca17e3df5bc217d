#include "tools/common/CatchScreenDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/Paths.h"
#include "platform/gdi/BitmapToCover.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

namespace {

constexpr int kBandHeight = 25;  // one line of title or source
constexpr int kTipWidth = 180;   // the tip box's room at the right edge

// The tip texts of the states, each after three empty lines that leave room for the picture of
// the tip box's background.
constexpr char kTipIdle[] = "\r\n\r\n\r\n\xA1\xA4\xB0\xB4\xCF\xC2\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xB2\xBB\xB7\xC5\xD1\xA1\xD4\xF1\xBD\xD8\xC8\xA1\r\n \xB7\xB6\xCE\xA7\r\n\xA1\xA4\xB0\xB4""ESC\xBC\xFC\xCD\xCB\xB3\xF6";  // \r\n\r\n\r\n·按下鼠标左键不放选择截取\r\n 范围\r\n·按ESC键退出
constexpr char kTipDrawing[] = "\r\n\r\n\r\n\xA1\xA4\xCB\xC9\xBF\xAA\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xC8\xB7\xB6\xA8\xBD\xD8\xC8\xA1\xB7\xB6\xCE\xA7\r\n\xA1\xA4\xB0\xB4""ESC\xBC\xFC\xCD\xCB\xB3\xF6";  // \r\n\r\n\r\n·松开鼠标左键确定截取范围\r\n·按ESC键退出
constexpr char kTipSelected[] =
    "\r\n\r\n\r\n\xA1\xA4\xD3\xC3\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xB5\xF7\xD5\xFB\xBD\xD8\xC8\xA1\xB7\xB6\xCE\xA7\xB5\xC4\r\n \xB4\xF3\xD0\xA1\xBA\xCD\xCE\xBB\xD6\xC3\r\n\xA1\xA4\xBD\xD8\xC8\xA1\xB7\xB6\xCE\xA7\xC4\xDA\xCB\xAB\xBB\xF7\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xB1\xA3\xB4\xE6\r\n \xCD\xBC\xCF\xF1\xA3\xAC\xBD\xE1\xCA\xF8\xB2\xD9\xD7\xF7\r\n"  // \r\n\r\n\r\n·用鼠标左键调整截取范围的\r\n 大小和位置\r\n·截取范围内双击鼠标左键保存\r\n 图像，结束操作\r\n
    "\xA1\xA4\xB5\xE3\xBB\xF7\xCA\xF3\xB1\xEA\xD3\xD2\xBC\xFC\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1";  // ·点击鼠标右键重新选择

CRect NoSelection() { return CRect(-1, -1, -1, -1); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The tracker

CCaptureTracker::CCaptureTracker() : CRectTracker(NoSelection(), solidLine | resizeInside) {}

HCURSOR CCaptureTracker::CursorOfHit(int nHit) {
  switch (nHit) {
    case hitTopLeft:
    case hitBottomRight: return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case hitTopRight:
    case hitBottomLeft: return ::LoadCursor(nullptr, IDC_SIZENESW);
    case hitTop:
    case hitBottom: return ::LoadCursor(nullptr, IDC_SIZENS);
    case hitLeft:
    case hitRight: return ::LoadCursor(nullptr, IDC_SIZEWE);
    case hitMiddle: return ::LoadCursor(nullptr, IDC_HAND);
    default: return nullptr;
  }
}

BOOL CCaptureTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const {
  if (!pWnd || nHitTest != HTCLIENT) return FALSE;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(pWnd->GetSafeHwnd(), &p);
  const int nHit = HitTest(p);
  if (nHit < 0) return FALSE;
  ::SetCursor(CursorOfHit(NormalizeHit(nHit)));
  return TRUE;
}

void CCaptureTracker::DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd* pWnd) {
  // The dialog paints the frame over its frozen picture; a frame of the tracker's own would be
  // wiped by that painting.
  auto* pDialog = dynamic_cast<CCatchScreenDlg*>(pWnd);
  if (!pDialog) return;
  pDialog->RefreshCapture();
  pDialog->SendMessage(WM_MOUSEMOVE, 0, 0);
}

void CCaptureTracker::Draw(CDC* pDC) const {
  const int nSaved = pDC->SaveDC();
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
  CRect r = m_rect;
  r.NormalizeRect();
  CGdiObject* pOldPen = pDC->SelectStockObject(WHITE_PEN);
  CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
  pDC->SetROP2(R2_XORPEN);
  auto frame = [pDC](const CRect& f) {
    pDC->MoveTo(f.left, f.top);
    pDC->LineTo(f.right, f.top);
    pDC->LineTo(f.right, f.bottom);
    pDC->LineTo(f.left, f.bottom);
    pDC->LineTo(f.left, f.top);
  };
  r.InflateRect(1, 1);
  frame(r);
  const UINT nMask = GetHandleMask();
  for (int i = 0; i < 8; ++i) {
    if (!(nMask & (1u << i))) continue;
    CRect h;
    GetHandleRect(i, &h);
    pDC->FillSolidRect(&h, RGB(0, 0, 0));
    frame(h);
  }
  if (pOldPen) pDC->SelectObject(pOldPen);
  if (pOldBrush) pDC->SelectObject(pOldBrush);
  pDC->RestoreDC(nSaved);
}

// ---------------------------------------------------------------------------------------------
// The tip box

BEGIN_MESSAGE_MAP(CCaptureTipEdit, CQevEdit)
  ON_WM_MOUSEMOVE()
  ON_WM_SETFOCUS()
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CCaptureTipEdit::OnMouseMove(UINT, CPoint) {
  // Out of the user's way: it moves to the other top corner.
  CRect r;
  GetWindowRect(&r);
  const int x = m_nAtLeft ? 10 : m_nScreenWidth - kTipWidth;
  m_nAtLeft = !m_nAtLeft;
  SetWindowPos(nullptr, x, 10, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCaptureTipEdit::OnSetFocus(CWnd* pOldWnd) {
  CQevEdit::OnSetFocus(pOldWnd);
  ::HideCaret(GetSafeHwnd());
}

HBRUSH CCaptureTipEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;
}

BOOL CCaptureTipEdit::OnEraseBkgnd(CDC* pDC) {
  // The text shows from its start; moving a selection that is already there would only ask for
  // another painting.
  int nStart = 0, nEnd = 0;
  GetSel(nStart, nEnd);
  if (nStart != 0 || nEnd != 0) {
    SetSel(0, 0);
    SendMessage(EM_SCROLLCARET, 0, 0);
  }
  // The tip is erased on every mouse move over the screen: the picture is loaded once.
  if (m_picture.GetSafeHandle() || m_picture.LoadBitmap(IDB_CAPTURE_TIP)) {
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap* pOld = memory.SelectObject(&m_picture);
    CRect rc;
    GetClientRect(&rc);
    pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(pOld);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The dialog

BEGIN_MESSAGE_MAP(CCatchScreenDlg, CQevBaseDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_BN_CLICKED(IDC_CAPTURE_SAVE, OnSaveClicked)
END_MESSAGE_MAP()

CCatchScreenDlg::CCatchScreenDlg(CWnd* pParent) : CQevBaseDialog(IDD_CATCH_SCREEN, pParent) {
  m_hCaptureCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_CAPTURE_CURSOR));
  m_nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  m_nScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  m_tipEdit.m_nScreenWidth = m_nScreenWidth;
  m_hSnapshot = MakeCaptureBitmap(CRect(0, 0, m_nScreenWidth, m_nScreenHeight), FALSE);
  m_rgnUpdate.CreateRectRgn(0, 0, 50, 50);
}

CCatchScreenDlg::~CCatchScreenDlg() {
  if (m_hSnapshot) ::DeleteObject(m_hSnapshot);
}

void CCatchScreenDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CAPTURE_TIP, m_tipEdit);
}

BOOL CCatchScreenDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetWindowPos(&CWnd::wndTopMost, 0, 0, m_nScreenWidth, m_nScreenHeight, SWP_SHOWWINDOW);
  CRect rcTip;
  m_tipEdit.GetWindowRect(&rcTip);
  m_tipEdit.SetWindowPos(nullptr, 10, 10, rcTip.Width(), rcTip.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateTipText();
  SetDlgItemText(IDC_CAPTURE_TITLE, m_strTitle);
  SetDlgItemText(IDC_CAPTURE_SOURCE, m_strSource);
  ShowAnnotation(FALSE);
  return TRUE;
}

BOOL CCatchScreenDlg::PreTranslateMessage(MSG* pMsg) {
  // Esc steps back whichever control has the focus: the tip box is a multi-line edit that would
  // keep the key.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    OnCancel();
    return TRUE;
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CCatchScreenDlg::ShowAnnotation(BOOL bShow) {
  for (int nId : {IDC_CAPTURE_TITLE, IDC_CAPTURE_SOURCE, IDC_CAPTURE_PROMPT, IDC_CAPTURE_SAVE})
    if (CWnd* pControl = GetDlgItem(nId)) pControl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CCatchScreenDlg::RefreshCapture() {
  if (!::IsWindow(GetSafeHwnd())) return;
  CRect rcWindow, rcTip;
  GetWindowRect(&rcWindow);
  CRgn whole, tip;
  whole.CreateRectRgnIndirect(&rcWindow);
  if (m_bButtonDown || !::IsWindow(m_tipEdit.GetSafeHwnd())) {
    m_rgnUpdate.CopyRgn(&whole);
  } else {
    m_tipEdit.GetWindowRect(&rcTip);
    tip.CreateRectRgnIndirect(&rcTip);
    m_rgnUpdate.CombineRgn(&whole, &tip, RGN_DIFF);
  }
  InvalidateRgn(&m_rgnUpdate, TRUE);
}

void CCatchScreenDlg::UpdateTipText() {
  LPCSTR pszText = "";
  if (!m_bDrawing && !m_bSelected)
    pszText = kTipIdle;
  else if (m_bDrawing && m_bSelected)
    pszText = kTipDrawing;
  else if (m_bSelected)
    pszText = kTipSelected;
  if (!::IsWindow(m_tipEdit.GetSafeHwnd())) return;
  m_tipEdit.ShowWindow(m_bButtonDown ? SW_HIDE : SW_SHOW);
  // Called on every mouse move: the text is set, and the tip painted again, only when it changes.
  CString strShown;
  m_tipEdit.GetWindowText(strShown);
  if (strShown != pszText) m_tipEdit.SetWindowText(pszText);
}

BOOL CCatchScreenDlg::OnEraseBkgnd(CDC* pDC) {
  // The dialog always shows the frozen screen.
  if (!m_hSnapshot) return TRUE;
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  HGDIOBJ hOld = ::SelectObject(memory.GetSafeHdc(), m_hSnapshot);
  CRect rc;
  GetClientRect(&rc);
  pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
  ::SelectObject(memory.GetSafeHdc(), hOld);
  return TRUE;
}

void CCatchScreenDlg::OnPaint() {
  CPaintDC dc(this);
  if (m_bButtonDown && m_bSelected) {
    CRect rcOuter;
    m_tracker.GetTrueRect(&rcOuter);
    DrawInfoBox(rcOuter);
  }
  if (m_bSelected) m_tracker.Draw(&dc);
}

CRect CCatchScreenDlg::InfoBoxRect(CPoint p, int nLabelWidth, int nLineHeight, int nScreenWidth) {
  CRect r(p.x + 3, p.y - 6 * nLineHeight - 3, p.x + nLabelWidth + 3, p.y - 3);
  if (p.x + nLabelWidth >= nScreenWidth) {
    r.left = p.x - nLabelWidth - 3;
    r.right = p.x - 3;
  }
  if (p.y - 6 * nLineHeight <= 0) {
    r.top = p.y + 3;
    r.bottom = p.y + 6 * nLineHeight + 3;
  }
  return r;
}

void CCatchScreenDlg::DrawInfoBox(const CRect& rcOuter) {
  CClientDC dc(this);
  dc.SetTextColor(RGB(147, 147, 147));
  CFont font;
  font.CreatePointFont(90, "\xCB\xCE\xCC\xE5", &dc);  // 宋体
  CFont* pOldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  CPoint p;
  ::GetCursorPos(&p);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const int nLine = tm.tmHeight + tm.tmExternalLeading;
  const int nWidth = dc.GetTextExtent(CString("\xB6\xA5\xB5\xE3\xCE\xBB\xD6\xC3  ")).cx;  // 顶点位置  
  const CRect box = InfoBoxRect(p, nWidth, nLine, dc.GetDeviceCaps(HORZRES));
  CGdiObject* pOldBrush = dc.SelectStockObject(WHITE_BRUSH);
  dc.Rectangle(&box);
  CString lines[6];
  lines[0] = " \xB6\xA5\xB5\xE3\xCE\xBB\xD6\xC3 ";  //  顶点位置 
  lines[1].Format(" (%d,%d)", rcOuter.left, rcOuter.top);
  lines[2] = " \xBE\xD8\xD0\xCE\xB4\xF3\xD0\xA1 ";  //  矩形大小 
  lines[3].Format(" (%d,%d)", rcOuter.Width(), rcOuter.Height());
  lines[4] = " \xB9\xE2\xB1\xEA\xD7\xF8\xB1\xEA ";  //  光标坐标 
  lines[5].Format(" (%d,%d)", p.x, p.y);
  for (int k = 0; k < 6; ++k) dc.TextOut(box.left, box.top + 2 + k * nLine, lines[k]);
  if (pOldBrush) dc.SelectObject(pOldBrush);
  dc.SelectObject(pOldFont);
}

BOOL CCatchScreenDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT) {
  if (pWnd == this && m_bSelected && m_tracker.SetCursor(this, nHitTest)) return TRUE;
  ::SetCursor(m_hCaptureCursor ? m_hCaptureCursor : ::LoadCursor(nullptr, IDC_CROSS));
  return TRUE;
}

void CCatchScreenDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  const int nHit = m_bSelected ? m_tracker.HitTest(point) : CRectTracker::hitNothing;
  m_bButtonDown = TRUE;
  RefreshCapture();
  if (nHit < 0) {
    // A new area needs a right click or Esc first.
    if (!m_bSelected) {
      m_ptStart = point;
      m_bDrawing = TRUE;
      RefreshCapture();
    }
  } else {
    m_tracker.Track(this, point, TRUE, nullptr);
    m_tracker.m_rect.NormalizeRect();
    SendMessage(WM_LBUTTONUP, 0, 0);
    RefreshCapture();
  }
  CQevBaseDialog::OnLButtonDown(nFlags, point);
}

void CCatchScreenDlg::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDrawing) {
    // Kept normalised, so that an area drawn up or to the left is an area like any other.
    m_tracker.m_rect.SetRect(m_ptStart.x + 1, m_ptStart.y + 1, point.x, point.y);
    m_tracker.m_rect.NormalizeRect();
    m_bSelected = TRUE;
    RefreshCapture();
  }
  UpdateTipText();
  CQevBaseDialog::OnMouseMove(nFlags, point);
}

void CCatchScreenDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  m_bButtonDown = FALSE;
  m_bDrawing = FALSE;
  RefreshCapture();
  UpdateTipText();
  CQevBaseDialog::OnLButtonUp(nFlags, point);
}

void CCatchScreenDlg::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_bSelected && m_tracker.HitTest(point) == CRectTracker::hitMiddle) {
    CRect t;
    m_tracker.GetTrueRect(&t);
    const struct {
      int id, y;
    } places[] = {{IDC_CAPTURE_PROMPT, t.top - 30},
                  {IDC_CAPTURE_TITLE, t.top - 10},
                  {IDC_CAPTURE_SOURCE, t.bottom + 10},
                  {IDC_CAPTURE_SAVE, t.bottom + 30}};
    for (const auto& place : places) {
      CWnd* pControl = GetDlgItem(place.id);
      if (!pControl) continue;
      CRect r;
      pControl->GetWindowRect(&r);
      pControl->SetWindowPos(nullptr, t.left, place.y, r.Width(), r.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    }
  }
  CQevBaseDialog::OnLButtonDblClk(nFlags, point);
}

void CCatchScreenDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_bSelected) {
    m_bSelected = FALSE;
    m_tracker.m_rect = NoSelection();
    RefreshCapture();
  }
  ShowAnnotation(FALSE);
  UpdateTipText();
  CQevBaseDialog::OnRButtonDown(nFlags, point);
}

void CCatchScreenDlg::OnCancel() {
  ShowAnnotation(FALSE);
  if (m_bSelected) {
    m_tracker.m_rect = NoSelection();
    m_bSelected = FALSE;
    m_bDrawing = FALSE;
    UpdateTipText();
    RefreshCapture();
    return;
  }
  CQevBaseDialog::OnCancel();
}

BOOL CCatchScreenDlg::AskSavePath(CString& strPath) {
  // Owned by this top-most window, else it would open beneath it; an existing file is only
  // replaced when the user agrees.
  CFileDialog dialog(FALSE, "bmp", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "*.bmp|*.bmp||", this);
  if (dialog.DoModal() != IDOK) return FALSE;
  strPath = dialog.GetPathName();
  return TRUE;
}

void CCatchScreenDlg::OnSaveClicked() {
  GetDlgItemText(IDC_CAPTURE_TITLE, m_strTitle);
  GetDlgItemText(IDC_CAPTURE_SOURCE, m_strSource);
  HBITMAP hPicture = MakeCaptureBitmap(m_tracker.m_rect, TRUE);
  // Without an area there is nothing to save: the user draws one first.
  if (!hPicture) return;
  CString strPath;
  if (AskSavePath(strPath)) {
    if (SaveBitmapFile(hPicture, strPath)) {
      CommonMessageBox(this, "\xB1\xA3\xB4\xE6\xCD\xEA\xB1\xCF\xA3\xA1", "\xCC\xE1\xCA\xBE", MB_OK);  // 保存完毕！ 提示
    } else {
      WriteQuelboError("CCatchScreenDlg", __LINE__, "cannot write the picture file " + strPath);
      CString text;
      text.Format("\xB2\xBB\xC4\xDC\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE%s", (LPCSTR)strPath);  // 不能保存文件%s
      CommonMessageBox(this, text, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 提示
    }
  }
  if (!m_bOnClipboard) ::DeleteObject(hPicture);
  CQevBaseDialog::OnOK();
}

HBITMAP CCatchScreenDlg::MakeCaptureBitmap(CRect rect, BOOL bCompose) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
  if (rect.left < 0) rect.left = 0;
  if (rect.top < 0) rect.top = 0;
  if (rect.right > m_nScreenWidth) rect.right = m_nScreenWidth;
  if (rect.bottom > m_nScreenHeight) rect.bottom = m_nScreenHeight;
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return nullptr;
  // The screen as the user sees it: every window composed.
  HDC hScreen = ::GetDC(nullptr);
  if (!hScreen) return nullptr;
  ::SetBkColor(hScreen, RGB(255, 255, 255));
  ::SetTextColor(hScreen, RGB(0, 0, 0));
  HDC hMemory = ::CreateCompatibleDC(hScreen);
  HBITMAP hBitmap = nullptr;
  if (bCompose) {
    m_bOnClipboard = FALSE;
    const int nTitle = (m_strTitle.GetLength() / w + 1) * kBandHeight;
    const int nSource = (m_strSource.GetLength() / w + 1) * kBandHeight;
    const int nHeight = nTitle + h + nSource;
    // The picture on the clipboard before goes first: the new one of about its size can take
    // its memory instead of memory that has to be faulted in.
    const BOOL bClipboard = ::OpenClipboard(GetSafeHwnd());
    if (bClipboard) ::EmptyClipboard();
    // The bands are filled and the area copied over the rest: with a snapshot no pixel is
    // left as the bitmap started, so it need not start cleared.
    hBitmap = m_hSnapshot ? QCreateBitmapToCover(hScreen, w, nHeight) : ::CreateCompatibleBitmap(hScreen, w, nHeight);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    RECT band = {0, 0, w, nTitle};
    ::FillRect(hMemory, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (m_hSnapshot) {
      HDC hSnap = ::CreateCompatibleDC(hScreen);
      HGDIOBJ hOldSnap = ::SelectObject(hSnap, m_hSnapshot);
      ::BitBlt(hMemory, 0, nTitle, w, h, hSnap, rect.left, rect.top, SRCCOPY);
      ::SelectObject(hSnap, hOldSnap);
      ::DeleteDC(hSnap);
    }
    band = {0, nTitle + h, w, nHeight};
    ::FillRect(hMemory, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(hMemory, RGB(0, 0, 0));
    ::SetBkMode(hMemory, TRANSPARENT);
    RECT text = {0, 0, w, nTitle};
    ::DrawText(hMemory, m_strTitle, m_strTitle.GetLength(), &text, DT_LEFT | DT_TOP);
    text = {0, nTitle + h, w, nHeight};
    ::DrawText(hMemory, m_strSource, m_strSource.GetLength(), &text, DT_LEFT | DT_TOP);
    ::SelectObject(hMemory, hOld);
    if (bClipboard) {
      m_bOnClipboard = hBitmap && ::SetClipboardData(CF_BITMAP, hBitmap) != nullptr;
      ::CloseClipboard();
    }
  } else {
    hBitmap = ::CreateCompatibleBitmap(hScreen, w, h);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, w, h, hScreen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(hMemory, hOld);
  }
  ::DeleteDC(hMemory);
  ::ReleaseDC(nullptr, hScreen);
  return hBitmap;
}

BOOL CCatchScreenDlg::SaveBitmapFile(HBITMAP hBitmap, LPCSTR lpszPath) {
  BITMAP bm{};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  HDC hScreen = ::GetDC(nullptr);
  if (!hScreen) return FALSE;
  const int nDepth = ::GetDeviceCaps(hScreen, PLANES) * ::GetDeviceCaps(hScreen, BITSPIXEL);
  const WORD nBits = nDepth <= 1 ? 1 : nDepth <= 4 ? 4 : nDepth <= 8 ? 8 : 24;
  const DWORD nTable = nBits <= 8 ? (1u << nBits) * 4 : 0;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = bm.bmWidth;
  info.biHeight = bm.bmHeight;
  info.biPlanes = 1;
  info.biBitCount = nBits;
  info.biCompression = BI_RGB;
  const DWORD nRow = DWORD((nBits * bm.bmWidth + 31) / 32 * 4);
  const DWORD nImage = nRow * DWORD(bm.bmHeight);
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = DWORD(sizeof head + sizeof info + nTable);
  head.bfSize = head.bfOffBits + nImage;

  HANDLE hFile = ::CreateFile(lpszPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    ::ReleaseDC(nullptr, hScreen);
    return FALSE;
  }
  // The rows go out a band at a time through one buffer that stays in the cache, the file's
  // headers in front of the first band: a screen-sized picture is never held a second time.
  constexpr DWORD kBandBytes = 256 * 1024;
  const UINT nBandRows = UINT(std::max<DWORD>(1, kBandBytes / nRow));
  std::vector<BYTE> buffer(head.bfOffBits + size_t(nRow) * std::min<UINT>(nBandRows, UINT(bm.bmHeight)));
  BYTE* const pInfo = buffer.data() + sizeof head;
  BYTE* const pRows = buffer.data() + head.bfOffBits;
  std::vector<DWORD> aligned((sizeof info + nTable + 3) / 4);
  HPALETTE hOldPalette = ::SelectPalette(hScreen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(hScreen);
  BOOL bOk = TRUE;
  for (UINT nFirst = 0; bOk && nFirst < UINT(bm.bmHeight); nFirst += nBandRows) {
    const UINT nLines = std::min<UINT>(nBandRows, UINT(bm.bmHeight) - nFirst);
    // The header goes to GetDIBits in aligned memory of its own (in the file it follows the
    // 14-byte file header); GetDIBits may fill in the image size, the file keeps the header
    // as built and takes the colour table that came back.
    std::memcpy(aligned.data(), &info, sizeof info);
    bOk = ::GetDIBits(hScreen, hBitmap, nFirst, nLines, pRows, reinterpret_cast<BITMAPINFO*>(aligned.data()),
                      DIB_RGB_COLORS) == int(nLines);
    // Only the first band's write carries the headers.
    if (nFirst == 0) {
      std::memcpy(buffer.data(), &head, sizeof head);
      std::memcpy(pInfo, &info, sizeof info);
      if (nTable) std::memcpy(pInfo + sizeof info, reinterpret_cast<const BYTE*>(aligned.data()) + sizeof info, nTable);
    }
    const BYTE* pFrom = nFirst == 0 ? buffer.data() : pRows;
    const DWORD nBytes = DWORD(pRows - pFrom) + nRow * nLines;
    DWORD nWritten = 0;
    bOk = bOk && ::WriteFile(hFile, pFrom, nBytes, &nWritten, nullptr) && nWritten == nBytes;
  }
  if (hOldPalette) ::SelectPalette(hScreen, hOldPalette, TRUE);
  ::ReleaseDC(nullptr, hScreen);
  ::CloseHandle(hFile);
  // A picture cut short is no picture: nothing is left that looks like one.
  if (!bOk) ::DeleteFile(lpszPath);
  return bOk;
}
