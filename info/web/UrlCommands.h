// The address forms by which the terminal's web pages drive it: the key=value list of a
// command's argument, the command word and argument of an address, the link addresses
// ("x&kind&..."), and the request records of the express and add-user commands.
#pragma once

#include <vector>

#include "platform/platform.h"

// The parts of a text between separators, empty ones kept.
void SplitUrlText(const CString& strText, char chSeparator, CStringArray& parts);

// The '&'-separated items of a command argument, in order. Each keeps its whole text, its
// key (before the first '=') and its value (after it; absent without '=').
class CUrlParamList {
 public:
  struct Item {
    CString strText;
    CString strKey;
    CString strValue;
    BOOL bHasValue = FALSE;
  };
  explicit CUrlParamList(LPCSTR pszArgument = nullptr) { Parse(pszArgument); }
  void Parse(LPCSTR pszArgument);
  int GetCount() const { return int(m_Items.size()); }
  const Item& operator[](int i) const { return m_Items[size_t(i)]; }
  // The first item of a key, letter case ignored; null when none.
  const Item* Find(LPCSTR pszKey) const;

 private:
  std::vector<Item> m_Items;
};

// The word between the first '?' and the first '&' less its last character (a sequence
// character or the digit after "="); empty when the address has no such word.
CString ExtractCommandWord(LPCSTR pszUrl);
// The text after the last separator ('-' stands for the last '?', else the last '/'), less a
// leading keyword (letter case ignored); empty when there is no separator or the text does not
// start with the keyword. An empty keyword takes the whole text.
CString ExtractCommandArgument(LPCSTR pszUrl, LPCSTR pszKeyword, char chSeparator);

// Full-width question marks ("？") of a GBK text as '?'.
CString ReplaceWideQuestionMarks(LPCSTR pszText);

// The process-wide 8-bit sequence counter of the records the web commands build.
BYTE& UrlRequestSequence();

// The express record of an argument: request type 9, the sequence value (then advanced), the
// item count and one 260-byte slot per item whose key decodes (letter pairs) to a non-empty
// text; count x 260 + 280 bytes.
std::vector<BYTE> BuildExpressRequest(LPCSTR pszArgument);

#pragma pack(push, 1)
struct AddUserRequest {
  WORD wType;          // 0x0B30
  BYTE bySequence;     // the counter, advanced first
  BYTE reserved1[13];
  WORD wOne;           // 1
  BYTE byCommand;      // QevAddUsrCommand: its value; 255 without '='; 0 when absent
  BYTE reserved2[4];
  char szUser[16];     // not necessarily terminated
  char szPassword[16];
  BYTE reserved3;
  BYTE byLimit;        // 1 without '='
  BYTE byOvertime;     // 5 without '='
  BYTE reserved4[4];
  char szComment[128];
};
#pragma pack(pop)
static_assert(sizeof(AddUserRequest) == 190);

// The add-user record of the parameters after the last '?'.
AddUserRequest BuildAddUserRequest(LPCSTR pszArgument);

// The link kinds of an address "x&kind&...".
enum WebLinkKind {
  WEB_LINK_NONE = 0,
  WEB_LINK_REPORT,
  WEB_LINK_PAGE,
  WEB_LINK_FILE,
  WEB_LINK_URL,  // with nUrlKind 1-5: url, urlie, txt, xiadan, urlnotBar
};
struct WebLink {
  WebLinkKind kind = WEB_LINK_NONE;
  int nUrlKind = 0;
  std::vector<CString> parts;  // every '&' part of the address
};
// The link an address names: none for fewer than three parts or a second part that is no
// link kind (such addresses are ordinary pages, e.g. with two query parameters).
WebLink ParseWebLink(LPCSTR pszUrl);

// A "file" link's path relative to the program folder: FALSE for absolute paths, drive
// letters and ".." parts, which would let a page reach outside the program folder.
BOOL IsSafeRelativePath(LPCSTR pszPath);
