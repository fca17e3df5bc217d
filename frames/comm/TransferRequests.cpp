#include "frames/comm/TransferRequests.h"

#include <cstring>

#include "chartlib/RequestDispatcher.h"
#include "core/InfoProvider.h"
#include "core/Paths.h"
#include "core/RequestHeader.h"

namespace {
constexpr int kFileRequestLength = 436;
constexpr int kInfoRequestLength = 420;
constexpr int kNameOffset = 228;
constexpr int kNameField = 192;
constexpr int kKeyTextOffset = 36;
constexpr int kKeyTextField = 128;

void PutText(BYTE* p, int nField, const CString& text) {
  std::memcpy(p, static_cast<LPCSTR>(text), std::min(nField, text.GetLength()));
}
CString FieldOrBlank(LPCSTR psz) { return psz && *psz ? CString(psz) : CString(" "); }
}  // namespace

BYTE* BuildFileRequest(LPCSTR pszPath, BYTE cSequence, int& nLength) {
  nLength = 0;
  if (!pszPath || !*pszPath) return nullptr;
  CString name(pszPath);
  const int nSlash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (nSlash >= 0) name = name.Mid(nSlash + 1);
  if (name.IsEmpty() || name.GetLength() >= kNameField) return nullptr;
  BYTE* p = NewRequestPacket(kFileRequestLength);
  RequestHeader header{};
  header.m_wType = 0x0505;
  header.m_cSequence = cSequence;
  header.m_nCount = 51;
  std::memcpy(p, &header, sizeof header);
  PutText(p + kNameOffset, kNameField, name);
  nLength = kFileRequestLength;
  return p;
}

BYTE* BuildInfoPathRequest(BYTE cSequence, LPCSTR pszKey, INT32 lRequester, LPCSTR pszFile, int& nLength) {
  nLength = 0;
  const CString provider = GetCurrentInfoProvider();
  if (provider.IsEmpty() || !pszKey || !*pszKey || !pszFile || !*pszFile) return nullptr;
  const CString file = GetPathOfType(PATH_SETTING) + pszFile;
  char value[512] = {};
  GetPrivateProfileString(provider, pszKey, "", value, sizeof value, file);
  if (!value[0]) {
    WritePrivateProfileString(provider, pszKey, "", file);
    return nullptr;
  }
  CString address(value);
  const int nField = address.Find(';');
  if (nField >= 0) address = address.Left(nField);
  if (address.IsEmpty()) return nullptr;
  address.Replace("%s", "");

  BYTE* p = NewRequestPacket(kInfoRequestLength);
  RequestHeader header{};
  header.m_wType = 0x0502;
  header.m_cSequence = cSequence;
  header.m_lRequester = lRequester;
  header.m_nCount = 50;
  const CString config(pszFile);
  const int nTarget = config.CompareNoCase("secrettree.ini") == 0 || config.CompareNoCase("baseinfotree.ini") == 0
                          ? CONNECTION_INFO
                          : CONNECTION_QUOTES;
  header.m_cRouting = static_cast<BYTE>(nTarget << 2);
  std::memcpy(p, &header, sizeof header);
  PutText(p + kKeyTextOffset, kKeyTextField,
          FieldOrBlank(pszKey) + ";" + FieldOrBlank(nullptr) + ";" + FieldOrBlank(pszKey) + ";" + FieldOrBlank(pszFile));
  PutText(p + kNameOffset, kNameField, address);
  nLength = kInfoRequestLength;
  return p;
}
