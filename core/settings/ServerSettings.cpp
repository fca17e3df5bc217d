#include "core/settings/ServerSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/connections/CommDataManager.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "platform/sys/files/FileSystemSync.h"
#include "core/securities/HiddenStocks.h"
#include "platform/sys/settings/IniText.h"
#include "core/settings/DamagedSettings.h"
#include "core/settings/IniSettings.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/platform.h"

namespace {

const char kSettingsSourceName[] = "DOVavir";
const char kSectionHomePage[] = "\xCA\xD7\xD2\xB3\xB3\xAC\xCE\xC4\xB1\xBE";  // 首页超文本
const char kSectionLinks[] = "\xCD\xE2\xB2\xBF\xB3\xAC\xC1\xAC\xBD\xD3\xC9\xE8\xD6\xC3";  // 外部超连接设置
const char kSectionTitleButtons[] = "\xB1\xEA\xCC\xE2\xB0\xB4\xC5\xA5";  // 标题按钮
const char kSectionServers[] = "\xD0\xD0\xC7\xE9\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xD8\xD6\xB7";  // 行情服务器地址
const char kSectionRealTime[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘
const char kSectionUserGroup[] = "\xD3\xC3\xBB\xA7\xB7\xD6\xD7\xE9";  // 用户分组
const char kSectionRights[] = "\xD3\xC3\xBB\xA7\xC8\xA8\xCF\xDE";  // 用户权限
const char kKeyRestricted[] = "\xCF\xDE\xD6\xC6\xB2\xE9\xBF\xB4";  // 限制查看
const char kInfoPathPrefix[] = "\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6-";  // 资讯路径-
const char kSyncKey[] = "\xD0\xD0\xC7\xE9-\xBF\xCD\xBB\xA7\xB6\xCB\xCB\xF9\xD3\xD0\xB5\xD8\xD6\xB7\xBA\xCD\xB7\xFE\xCE\xF1\xC6\xF7\xCD\xAC\xB2\xBD";  // 行情-客户端所有地址和服务器同步

std::mutex g_groupLock;
CString g_strUserGroup;

// The kind of a server-list key: a kind word followed by "-" at byte 4, the words tried in
// this order; else 0.
int KindOfServerKey(const CString& key) {
  static const int kOrder[] = {CONNECTION_QUOTES, CONNECTION_FUTURES, CONNECTION_INFO,
                               CONNECTION_FOREX,  CONNECTION_HK,      CONNECTION_OVERSEAS};
  if (key.GetLength() <= 4 || key[4] != '-') return 0;
  for (int id : kOrder)
    if (strncmp(key, GetConnectionKindWord(id), 4) == 0) return id;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Ini text in memory. The settings text can carry thousands of keys: reading each from the
// staged file and writing each into its destination file costs a parse and a rewrite per key.
// The text is parsed once here and every destination file is loaded, edited and written once,
// with the meaning the layer's profile functions give to the same reads and writes: lines
// trimmed of blanks, ';' comments, names compared with ASCII letters folded, the first section
// and the first key of a name win, values unquoted on reading.

using qsys::IniLine;
std::string TrimLine(const std::string& s) { return qsys::IniTrim(s); }
std::string FoldName(const std::string& s) { return qsys::IniFold(s); }
IniLine ClassifyLine(std::string text, std::string eol) { return qsys::ClassifyIniLine(std::move(text), std::move(eol)); }

// A name list as a caller of the listing reads it: the names go zero-separated into a buffer
// of `size` bytes (the last one cut and the list closed when they do not fit), and the reader
// stops at the first empty name.
void ListNames(const std::vector<const std::string*>& items, size_t size, CStringArray& names) {
  names.RemoveAll();
  if (size < 2) return;
  size_t pos = 0;
  auto add = [&](const std::string& piece) {  // false once an empty name ends the list
    for (size_t at = 0;;) {
      size_t zero = piece.find('\0', at);
      std::string name = piece.substr(at, zero == std::string::npos ? std::string::npos : zero - at);
      if (name.empty()) return false;
      names.Add(CString(name.c_str()));
      if (zero == std::string::npos) return true;
      at = zero + 1;
    }
  };
  for (const std::string* item : items) {
    if (pos + item->size() + 2 > size) {
      size_t room = pos + 2 <= size ? size - 2 - pos : 0;
      if (room) add(item->substr(0, room));
      return;
    }
    if (!add(*item)) return;
    pos += item->size() + 1;
  }
}

// The staged settings text, read as the profile functions would read it from its file.
class StagedText {
 public:
  explicit StagedText(const std::string& bytes) : size_(bytes.size()) {
    std::string eol;
    lines_ = qsys::ParseIniLines(bytes, &eol);
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].kind == IniLine::kSection) sections_.emplace(lines_[i].folded, i);
  }

  void SectionNames(CStringArray& names) const {
    std::vector<const std::string*> items;
    std::unordered_set<std::string> seen;
    for (const IniLine& l : lines_)
      if (l.kind == IniLine::kSection && seen.insert(l.folded).second) items.push_back(&l.name);
    ListNames(items, size_, names);
  }

  void KeyNames(LPCSTR section, CStringArray& names) {
    std::vector<const std::string*> items;
    if (const Keys* keys = KeysOf(section))
      for (size_t i : keys->order) items.push_back(&lines_[i].name);
    ListNames(items, size_, names);
  }

  // The value unquoted; empty for a missing section or key.
  CString Value(LPCSTR section, LPCSTR key) {
    const Keys* keys = KeysOf(section);
    if (!keys) return CString();
    auto it = keys->first.find(FoldName(TrimLine(key)));
    if (it == keys->first.end()) return CString();
    const std::string v = qsys::IniUnquote(lines_[it->second].value);
    return CString(v.data(), static_cast<int>(v.size()));
  }

 private:
  struct Keys {
    std::vector<size_t> order;                            // the first line of each name
    std::unordered_map<std::string, size_t> first;  // folded name -> that line
  };

  // The keys of the first section of the name, indexed on first use.
  const Keys* KeysOf(LPCSTR section) {
    auto s = sections_.find(FoldName(TrimLine(section)));
    if (s == sections_.end()) return nullptr;
    auto [it, added] = keys_.try_emplace(s->second);
    if (added) {
      for (size_t i = s->second + 1; i < lines_.size() && lines_[i].kind != IniLine::kSection; ++i)
        if (lines_[i].kind == IniLine::kEntry && it->second.first.emplace(lines_[i].folded, i).second)
          it->second.order.push_back(i);
    }
    return &it->second;
  }

  size_t size_;
  std::vector<IniLine> lines_;
  std::unordered_map<std::string, size_t> sections_;  // folded name -> its first header line
  std::unordered_map<size_t, Keys> keys_;
};

// A destination file, loaded on the first edit and written once by Flush.
class IniEdit {
 public:
  explicit IniEdit(const CString& file) : file_(file), path_(QMapPath(file, true)) {
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<IniLine> lines = qsys::ParseIniLines(bytes, &eol_);
    for (IniLine& l : lines) {
      if (l.kind == IniLine::kSection) sections_.push_back(Section{std::move(l), {}, {}, false});
      else (sections_.empty() ? preamble_ : sections_.back().body).push_back(std::move(l));
    }
    Index();
  }

