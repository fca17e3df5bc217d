// Texts fetched over HTTP for the info windows: the least form of the research-report
// fetcher, enough for the browser's downloaded info texts.
#pragma once

#include "platform/platform.h"

class CMekReplaceText {
 public:
  // GETs an address with the agent "HttpClient" into a file (created or emptied) and returns
  // the text; an empty text when it cannot be had (an error line says why). Messages and the
  // progress window are not shown by this form.
  static CString GetFromWeb(LPCSTR pszUrl, LPCSTR pszFile, BOOL bMessages, BOOL bProgress, BOOL bText);
};
