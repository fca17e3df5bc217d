/*
 * Copies values between a dialog's controls and its member variables, one call per field, and
 * turns bad input into a message box and an exception. The CDataExchange passed to each call holds
 * the direction and the last control prepared; PrepareCtrl and PrepareEditCtrl set that control
 * and Fail goes back to it. A DDV_ check names no control of its own, so it has to follow the DDX_
 * call of the field it checks. When saving, numeric text is parsed before the member is written,
 * and the exchange stops at the first bad field, so later fields keep their old values.
 */
#include "platform/afx/dialogs/DataExchange.h"
#include "platform/afx/dialogs/DateTimeExchange.h"

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/afx/dialogs/Dialog.h"
#include "platform/controls/basic/ControlDefs.h"
#include "platform/controls/edits/DateTimeDefs.h"
#include "platform/platform.h"

namespace {

// The messages of a failed check, in the class library's words.
const char* const kPromptParseInt = "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3";  // 请输入一个整数。
const char* const kPromptParseReal = "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xCA\xFD\xD7\xD6\xA1\xA3";  // 请输入一个数字。
// %1 takes the lower bound and %2 the upper one; Fill puts them in.
const char* const kPromptIntRange = "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xBD\xE9\xD3\xDA %1 \xBA\xCD %2 \xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3";  // 请输入一个介于 %1 和 %2 之间的整数。
const char* const kPromptRealRange = "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xBD\xE9\xD3\xDA %1 \xBA\xCD %2 \xD6\xAE\xBC\xE4\xB5\xC4\xCA\xFD\xD7\xD6\xA1\xA3";  // 请输入一个介于 %1 和 %2 之间的数字。
const char* const kPromptMaxChars = "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB6\xE0\xD3\xDA %1 \xB8\xF6\xB5\xC4\xD7\xD6\xB7\xFB\xA1\xA3";  // 请输入不多于 %1 个的字符。

// Replaces %1 and %2 in a single pass, so inserted text is not scanned again for marks. With the
// format "%1-%2" and the arguments 1 and 10 the result is 1-10; any other percent sign is copied
// as it is. A scan byte by byte works because the non-ASCII bytes of the prompts are all above
// 0x7F and cannot pass for a percent sign.
std::string Fill(const char* format, const std::string& a1, const std::string& a2 = "") {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += p[1] == '1' ? a1 : a2;
      // Moves to the digit, so that the loop's own step goes past the whole mark.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

CString TextOf(HWND hWnd) {
  int n = ::GetWindowTextLength(hWnd);
  // The extra byte holds the terminating null that GetWindowText writes.
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  ::GetWindowText(hWnd, buf.data(), n + 1);
  return CString(buf.c_str());
}

// Writes the text only when it differs, so that a control does not flicker or lose its
// selection for nothing.
void SetTextIfChanged(HWND hWnd, const char* text) {
  if (TextOf(hWnd) != CString(text)) ::SetWindowText(hWnd, text);
}

// Strips blanks and tabs at both ends. For " 12 " b is 1 and e is 2, so substr takes 2 characters;
// with nothing but blanks b is npos and the result is empty, which the parsers reject.
std::string Trimmed(const CString& s) {
  std::string t = s.GetString();
  size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
  return b == std::string::npos ? "" : t.substr(b, e - b + 1);
}

// Whole-text parses: trailing characters make the text invalid.
bool ParseSigned(const CString& text, long long lo, long long hi, long long* out) {
  std::string t = Trimmed(text);
  if (t.empty()) return false;
  // strtoll sets errno on failure but does not clear it on success, so an old error left here
  // would reject good input.
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(t.c_str(), &end, 10);
  // *end catches leftovers such as the x in 12x, and also text without digits, where end stays at
  // the start. On failure *out is not written.
  if (errno || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseUnsigned(const CString& text, unsigned long long hi, unsigned long long* out) {
  std::string t = Trimmed(text);
  // strtoull accepts a minus sign and wraps the value: -18446744073709551615 would come back as 1
  // and pass the range check.
  if (t.empty() || t[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(t.c_str(), &end, 10);
  if (errno || *end || v > hi) return false;
  *out = v;
  return true;
}

bool ParseReal(const CString& text, double* out) {
  std::string t = Trimmed(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = strtod(t.c_str(), &end);
  // ERANGE covers numbers beyond a double, such as 1e999.
  if (errno == ERANGE || *end) return false;
  *out = v;
  return true;
}

// Does not return: Fail throws once the user has closed the message box. Callers rely on this,
// since their next line reads a variable that a failed parse has not set.
void Complain(CDataExchange* pDX, const std::string& prompt) {
  AfxMessageBox(prompt.c_str(), MB_ICONEXCLAMATION);
  pDX->Fail();
}

// %g drops trailing zeros, and the digit count hides binary rounding: 0.1f widened to double
// prints as 0.1 with 6 digits, but as 0.100000001490116 with 15.
std::string Number(double v, int digits) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  if (!hWnd) {
    fprintf(stderr, "data exchange: the dialog has no control %d\n", nIDC);
    AfxThrowNotSupportedException();
  }
  m_idLastControl = static_cast<UINT>(nIDC);
  // Cleared for every control, so that a check box or list is not treated as an edit later;
  // PrepareEditCtrl sets it after this call.
  m_bEditLastControl = FALSE;
  return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWnd = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return hWnd;
}

void CDataExchange::Fail() {
  // The focus moves only when saving and once a control has been prepared (0 means none yet); the
  // exception is thrown in either direction.
  if (m_bSaveAndValidate && m_pDlgWnd && m_idLastControl) {
    if (HWND hWnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl))) {
      ::SetFocus(hWnd);
      if (m_bEditLastControl) ::SendMessage(hWnd, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

// ---- Text ----

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = TextOf(hWnd);
  else SetTextIfChanged(hWnd, value);
}

// int and long both take 32-bit values.
template <class T>
static void DdxSigned(CDataExchange* pDX, int nIDC, T& value, long long lo = INT32_MIN, long long hi = INT32_MAX) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v;
    if (!ParseSigned(TextOf(hWnd), lo, hi, &v)) Complain(pDX, kPromptParseInt);
    value = static_cast<T>(v);
  } else {
    SetTextIfChanged(hWnd, std::to_string(value).c_str());
  }
}

// The range is checked before the cast, so 40000 in a short field brings up the prompt instead of
// turning into -25536.
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { DdxSigned(pDX, nIDC, value, INT16_MIN, INT16_MAX); }

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { DdxSigned(pDX, nIDC, value); }

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    unsigned long long v;
    if (!ParseUnsigned(TextOf(hWnd), UINT32_MAX, &v)) Complain(pDX, kPromptParseInt);
    value = static_cast<UINT>(v);
  } else {
    SetTextIfChanged(hWnd, std::to_string(value).c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { DdxSigned(pDX, nIDC, value); }

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v;
    // Compared as a double first, because a value such as 1e39 parses well but lies beyond the
    // range of float.
    if (!ParseReal(TextOf(hWnd), &v) || v > FLT_MAX || v < -FLT_MAX) Complain(pDX, kPromptParseReal);
    value = static_cast<float>(v);
  } else {
    SetTextIfChanged(hWnd, Number(value, FLT_DIG).c_str());
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v;
    if (!ParseReal(TextOf(hWnd), &v)) Complain(pDX, kPromptParseReal);
    value = v;
  } else {
    SetTextIfChanged(hWnd, Number(value, DBL_DIG).c_str());
  }
}

// ---- Buttons ----

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(hWnd, BM_GETCHECK, 0, 0));
  } else {
    // Besides 0 and 1, 2 is the third state of a three-state box. Since value is a reference, a
    // bad value is reset in the dialog's member too.
    if (value < 0 || value > 2) {
      fprintf(stderr, "DDX_Check: value %d of control %d is not 0, 1 or 2\n", value, nIDC);
      value = 0;
    }
    ::SendMessage(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

// index counts radio buttons only, so a label between them does not shift the numbers. In a group
// of three, loading 1 checks the second button and clears the other two; saving gives the index of
// the first checked button, or -1.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from this button to the next control that starts a group.
  for (HWND h = hWnd; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The starting button is exempt, as its own WS_GROUP style would end the loop at once.
    if (h != hWnd && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessage(h, BM_GETCHECK, 0, 0) && value == -1) value = index;
    } else {
      ::SendMessage(h, BM_SETCHECK, index == value, 0);
    }
    ++index;
  }
}

// ---- Lists ----

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  // CB_GETCURSEL gives -1 when nothing is selected, and setting -1 clears the selection, so "none"
  // survives the round trip.
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessage(hWnd, CB_GETCURSEL, 0, 0));
  else ::SendMessage(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  SYSTEMTIME st{};
  if (pDX->m_bSaveAndValidate) {
    if (::SendMessage(hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) value = CTime(st);
  } else if (value.GetAsSystemTime(st)) {
    ::SendMessage(hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    if (::GetWindowTextLength(hWnd) > 0) {
      value = TextOf(hWnd);
    } else {
      // A drop-down list may keep its text only in the list.
      LRESULT sel = ::SendMessage(hWnd, CB_GETCURSEL, 0, 0);
      // Emptied first, so that a missing selection or a failed length query gives an empty string
      // and not the old value.
      value.Empty();
      if (sel >= 0) {
        LRESULT n = ::SendMessage(hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (n > 0) {
          std::string buf(static_cast<size_t>(n) + 1, '\0');
          ::SendMessage(hWnd, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf.data()));
          value = buf.c_str();
        }
      }
    }
  } else {
    // The first item that starts with the value, else the value as the edit's text.
    if (::SendMessage(hWnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
        -1)
      SetTextIfChanged(hWnd, value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessage(hWnd, LB_GETCURSEL, 0, 0));
  else ::SendMessage(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Once the object has its window, later exchanges return before PrepareCtrl, so the last control
  // remains that of an earlier call.
  if (rControl.m_hWnd) return;
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(hWnd)) {
    fprintf(stderr, "DDX_Control: control %d cannot be subclassed\n", nIDC);
    AfxThrowNotSupportedException();
  }
}

// ---- Checks ----

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // When loading, the limit goes to the last prepared control, and only if PrepareEditCtrl
  // prepared it; a call placed after a check box would set no limit.
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) Complain(pDX, Fill(kPromptMaxChars, std::to_string(nChars)));
  } else if (pDX->m_idLastControl && pDX->m_bEditLastControl) {
    ::SendMessage(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl)), EM_LIMITTEXT,
                  static_cast<WPARAM>(nChars), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both bounds are allowed values. The DDX_ call has already stored the number, so the member can
  // hold an out-of-range value after the exception.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  Complain(pDX, Fill(kPromptIntRange, std::to_string(minVal), std::to_string(maxVal)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  Complain(pDX, Fill(kPromptRealRange, Number(minVal, DBL_DIG), Number(maxVal, DBL_DIG)));
}
