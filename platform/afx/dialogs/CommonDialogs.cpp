/*
 * Puts the system's colour, font, print and page setup dialogs behind dialog classes. A
 * constructor fills the Windows record that the dialog function works on, DoModal adds the owner
 * window inside the callback it hands to RunCommonDialog, and the user's choices are then read
 * from the same record. The two printer-related classes also own the global memory blocks for
 * device mode and names, which their destructors free.
 */
#include "platform/afx/dialogs/CommonDialogs.h"

#include <cstring>

#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)
IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

// ---- colour ----

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd) {
  m_lpszTemplateName = nullptr;
  memset(&m_cc, 0, sizeof m_cc);
  m_cc.lStructSize = sizeof m_cc;
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags;
  // Black is 0 and needs no call: without CC_RGBINIT the dialog starts on black anyway.
  if (clrInit != 0) SetCurrentColor(clrInit);
}

COLORREF* CColorDialog::GetSavedCustomColors() {
  // ChooseColor needs room for 16 entries and writes the user's custom colours back. The array is
  // static, so they carry over to the next dialog in the process.
  static COLORREF colours[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colours;
}

void CColorDialog::SetCurrentColor(COLORREF clr) {
  m_cc.rgbResult = clr;
  m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
  return RunCommonDialog([&](HWND hWndOwner) {
    m_cc.hwndOwner = hWndOwner;
    return ::ChooseColor(&m_cc);
  });
}

// ---- font ----

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CDialog(UINT(0), pParentWnd) {
  m_lpszTemplateName = nullptr;
  memset(&m_cf, 0, sizeof m_cf);
  memset(&m_lf, 0, sizeof m_lf);
  m_cf.lStructSize = sizeof m_cf;
  // Points into this object, so the chosen font lands in m_lf.
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  if (pdcPrinter) {
    // The handle is only borrowed, so the printer DC must stay alive until DoModal returns.
    m_cf.hDC = pdcPrinter->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

INT_PTR CFontDialog::DoModal() {
  return RunCommonDialog([&](HWND hWndOwner) {
    m_cf.hwndOwner = hWndOwner;
    return ::ChooseFont(&m_cf);
  });
}

// ---- print ----

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd) {
  m_lpszTemplateName = nullptr;
  memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  // A DC is requested only when not in setup mode. The destructor doesn't delete it, so that is
  // left to the caller.
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nCopies = 1;
  m_pd.nFromPage = m_pd.nToPage = m_pd.nMinPage = m_pd.nMaxPage = 1;
}

CPrintDialog::~CPrintDialog() {
  // Code that takes over one of these handles must clear the member, or the block is freed here
  // too.
  if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
  return RunCommonDialog([&](HWND hWndOwner) {
    m_pd.hwndOwner = hWndOwner;
    return ::PrintDlg(&m_pd);
  });
}

BOOL CPrintDialog::GetDefaults() {
  // With this flag PrintDlg fills in the default printer without showing a dialog; it requires
  // hDevMode and hDevNames to be null. The flag is taken off afterwards so that a later DoModal
  // does show one.
  m_pd.Flags |= PD_RETURNDEFAULT;
  BOOL ok = ::PrintDlg(&m_pd);
  m_pd.Flags &= ~DWORD(PD_RETURNDEFAULT);
  return ok;
}

HDC CPrintDialog::CreatePrinterDC() {
  LPDEVMODE dm = GetDevMode();
  HDC dc = ::CreateDC(GetDriverName(), GetDeviceName(), GetPortName(), dm);
  // Balances the lock taken in GetDevMode.
  if (dm) GlobalUnlock(m_pd.hDevMode);
  m_pd.hDC = dc;
  return dc;
}

namespace {
CString DevNamesPart(HGLOBAL names, int which) {
  if (!names) return CString();
  auto* dn = static_cast<LPDEVNAMES>(GlobalLock(names));
  if (!dn) return CString();
  WORD offset = which == 0 ? dn->wDriverOffset : which == 1 ? dn->wDeviceOffset : dn->wOutputOffset;
  // Offsets count from the start of the block, and the text is copied before the unlock.
  CString s(reinterpret_cast<const char*>(dn) + offset);
  GlobalUnlock(names);
  return s;
}
}  // namespace

CString CPrintDialog::GetDriverName() const { return DevNamesPart(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(m_pd.hDevNames, 2); }
LPDEVMODE CPrintDialog::GetDevMode() const {
  // The block is locked on return, so the caller must call GlobalUnlock on m_pd.hDevMode when
  // done.
  return m_pd.hDevMode ? static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode)) : nullptr;
}

// ---- page setup ----

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd) {
  m_lpszTemplateName = nullptr;
  memset(&m_psd, 0, sizeof m_psd);
  m_psd.lStructSize = sizeof m_psd;
  m_psd.Flags = dwFlags;
}

CPageSetupDialog::~CPageSetupDialog() {
  if (m_psd.hDevMode) GlobalFree(m_psd.hDevMode);
  if (m_psd.hDevNames) GlobalFree(m_psd.hDevNames);
}

INT_PTR CPageSetupDialog::DoModal() {
  return RunCommonDialog([&](HWND hWndOwner) {
    m_psd.hwndOwner = hWndOwner;
    return ::PageSetupDlg(&m_psd);
  });
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const {
  // Either pointer may be null. The values are in thousandths of an inch or hundredths of a
  // millimetre, depending on the record's flags.
  if (lpRectMargins) *lpRectMargins = m_psd.rtMargin;
  if (lpRectMinMargins) *lpRectMinMargins = m_psd.rtMinMargin;
}

CString CPageSetupDialog::GetDeviceName() const { return DevNamesPart(m_psd.hDevNames, 1); }
LPDEVMODE CPageSetupDialog::GetDevMode() const {
  return m_psd.hDevMode ? static_cast<LPDEVMODE>(GlobalLock(m_psd.hDevMode)) : nullptr;
}
