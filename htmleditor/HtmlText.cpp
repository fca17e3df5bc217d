/*
 * Converts text between UTF-16, entity text and the ANSI code page, and holds string helpers for
 * markup: clipboard output, percent decoding, tag and affix removal, and a search between two
 * markers. A BSTR becomes entity text through EncodeEntities, and comes back through
 * DecodeEntities followed by WideCharToMultiByte. The two entity routines use their int references
 * both ways: a limit goes in, the amount really used comes out, so a caller must pass variables it
 * can afford to lose. Apart from the clipboard format id, nothing is remembered between calls.
 */
#include "htmleditor/HtmlText.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The value of a hexadecimal digit of either case, -1 for another byte.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A stray byte inside an entity reads as 0.
int HexDigitOfEntity(char c) { return HexDigitValue(c) < 0 ? 0 : HexDigitValue(c); }

// The number fields are exactly eight digits wide, so PutOffset can overwrite them without moving
// the text behind them.
const char kClipboardHeader[] =
    "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\n"
    "EndFragment:00000000\r\n<html><body>\r\n<!--StartFragment -->\r\n";
const char kClipboardTrailer[] = "<!--EndFragment-->\r\n</body>\r\n</html>";

// Writes the offset over the eight zeros after "name:".
void PutOffset(std::string& text, const char* name, size_t value) {
  // The first match is taken. The header stands before the fragment, so a fragment that contains
  // the same word cannot divert the write.
  size_t at = text.find(name);
  if (at == std::string::npos) return;
  char digits[16];
  snprintf(digits, sizeof digits, "%08u", unsigned(value));
  text.replace(at + strlen(name), 8, digits, 8);
}

// The `extra` bytes behind the data stay zero and end the text for readers that expect a
// terminator. The caller owns the returned block until the clipboard accepts it.
HGLOBAL GlobalCopy(UINT flags, const char* data, size_t length, size_t extra) {
  HGLOBAL h = GlobalAlloc(flags, length + extra);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  memset(p, 0, length + extra);
  memcpy(p, data, length);
  GlobalUnlock(h);
  return h;
}

}  // namespace

void EncodeEntities(const WCHAR* text, int& count, char* out, int& size) {
  int taken = 0, written = 0;
  // Eight bytes for an entity plus one for the closing zero must be free, even when the next
  // character needs a single byte. A buffer of count * 8 + 1 bytes therefore takes all the
  // characters.
  while (taken < count && written + 8 < size) {
    WCHAR c = text[taken];
    if (c == 0) break;
    // A WCHAR has 16 bits, so four digits are enough and the entity is always 8 bytes long: U+4E2D
    // becomes "&#x4E2D;". A surrogate pair becomes two entities.
    if (c > 126) {
      char entity[16];
      snprintf(entity, sizeof entity, "&#x%04X;", unsigned(c));
      memcpy(out + written, entity, 8);
      written += 8;
    } else {
      out[written++] = char(c);
    }
    ++taken;
  }
  if (size > 0) out[written] = 0;
  count = taken;
  size = written;
}

void DecodeEntities(const char* text, int& length, WCHAR* out, int& capacity) {
  int read = 0, made = 0;
  while (made < capacity && read < length && text[read] != 0) {
    const char* p = text + read;
    // The length test comes first, so p[1] to p[7] are not read past the end of the text.
    // "&#x4E2D;" gives 4*4096 + 14*256 + 2*16 + 13 = 20013, which is 0x4E2D.
    if (length - read >= 8 && p[0] == '&' && p[1] == '#' && p[2] == 'x' && p[7] == ';') {
      out[made++] = WCHAR(HexDigitOfEntity(p[3]) * 4096 + HexDigitOfEntity(p[4]) * 256 + HexDigitOfEntity(p[5]) * 16 +
                          HexDigitOfEntity(p[6]));
      read += 8;
    } else {
      // Without the unsigned cast a byte above 127 could be sign-extended, and 0xD6 would become
      // 0xFFD6 instead of 0x00D6.
      out[made++] = WCHAR(static_cast<unsigned char>(*p));
      ++read;
    }
  }
  // The zero only where the caller's buffer has room for it.
  if (made < capacity) out[made] = 0;
  length = read;
  capacity = made;
}

