#include "info/web/MekReplaceText.h"

#include <string>

#include "core/base/Paths.h"
#include "platform/afx/Internet.h"

CString CMekReplaceText::GetFromWeb(LPCSTR pszUrl, LPCSTR pszFile, BOOL, BOOL, BOOL) {
  std::string body;
  try {
    CInternetSession session("HttpClient");
    CHttpFile* pFile = session.OpenURL(pszUrl);
    DWORD dwStatus = 0;
    if (pFile && pFile->QueryInfoStatusCode(dwStatus) && dwStatus == 200) {
      char buffer[4096];
      for (UINT n; (n = pFile->Read(buffer, sizeof buffer)) > 0;) body.append(buffer, n);
    }
    delete pFile;
  } catch (CException* e) {
    e->Delete();
    body.clear();
  }
  if (body.empty()) {
    WriteQuelboError("MekReplaceText.cpp", __LINE__,
                     CString("\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC\xA3\xBA") + pszUrl);  // 下载失败：
    return CString();
  }
  CFile file;
  if (!pszFile || !file.Open(pszFile, CFile::modeCreate | CFile::modeWrite)) {
    WriteQuelboError("MekReplaceText.cpp", __LINE__,
                     CString("\xCE\xDE\xB7\xA8\xD0\xB4\xCE\xC4\xBC\xFE\xA3\xBA") + (pszFile ? pszFile : ""));  // 无法写文件：
    return CString();
  }
  file.Write(body.data(), UINT(body.size()));
  file.Close();
  return CString(body.c_str());
}