  // Removes every section of the name; the blank lines that end each stay in the file.
  void DeleteSection(LPCSTR section) {
    const std::string folded = FoldName(TrimLine(section));
    if (!first_.count(folded)) return;
    std::vector<Section> kept;
    for (Section& s : sections_) {
      if (s.header.folded != folded) {
        kept.push_back(std::move(s));
        continue;
      }
      std::vector<IniLine>& before = kept.empty() ? preamble_ : kept.back().body;
      for (size_t i = ContentEnd(s); i < s.body.size(); ++i) before.push_back(std::move(s.body[i]));
    }
    sections_ = std::move(kept);
    Index();
    dirty_ = true;
  }

  void SetValue(LPCSTR section, LPCSTR key, LPCSTR value) {
    std::string v = value;
    size_t cut = v.find_first_of("\r\n");
    if (cut != std::string::npos) v.resize(cut);
    const std::string name = TrimLine(key);
    auto s = first_.find(FoldName(TrimLine(section)));
    if (s == first_.end()) {
      EndLastLine();
      // Built by appends: gcc's -O3 takes "[" + std::string&& for an overlapping copy (-Wrestrict).
      std::string header(1, '[');
      header += TrimLine(section);
      header += ']';
      Section added{ClassifyLine(header, eol_), {}, {}, true};
      added.body.push_back(ClassifyLine(name + "=" + v, eol_));
      sections_.push_back(std::move(added));
      first_.emplace(sections_.back().header.folded, sections_.size() - 1);
      dirty_ = true;
      return;
    }
    Section& sec = sections_[s->second];
    KeyIndex(sec);
    auto k = sec.keys.find(FoldName(name));
    if (k != sec.keys.end()) {
      IniLine& l = sec.body[k->second];
      if (l.hasEquals && l.value == TrimLine(v)) return;  // nothing changes
      l = ClassifyLine(l.name + "=" + v, l.eol);
    } else {
      size_t at = ContentEnd(sec);
      IniLine& before = at ? sec.body[at - 1] : sec.header;
      if (before.eol.empty()) before.eol = eol_;
      sec.body.insert(sec.body.begin() + at, ClassifyLine(name + "=" + v, eol_));
      sec.keys.emplace(sec.body[at].folded, at);
    }
    dirty_ = true;
  }