CString BstrToEntityText(BSTR text) {
  int count = text ? int(SysStringLen(text)) : 0;
  if (count == 0) {
    // The BSTR is freed on this path too, because the caller has given it up in either case.
    SysFreeString(text);
    return CString();
  }
  std::vector<char> buffer(size_t(count) * 8 + 1);
  int size = int(buffer.size());
  EncodeEntities(text, count, buffer.data(), size);
  SysFreeString(text);
  return CString(buffer.data(), size);
}

CString EntityTextToAnsi(const CString& text) {
  if (text.IsEmpty()) return CString();
  int length = text.GetLength();
  // A decoded character uses up at least one byte of input, so `length` elements are enough; the
  // additional one keeps a zero at the end.
  std::vector<WCHAR> wide(size_t(length) + 1, 0);
  int made = length;
  DecodeEntities(text, length, wide.data(), made);
  if (made == 0) return CString();
  // The first call only measures. As the length is passed explicitly, the result counts no
  // terminating zero.
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), made, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return CString();
  CString out;
  bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), made, out.GetBufferSetLength(bytes), bytes, nullptr, nullptr);
  out.ReleaseBuffer(bytes > 0 ? bytes : 0);
  return out;
}

CString BstrToAnsi(BSTR text) {
  CString out;
  int n = text ? int(SysStringLen(text)) : 0;
  if (n == 0) return out;
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return out;
  bytes = WideCharToMultiByte(CP_ACP, 0, text, n, out.GetBufferSetLength(bytes), bytes, nullptr, nullptr);
  // If the second conversion fails, the string is cut to length 0 and the caller gets "".
  out.ReleaseBuffer(bytes > 0 ? bytes : 0);
  return out;
}

CString VariantToText(const VARIANT& value) {
  CString out;
  switch (value.vt) {
    case VT_I4: out.Format("%d", int(value.lVal)); break;
    case VT_BOOL: out.Format("%d", int(value.boolVal)); break;
    case VT_BSTR: out = BstrToAnsi(value.bstrVal); break;
    default: break;
  }
  return out;
}

