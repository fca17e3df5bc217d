// The info service's texts and files that come from outside: the first byte picks the reader
// (a business answer of the service with its key=value lines, a security's memo index with
// its note files, the commentary servers of serversetting.ini, a live-commentary answer as the
// local store keeps it, an attachment's bytes, the page style file's sections, a zipped
// answer); the rest is the text or the file.
#include <cstdint>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockKey.h"
#include "datastore/local/LiveComment.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/InfoTextMaps.h"
#include "info/service/MemoNotes.h"
#include "info/web/MekReplaceText.h"
#include "platform/platform.h"

namespace {

// The text's lines, as the service's answers are read line by line.
void SplitLines(const CString& text, CStringArray& lines) {
  int start = 0;
  for (int at = 0; at <= text.GetLength(); ++at)
    if (at == text.GetLength() || text[at] == '\n') {
      CString line = text.Mid(start, at - start);
      line.TrimRight("\r");
      lines.Add(line);
      start = at + 1;
    }
}

}  // namespace

QUELBO_FUZZ_TARGET(info_texts)(const uint8_t* data, size_t size) {
  fuzz::Home();
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const CString text(reinterpret_cast<const char*>(in.data), static_cast<int>(in.size));
  switch (kind % 7) {
    case 0: {
      CString action;
      CStringArray keys, values, lines;
      ParseBusinessAnswer(text, action, keys, values);
      SplitLines(text, lines);
      CString value;
      GetKeyValue("Action", value, lines);
      GetKeyInt("Count", lines);
      std::vector<UINT32> numbers;
      ParseUIntList(values, &numbers);
      break;
    }
    case 1: {
      StockKey key{};
      key.Set(0x1101, "600000");
      CreatePathFolders(MemoFolderOf(&key), TRUE);
      WriteTextFile(text, MemoIndexPathOf(&key));
      CPtrArray notes;
      ReadMemoNotes(&key, notes);
      for (int i = 0; i < notes.GetSize(); ++i)
        ReadMemoContent(&key, *static_cast<const MemoNoteRecord*>(notes[i]));
      FreeMemoNotes(notes);
      break;
    }
    case 2: {
      WriteTextFile(text, GetPathOfType(PATH_SETTING) + "serversetting.ini");
      CString name;
      CStringArray names;
      int login = 0;
      for (int server = 0; server < 3; ++server) ReadRealtimeCommentServers(name, server, &names, &login);
      break;
    }
    case 3: StoreLiveCommentAnswer(in.data, static_cast<int>(in.size)); break;
    case 4: {
      // An attachment's file goes as soon as it is written: every input would leave one.
      const CString path = OpenAttachmentData(in.data, static_cast<int>(in.size), text.Left(12));
      if (!path.IsEmpty()) DeleteFile(path);
      IsProgramFileName(text);
      break;
    }
    case 5: {
      const CString file = GetPathOfType(PATH_SETTING) + "Style_HTML.dat";
      WriteTextFile(text, file);
      const CString body = LoadTemplateSection("[HTML_BODY]", file);
      ReplaceToken(body, "$TITLE$", text.Left(8));
      CStringArray parts;
      SplitByDelimiter(text, "|", parts);
      break;
    }
    default: UnzipFirstFile(text); break;
  }
  return 0;
}