  // Writes the file when it changed: a new file renamed over the old one.
  void Flush() {
    if (!dirty_) return;
    dirty_ = false;
    std::string out;
    auto join = [&out](const std::vector<IniLine>& lines) {
      for (const IniLine& l : lines) out += l.text + l.eol;
    };
    join(preamble_);
    for (const Section& s : sections_) {
      out += s.header.text + s.header.eol;
      join(s.body);
    }
    // A temporary of this thread's own: two threads may write the file at once.
    const std::string suffix = ".new" + std::to_string(GetCurrentThreadId());
    if (!QWriteFileReplacing(file_, out.data(), out.size(), suffix.c_str())) {
      WriteCoreError(kSettingsSourceName, __LINE__, ("ProcessServerSettings: cannot write " + path_).c_str());
    }
  }

 private:
  struct Section {
    IniLine header;
    std::vector<IniLine> body;
    std::unordered_map<std::string, size_t> keys;  // folded key -> its first entry in body
    bool indexed = false;
  };

  static size_t ContentEnd(const Section& s) {
    size_t end = s.body.size();
    while (end > 0 && s.body[end - 1].kind == IniLine::kBlank) --end;
    return end;
  }
  static void KeyIndex(Section& s) {
    if (s.indexed) return;
    s.indexed = true;
    for (size_t i = 0; i < s.body.size(); ++i)
      if (s.body[i].kind == IniLine::kEntry) s.keys.emplace(s.body[i].folded, i);
  }
  void Index() {
    first_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) first_.emplace(sections_[i].header.folded, i);
  }
  // The file's last line gets a line end before a line is added after it.
  void EndLastLine() {
    IniLine* last = nullptr;
    if (!sections_.empty())
      last = sections_.back().body.empty() ? &sections_.back().header : &sections_.back().body.back();
    else if (!preamble_.empty())
      last = &preamble_.back();
    if (last && last->eol.empty()) last->eol = eol_;
  }

  CString file_;
  std::string path_;
  std::string eol_;
  std::vector<IniLine> preamble_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> first_;  // folded name -> its first section
  bool dirty_ = false;
};

// The destination files of one text, each edited in memory and written once at the end.
class IniEdits {
 public:
  IniEdit& operator[](const CString& file) {
    auto it = files_.find(file);
    if (it == files_.end()) it = files_.emplace(file, std::make_unique<IniEdit>(file)).first;
    return *it->second;
  }
  void Flush(const CString& file) {
    auto it = files_.find(file);
    if (it != files_.end()) it->second->Flush();
  }
  void FlushAll() {
    for (auto& [name, edit] : files_) edit->Flush();
  }

 private:
  std::map<CString, std::unique_ptr<IniEdit>> files_;
};

