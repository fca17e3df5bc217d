// The info web service's HTTP answers as the info windows fetch them: the input is the whole
// answer of the server (status line, headers, body: long, chunked, with and without a length,
// redirections), written to the fetch over loopback in pieces. The first byte picks what the
// fetch keeps (a text, a copy file, a small limit that cuts the answer); the second the size of
// the pieces.
#include <cstdint>
#include <string>

#include "core/base/Paths.h"
#include "fuzz/FuzzNet.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "info/web/MekReplaceText.h"
#include "platform/platform.h"

QUELBO_FUZZ_TARGET(info_http)(const uint8_t* data, size_t size) {
  fuzz::Home();
  static auto* server = new fuzz::LoopbackPeer;
  fuzz::Input in{data, size};
  const uint8_t options = in.Byte();
  const size_t nPiece = size_t(in.Byte()) * 16 + 1;
  server->SetBytes(std::string(reinterpret_cast<const char*>(in.data), in.size), nPiece);
  WebFetchLimits limits;
  limits.m_nMaxBytes = options & 1 ? 100 : 1u << 20;
  limits.m_dwMaxTimeMs = 5000;
  const CString strFile = options & 2 ? GetPathOfType(PATH_SETTING) + "fetched.txt" : CString();
  CString url;
  url.Format("%shttp://127.0.0.1:%d/YCPJ/YCPJYW.aspx?wjs=1", options & 4 ? "URL: " : "", server->Port());
  const CString text = CMekReplaceText::GetFromWeb(url, strFile, FALSE, nullptr, !(options & 8), &limits);
  // Never more than the limit is kept, whatever the answer claims.
  if (!(options & 8) && ULONGLONG(text.GetLength()) > limits.m_nMaxBytes) __builtin_trap();
  return 0;
}