HRESULT CopyHtmlToClipboard(LPCSTR fragment, LPCSTR text) {
  if (!fragment) fragment = "";
  if (!text) text = "";
  std::string html;
  try {
    // Header, trailer and line break together need less than 400 bytes, so the appends below fit
    // into this reservation and running out of memory shows up here, inside the try.
    html.reserve(strlen(fragment) + 400);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  static UINT s_nHtmlFormat = RegisterClipboardFormat("HTML Format");

  html = kClipboardHeader;
  html += fragment;
  html += "\r\n";
  html += kClipboardTrailer;
  // Offsets count bytes from the start of the header; "<html>" follows 97 bytes of header lines,
  // so StartHTML becomes 00000097. The start marker is searched from the front and the end marker
  // from the back, so that equal markers inside the fragment are passed over.
  PutOffset(html, "StartHTML:", html.find("<html>"));
  PutOffset(html, "EndHTML:", html.size());
  PutOffset(html, "StartFragment:", html.find("<!--StartFragment -->"));
  PutOffset(html, "EndFragment:", html.rfind("<!--EndFragment-->"));

  if (!OpenClipboard(nullptr)) return E_FAIL;
  // The clipboard must be emptied before new data is set, and this also drops the formats left by
  // the previous owner.
  EmptyClipboard();
  // The four zero bytes lie behind EndHTML and are not counted in it. Once SetClipboardData
  // succeeds, the block belongs to the system and must not be freed here.
  if (HGLOBAL h = GlobalCopy(GMEM_DDESHARE | GMEM_MOVEABLE, html.data(), html.size(), 4))
    SetClipboardData(s_nHtmlFormat, h);
  if (HGLOBAL h = GlobalCopy(GMEM_MOVEABLE, text, strlen(text), 1)) SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  return S_OK;
}

CString PercentDecode(const CString& text) {
  CString out;
  int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < n && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
      out += char(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      // With the loop's own step this passes all three characters. Decoded output is not scanned
      // again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

CString StripOuterTag(const CString& html, const CString& tag) {
  CString trimmed = html;
  trimmed.Trim(" \t\r\n");
  CString upper = tag;
  upper.MakeUpper();
  // The opening pattern has no ">", so a tag with attributes matches as well.
  CString open = "<" + upper;
  CString close = "</" + upper + ">";
  int n = trimmed.GetLength();
  if (n < open.GetLength() + close.GetLength()) return trimmed;
  if (trimmed.Left(open.GetLength()).CompareNoCase(open) != 0) return trimmed;
  if (trimmed.Right(close.GetLength()).CompareNoCase(close) != 0) return trimmed;
  int closeAt = n - close.GetLength();
  int gt = trimmed.Find('>', open.GetLength());
  // The ">" found must end the opening tag and not be the one in the closing tag. For "<div
  // class=x>ab</div>" gt is 12 and closeAt is 15, so two characters from position 13 are returned:
  // "ab".
  if (gt < 0 || gt >= closeAt) return trimmed;
  return trimmed.Mid(gt + 1, closeAt - gt - 1);
}

CString RemoveAffix(const CString& text, const CString& affix, BOOL atEnd) {
  int n = text.GetLength(), k = affix.GetLength();
  if (n == 0 || k == 0 || n < k) return text;
  // One occurrence is removed, not a whole run: "a.JPG.jpg" without ".jpg" at its end is "a.JPG".
  if (atEnd) return text.Right(k).CompareNoCase(affix) == 0 ? text.Left(n - k) : text;
  return text.Left(k).CompareNoCase(affix) == 0 ? text.Mid(k) : text;
}

BOOL FindEnclosed(const CString& text, CTextSearch& search, CString& result, BOOL excludeMarkers) {
  // A record with its default flags has the mode 0xFFFF, which matches neither mode, so nothing is
  // found until the caller sets m_nFlags.
  DWORD mode = search.m_nFlags & 0xFFFF;
  if (text.IsEmpty() || search.m_strStart.IsEmpty() || search.m_strEnd.IsEmpty() || search.m_nFrom == -1 ||
      (mode != CTextSearch::MODE_INNERMOST && mode != CTextSearch::MODE_NESTED))
    return FALSE;
  CString work = text, start = search.m_strStart, end = search.m_strEnd;
  if ((search.m_nFlags >> 16) == (CTextSearch::TEXTSEARCH_NOCASE >> 16)) {
    work.MakeLower();
    start.MakeLower();
    end.MakeLower();
  }
  int s = work.Find(start, search.m_nFrom < 0 ? 0 : search.m_nFrom);
  if (s < 0) return FALSE;
  int e = -1;
  if (mode == CTextSearch::MODE_INNERMOST) {
    e = work.Find(end, s + 1);
    if (e < 0) return FALSE;
    // Moves the start forward to the last start marker before the end marker. In "a[b[c]" the end
    // is at 5 and s goes from 1 to 3, so the result without markers is "c".
    for (int next = work.Find(start, s + 1); next >= 0 && next < e; next = work.Find(start, s + 1)) s = next;
  } else {
    // Nested: every start marker after the first needs an end marker of its own.
    int depth = 1, at = s + start.GetLength();
    while (depth > 0) {
      int nextEnd = work.Find(end, at);
      if (nextEnd < 0) return FALSE;
      int nextStart = work.Find(start, at);
      // When both markers are found at the same place, the end marker wins, so equal start and end
      // markers close at the next occurrence. In "[a[b]c]" the depth runs 1, 2, 1, 0 and e becomes
      // 6.
      if (nextStart >= 0 && nextStart < nextEnd) {
        ++depth;
        at = nextStart + start.GetLength();
      } else {
        --depth;
        e = nextEnd;
        at = nextEnd + end.GetLength();
      }
    }
  }
  int from = excludeMarkers ? s + start.GetLength() : s;
  int to = excludeMarkers ? e : e + end.GetLength();
  // In innermost mode the end marker may overlap the start marker, and with the markers left out
  // the range would then be negative.
  if (to < from) return FALSE;
  result = work.Mid(from, to - from);
  // The positions follow excludeMarkers, just as the result does. m_nFrom is not moved, so a
  // caller looking for the next match has to advance it.
  search.m_nFoundStart = from;
  search.m_nFoundEnd = to;
  return TRUE;
}