// The server list of the received settings replaces or extends the client's lists. The
// records go into Communication.ini in one write; the current servers are then noted in the
// site block, which is read and written once.
void ApplyServerList(const CStringArray& keys, LPCSTR pszSection, StagedText& text, IniEdits& edits) {
  CIniSettings settings;
  CString file = settings.GetFileName();
  IniEdit& servers = edits[file];
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    if (keys[i].CompareNoCase(kSyncKey) != 0) continue;
    // Synchronise: the servers of the six kinds that the client lists go, everything else of
    // Communication.ini (proxy list, site and entry keys, trading servers) stays.
    SiteBlock site{};
    BOOL bSite = settings.ReadSiteBlock(&site, file);
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
      ServerRecord record{};
      for (int kind = CONNECTION_QUOTES; kind <= CONNECTION_OVERSEAS; ++kind) {
        if (settings.ReadServerRecord(sections[s], &record, kind, file)) {
          servers.DeleteSection(sections[s]);
          break;
        }
      }
    }
    if (bSite) settings.WriteSiteBlock(&site, file);
    break;
  }

  std::vector<std::pair<CString, int>> current;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString& key = keys[i];
    int kind = KindOfServerKey(key);
    if (!kind) continue;
    CString value = text.Value(pszSection, key);
    CStringArray parts, pieces;
    SplitString(value, ",", parts);
    if (SplitString(parts[0], ":", pieces) < 2) continue;
    ServerRecord record{};
    FillField(record.szName, sizeof record.szName, key);
    FillField(record.szAddress, sizeof record.szAddress, pieces[0]);
    record.wPort = static_cast<WORD>(atoi(pieces[1]));
    if (parts.GetSize() > 2) FillField(record.szUser, sizeof record.szUser, parts[2]);
    if (parts.GetSize() > 3) FillField(record.szPassword, sizeof record.szPassword, parts[3]);
    servers.SetValue(key, key, EncodeIniBinary(reinterpret_cast<const BYTE*>(&record), sizeof record));
    if (parts.GetSize() > 1 && atoi(parts[1]) != 0) current.emplace_back(key, kind);
  }
  // The site block is read only once the records are on disk: without a settings file there
  // is no block to note them in.
  edits.Flush(file);
  SiteBlock site{};
  if (current.empty() || !settings.ReadSiteBlock(&site, file)) return;
  for (const auto& [key, kind] : current) FillField(site.szServerName[kind - 1], sizeof site.szServerName[0], key);
  settings.WriteSiteBlock(&site, file);
}

void ApplyRights(StagedText& text, CStringArray* pExpress, CStringArray* pGroups, int* pUserClass) {
  ClearHiddenMarketTypes();
  CString restricted = text.Value(kSectionRights, kKeyRestricted);
  if (restricted.IsEmpty()) return;
  CStringArray restrictions;
  SplitString(restricted, "|", restrictions);
  for (const CString& part : restrictions) {
    int eq = part.Find('=');
    if (eq < 0) continue;
    CString name = part.Left(eq), value = part.Mid(eq + 1);
    if (value.IsEmpty()) continue;
    CStringArray items;
    SplitString(value, ";", items);
    if (name.CompareNoCase("market") == 0) {
      for (CString item : items) {
        item.Trim();
        if (item.IsEmpty()) continue;
        CString number;
        number.Format("%d", atoi(item));
        AddHiddenMarketType(number);
      }
    } else if (name.CompareNoCase("express") == 0 || name.CompareNoCase("group") == 0) {
      CStringArray* pList = name.CompareNoCase("express") == 0 ? pExpress : pGroups;
      if (!pList) continue;
      for (CString item : items) {
        item.Trim();
        if (!item.IsEmpty()) pList->Add(item);
      }
    } else if (name.CompareNoCase("class") == 0) {
      if (pUserClass) *pUserClass = atoi(items[0]);
    }
  }
}

void CopySection(LPCSTR pszFrom, const CStringArray& keys, LPCSTR pszTo, StagedText& text, IniEdit& target) {
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) target.SetValue(pszTo, keys[i], text.Value(pszFrom, keys[i]));
}

// Writes the text into a new file of the settings folder named by a random number; its
// name, or empty when no file could be made.
CString StageText(const CString& folder, const char* pText, int nLength) {
  std::mt19937 random(static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(GetCurrentThreadId()));
  for (int attempt = 0; attempt < 8; ++attempt) {
    CString name;
    name.Format("%s%u", static_cast<LPCSTR>(folder), static_cast<unsigned>(random() % 2147483647u));
    HANDLE file = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD written = 0;
    BOOL ok = WriteFile(file, pText, static_cast<DWORD>(nLength), &written, nullptr) && written == DWORD(nLength);
    CloseHandle(file);
    if (ok) return name;
    DeleteFile(name);
  }
  return CString();
}

}  // namespace

