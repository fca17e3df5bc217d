// Info answers as the info views take them: the input is one record from the info server.
// The answer reader, the title-list reader and the text query's answer lines all take it;
// whatever text a reader accepts is classified as the view would show it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/connections/QevComm.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "info/service/InfoRecords.h"

#include "fuzz/FuzzTarget.h"

namespace {
volatile int64_t g_nInfoAnswersKept = 0;
}  // namespace

QUELBO_FUZZ_TARGET(info_answers)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const BYTE* p = data;
  const int n = static_cast<int>(size);
  int64_t sink = 0;
  InfoAnswerView answer;
  if (ReadInfoAnswer(p, n, answer)) {
    const CString text(answer.text, answer.length);
    const InfoTextKind kind = ClassifyInfoText(text);
    sink += kind.bHtml + kind.bAddress + text.GetLength();
  }
  CommNotify notice{};
  notice.size = sizeof notice;
  notice.code = COMM_COMPLETE;
  notice.total = notice.done = DWORD(size);
  notice.data = p;
  CPtrArray titles;
  for (int kind : {80, 96, 105})
    if (GetInfoTypePath(kind, &notice, &titles, nullptr))
      for (INT_PTR i = 0; i < titles.GetSize(); ++i) sink += static_cast<InfoListEntry*>(titles[i])->GetTitle().GetLength();
  FreeInfoEntryList(titles);
  CArray<QueryAnswerLine, const QueryAnswerLine&> lines;
  if (ReadQueryAnswerLines(p, n, lines))
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) sink += lines[i].code.GetLength() + lines[i].remark.GetLength();
  sink += DecodePageMargins(CString(reinterpret_cast<const char*>(p), std::min(n, 64))).left;
  g_nInfoAnswersKept = sink;
  return 0;
}
