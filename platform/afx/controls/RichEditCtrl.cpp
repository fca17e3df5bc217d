// CRichEditCtrl and the calls that load the rich edit libraries.
#include "platform/afx/controls/RichEditCtrl.h"

#include <mutex>

#include "platform/afx/app/AfxState.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {

// Each library is loaded once per process and stays loaded.
BOOL LoadOnce(std::once_flag& once, HMODULE& module, const char* name) {
  // The flag and the handle must be statics of the caller, one pair per library. A failed load is
  // not tried again: the lambda still completes, module stays null, and later calls return FALSE.
  std::call_once(once, [&] { module = LoadLibrary(name); });
  return module != nullptr;
}

// Sends a character format, its size filled in, to get or set the format of `which` text.
template <class Format>
LRESULT CharFormatMessage(const CWnd* pWnd, UINT message, WPARAM which, Format& cf) {
  // The control tells CHARFORMAT from CHARFORMAT2 by this size, so it must come from the actual
  // type passed in.
  cf.cbSize = sizeof(Format);
  return pWnd->SendMessage(message, which, reinterpret_cast<LPARAM>(&cf));
}

}  // namespace

BOOL AfxInitRichEdit2() {
  static std::once_flag once;
  static HMODULE module = nullptr;
  return LoadOnce(once, module, "RICHED20.DLL");
}

BOOL AfxInitRichEdit() {
  static std::once_flag once;
  static HMODULE module = nullptr;
  // If RICHED32.DLL fails to load, the && stops there and RICHED20.DLL is not attempted by this
  // call.
  return LoadOnce(once, module, "RICHED32.DLL") && AfxInitRichEdit2();
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Loading the library registers the window class, so without it the creation below would find no
  // RICHEDIT_CLASS.
  if (!AfxInitRichEdit2()) return FALSE;
  return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  long total = GetTextLength();
  // A negative nLast means the end of the text. With 10 characters, (3, -1) becomes 3 to 10 and
  // needs a buffer of 7 * 2 + 1 = 15 bytes; (12, -1) starts past the end and yields an empty
  // string and 0.
  if (nLast < 0 || nLast > total) nLast = static_cast<int>(total);
  if (nFirst < 0 || nFirst > nLast) {
    refString.Empty();
    return 0;
  }
  // Characters may take two bytes each.
  std::vector<char> buf(static_cast<size_t>(nLast - nFirst) * 2 + 1, 0);
  TEXTRANGEA tr{{nFirst, nLast}, buf.data()};
  long n = static_cast<long>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
  refString = CString(buf.data(), static_cast<int>(n));
  return n;
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{};
  GetSel(cr);
  // An empty selection still gets one byte, for the terminator the control writes.
  std::vector<char> buf(static_cast<size_t>(std::max<LONG>(0, cr.cpMax - cr.cpMin)) * 2 + 1, 0);
  long n = GetSelText(buf.data());
  return CString(buf.data(), static_cast<int>(n));
}

int CRichEditCtrl::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  return AfxGetEditLine(this, nIndex, lpszBuffer, nMaxLength);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  return DWORD(CharFormatMessage(this, EM_GETCHARFORMAT, SCF_DEFAULT, cf));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  // The returned mask tells which attributes are uniform over the selection; for a bit that is
  // missing, the matching field of cf does not describe all of the text.
  return DWORD(CharFormatMessage(this, EM_GETCHARFORMAT, SCF_SELECTION, cf));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const {
  return DWORD(CharFormatMessage(this, EM_GETCHARFORMAT, SCF_DEFAULT, cf));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const {
  return DWORD(CharFormatMessage(this, EM_GETCHARFORMAT, SCF_SELECTION, cf));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  return BOOL(CharFormatMessage(this, EM_SETCHARFORMAT, SCF_DEFAULT, cf));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  return BOOL(CharFormatMessage(this, EM_SETCHARFORMAT, SCF_SELECTION, cf));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
  // SCF_WORD is valid only together with SCF_SELECTION; when nothing is selected, the format
  // applies to the word at the insertion point.
  return BOOL(CharFormatMessage(this, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, cf));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf) {
  return BOOL(CharFormatMessage(this, EM_SETCHARFORMAT, SCF_DEFAULT, cf));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf) {
  return BOOL(CharFormatMessage(this, EM_SETCHARFORMAT, SCF_SELECTION, cf));
}

CPoint CRichEditCtrl::GetCharPos(long lChar) const {
  POINT p{};
  // A rich edit writes the position through the pointer in wParam and takes the character index in
  // lParam, whereas a plain edit control returns packed coordinates.
  SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), lChar);
  return CPoint(p.x, p.y);
}

int CRichEditCtrl::CharFromPos(CPoint pt) const {
  POINT p{pt.x, pt.y};
  // The point goes by address, and the result is the character index alone, without a line number
  // packed into it.
  return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
}