CString GetServerUserGroup() {
  std::lock_guard<std::mutex> lock(g_groupLock);
  return g_strUserGroup;
}

int ProcessServerSettings(const BYTE* pRecord, int nLength, CString* pHomePage, CStringArray* pExpress,
                          CStringArray* pGroups, int* pUserClass) {
  RequestHeader header;
  if (!pRecord || nLength < 0 || !ReadRequestHeader(pRecord, static_cast<size_t>(nLength), header) ||
      header.m_nCount < 0)
    return 0;
  INT32 nTextLength = 0;
  if (nLength >= kServerSettingsTextOffset) memcpy(&nTextLength, pRecord + 20, sizeof nTextLength);
  nTextLength = std::clamp<INT32>(nTextLength, 0, nLength - std::min(nLength, kServerSettingsTextOffset));
  const char* pText = reinterpret_cast<const char*>(pRecord) + kServerSettingsTextOffset;

  const BOOL bQuotes = header.m_wType == LOGIN_QUOTES;
  if (bQuotes) SetInfoProviderConfig("", FALSE);
  const CString folder = GetPathOfType(PATH_SETTING);
  const CString treeFile = folder + (bQuotes ? "InfoTree.ini" : "baseinfotree.ini");
  const CString pathFile = folder + (bQuotes ? "infopath.ini" : "secrettree.ini");
  const CString serverSettingFile = folder + "serversetting.ini";
  const CString profile = GetProgramProfileFile();

  CheckServerSettingFile(serverSettingFile);

  // The text is staged before anything is deleted, so that a failure leaves the old files.
  CString tempFile = StageText(folder, pText, nTextLength);
  if (tempFile.IsEmpty()) {
    WriteCoreError(kSettingsSourceName, __LINE__, "\xD1\xCF\xD6\xD8\xB4\xED\xCE\xF3,\xB4\xB4\xBD\xA8\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC,\xCE\xDE\xB7\xA8\xCD\xEA\xB3\xC9\xB3\xF5\xCA\xBC\xBB\xAF\xB2\xD9\xD7\xF7!");  // 严重错误,创建临时文件失败,无法完成初始化操作!
    return 0;
  }
  // The staged file shows that the folder takes files; the text itself is read in memory.
  DeleteFile(tempFile);
  StagedText text(std::string(pText, static_cast<size_t>(nTextLength)));
  if (DeleteFile(treeFile) || GetLastError() == ERROR_FILE_NOT_FOUND) DeleteFile(pathFile);

  CString realTimeSection;
  realTimeSection.Format("%s-%d", kSectionRealTime, static_cast<int>(header.m_wType));
  const int nPrefix = static_cast<int>(strlen(kInfoPathPrefix));

  IniEdits edits;
  CStringArray sections;
  text.SectionNames(sections);
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    const CString& section = sections[s];
    CStringArray keys;
    text.KeyNames(section, keys);
    if (section == kSectionHomePage) {
      CString home = text.Value(section, kSectionHomePage);
      if (home.IsEmpty()) continue;
      edits[profile].SetValue(kSectionHomePage, kSectionHomePage, home);
      if (pHomePage) *pHomePage = home;
      CopySection(section, keys, section, text, edits[treeFile]);
    } else if (section == kSectionLinks) {
      IniEdit& target = edits[profile];
      target.DeleteSection(kSectionLinks);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString value = text.Value(section, keys[i]);
        if (!value.IsEmpty()) target.SetValue(kSectionLinks, keys[i], value);
      }
    } else if (section == kSectionTitleButtons) {
      // Not taken over.
    } else if (section == kSectionServers) {
      ApplyServerList(keys, section, text, edits);
    } else if (section == kSectionRealTime) {
      edits[serverSettingFile].DeleteSection(realTimeSection);
      CopySection(section, keys, realTimeSection, text, edits[serverSettingFile]);
    } else if (section == kSectionUserGroup) {
      CString group = text.Value(section, kSectionUserGroup);
      std::lock_guard<std::mutex> lock(g_groupLock);
      g_strUserGroup = group;
    } else if (section == kSectionRights) {
      ApplyRights(text, pExpress, pGroups, pUserClass);
    } else if (section.GetLength() > nPrefix && strncmp(section, kInfoPathPrefix, nPrefix) == 0) {
      CopySection(section, keys, section.Mid(nPrefix), text, edits[pathFile]);
    } else {
      CopySection(section, keys, section, text, edits[treeFile]);
    }
  }
  edits.FlushAll();

  SetFileAttributes(treeFile, FILE_ATTRIBUTE_NORMAL);
  SetFileAttributes(pathFile, FILE_ATTRIBUTE_NORMAL);
  return 1;
}

BOOL CheckServerSettingFile(LPCSTR pszPath) {
  return CheckSettingsFileOnce(pszPath, DamagedFileAction::kCopyAside,
                               "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xC9\xE8\xD6\xC3");  // 读取其中完好的实时解盘设置
}

DWORD WINAPI ServerSettingsThread(LPVOID pParam) {
  auto* pParams = static_cast<ServerSettingsParams*>(pParam);
  const BYTE* pAnswer = pParams->pAnswer;
  int nLength = pParams->nAnswerLength;
  INT32 nTextLength = 0;
  if (pAnswer && nLength >= kServerSettingsTextOffset) memcpy(&nTextLength, pAnswer + 20, sizeof nTextLength);
  if (nTextLength <= 0) {
    pParams->nHandOver = 2;
    return 0;
  }
  if (nTextLength > nLength - kServerSettingsTextOffset) {
    // A text longer than the record that carries it is cut where the record ends.
    WriteCoreError(kSettingsSourceName, __LINE__, "ServerSettingsThread: settings text longer than its record");
    nTextLength = nLength - kServerSettingsTextOffset;
  }
  // The copy: header, length, text and a terminating zero.
  int nCopy = kServerSettingsTextOffset + nTextLength + 1;
  BYTE* pCopy = new BYTE[nCopy];
  memcpy(pCopy, pAnswer, nCopy - 1);
  memcpy(pCopy + 20, &nTextLength, sizeof nTextLength);
  pCopy[nCopy - 1] = 0;
  pParams->pAnswer = pCopy;
  pParams->nAnswerLength = nCopy;
  HWND hNotify = pParams->hNotifyWnd;
  UINT nMessage = pParams->nMessage;
  pParams->nHandOver = 2;

  ProcessServerSettings(pCopy, nCopy, pParams->pHomePage, pParams->pExpress, pParams->pGroups,
                        pParams->pUserClass);
  if (hNotify) SendMessage(hNotify, nMessage, nMessage + 112, reinterpret_cast<LPARAM>(pParams));
  delete[] pCopy;
  return 0;
}

HANDLE CreateServerSettingsThread(ServerSettingsRoutine pRoutine, LPVOID pParam) {
  return CreateThread(nullptr, 0, pRoutine, pParam, 0, nullptr);
}

void StartServerSettingsWorker(ServerSettingsParams* pParams, ServerSettingsThreadStarter pStartThread) {
  if (!pParams) return;
  pParams->nHandOver = 1;
  HANDLE hThread = pStartThread ? pStartThread(ServerSettingsThread, pParams) : nullptr;
  if (!hThread) {
    // The job may be freed by its done message: nothing of it is touched after this call.
    WriteCoreError(kSettingsSourceName, __LINE__, "StartServerSettingsWorker: no worker thread, the settings are applied at once");
    ServerSettingsThread(pParams);
    return;
  }
  CloseHandle(hThread);
  while (pParams->nHandOver.load() == 1) Sleep(20);
}

// ---------------------------------------------------------------------------------------------
// Queries of the info tree

int FindOnlineInfoSections(CStringArray& sections) {
  CStringArray all;
  ReadIniSectionKeys(nullptr, all, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i].Find("\xCD\xF8\xC9\xCF\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF") >= 0) sections.Add(all[i]);  // 网上个股资料
  return static_cast<int>(sections.GetSize());
}

int ReadSectionsKeys(const CStringArray& sections, CStringArray& keys) {
  CString file = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  int n = 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CStringArray found;
    ReadIniSectionKeys(sections[i], found, file);
    for (INT_PTR k = 0; k < found.GetSize(); ++k, ++n) keys.Add(found[k]);
  }
  return n;
}

BOOL HasOnlineInfo() {
  CStringArray sections, keys;
  return FindOnlineInfoSections(sections) > 0 && ReadSectionsKeys(sections, keys) > 0;
}
