// The block operations of the public-data object: the block files (<name>.blk: the magic 888
// and 8-byte security keys) of the block folder, the two catalogues that sort block names into
// categories, the lists of blocks, and the hot-block market 0x1400 in which every block is
// shown like a security.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "chartlib/data/BlockFileReader.h"
#include "core/info/BlockFileReader.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"
#include "core/info/FileBytes.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/IniText.h"
#include "core/base/KeptFile.h"

const char BLOCK_SYSTEM_CATALOGUE[] = "block.def";
const char BLOCK_USER_CATALOGUE[] = "UsrDefblock.def";
const char BLOCK_OWN_NAME[] = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
const char BLOCK_USER_CATEGORY[] = "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9";  // 自定义板块
const char BLOCK_SELECTION_NAME[] = "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9";  // 条件选股

namespace {

constexpr INT32 kBlockMagic = 888;
constexpr int kBlockImage = 9;
// The codes "BK0001" ... "BK9999", "BK0000": more blocks would repeat a code.
constexpr int kMaxMarketBlocks = 10000;
constexpr size_t kLongNameSize = sizeof(BlockStockRecord::m_szLongName);
const char kHotBlockSubTypeName[] = "\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xB1\xA8\xBC\xDB\xB1\xED";  // 热门板块报价表
const char kArrivedSuffix[] = ".def";
const char kBlockInfoFile[] = "UsrblockInfo.dat";

CString BlockFolder() { return GetPathOfType(PATH_BLOCK, 0); }
CString BlockFilePath(const CString& name) { return BlockFolder() + name + ".blk"; }
CString CatalogueFile(BOOL system) { return BlockFolder() + (system ? BLOCK_SYSTEM_CATALOGUE : BLOCK_USER_CATALOGUE); }

CString Trimmed(CString name) {
  name.Trim();
  return name;
}

// The 8-byte key as one number, for membership tests.
uint64_t KeyBits(const void* key) {
  uint64_t bits = 0;
  std::memcpy(&bits, key, sizeof(bits));
  return bits;
}
static_assert(sizeof(StockKey) == 8);

bool FileStatus(const CString& path, struct stat& st) { return stat(QMapPath(path).c_str(), &st) == 0; }

// A damaged file is told in the run log once, and again only once it changed: the lists of
// blocks read every block file each time, and workers read them too.
void ReportDamagedFile(const CString& path, int line, const CString& text) {
  static std::mutex lock;
  static std::set<std::string> told;
  struct stat st {};
  FileStatus(path, st);
  const std::string key =
      std::string(path.GetString()) + '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtime);
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(key).second) return;
  }
  WriteChartLibError("PublicDataBlocks", line, text);
}

// A block catalogue is an ini file: a line that is no section, key, comment or blank line
// (binary bytes, a cut-off section) is told with the file's name; the ini reader leaves it out.
// The catalogues are looked at at every reload of the block lists: a file already looked at
// in this form is not read again.
void CheckCatalogue(const CString& path) {
  static std::mutex lock;
  static std::set<std::string> looked;
  struct stat st {};
  if (!FileStatus(path, st)) return;
  {
    const std::string key =
        std::string(path.GetString()) + '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtime);
    const std::lock_guard<std::mutex> guard(lock);
    if (!looked.insert(key).second) return;
  }
  std::string bytes, eol;
  if (!ReadFileBytes(path, bytes)) return;
  int lineNo = 0, bad = 0, firstBad = 0;
  for (const qsys::IniLine& text : qsys::ParseIniLines(bytes, &eol)) {
    ++lineNo;
    const bool ok = text.text.find('\0') == std::string::npos &&
                    (text.kind == qsys::IniLine::kBlank || text.kind == qsys::IniLine::kComment ||
                     (text.kind == qsys::IniLine::kSection && text.text.find(']') != std::string::npos) ||
                     text.hasEquals);
    if (ok) continue;
    if (!bad++) firstBad = lineNo;
  }
  if (!bad) return;
  CString line;
  // 板块目录%s有%d行无法识别(第%d行起)，已略过
  line.Format("\xB0\xE5\xBF\xE9\xC4\xBF\xC2\xBC%s\xD3\xD0%d\xD0\xD0\xCE\xDE\xB7\xA8\xCA\xB6\xB1\xF0(\xB5\xDA%d"
              "\xD0\xD0\xC6\xF0)\xA3\xAC\xD2\xD1\xC2\xD4\xB9\xFD",
              path.GetString(), bad, firstBad);
  ReportDamagedFile(path, __LINE__, line);
}

// The entries of a block file (empty for a file of another kind); FALSE when it cannot be
// opened.
BOOL ReadBlockEntries(const CString& path, std::string& entries) {
  entries.clear();
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  std::string bytes;
  try {
    const ULONGLONG length = file.GetLength();
    bytes.resize(size_t(length));
    if (length > 0) bytes.resize(file.Read(bytes.data(), UINT(length)));
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return TRUE;
  }
  // An empty file is an empty block.
  if (bytes.empty()) return TRUE;
  INT32 magic = 0;
  if (bytes.size() >= sizeof(magic)) std::memcpy(&magic, bytes.data(), sizeof(magic));
  if (bytes.size() < sizeof(magic) || magic != kBlockMagic) {
    // The earlier form is read (and converted) by the core reader; anything else is damaged.
    if (bytes.size() < sizeof(magic) || WORD(magic & 0xFFFF) != BLOCK_FILE_OLD_MAGIC) {
      CString line;
      line.Format("\xB0\xE5\xBF\xE9\xCE\xC4\xBC\xFE%s\xB8\xF1\xCA\xBD\xB2\xBB\xB6\xD4\xA3\xAC\xB0\xB4\xBF\xD5\xB0\xE5\xBF\xE9\xB6\xC1\xA3\xAC\xCE\xC4\xBC\xFE\xCE\xB4\xB8\xC4\xB6\xAF",
                  path.GetString());  // 板块文件%s格式不对，按空板块读，文件未改动
      ReportDamagedFile(path, __LINE__, line);
    }
    return TRUE;
  }
  const size_t count = (bytes.size() - sizeof(magic)) / sizeof(StockKey);
  if (const size_t rest = (bytes.size() - sizeof(magic)) % sizeof(StockKey)) {
    CString line;
    line.Format("\xB0\xE5\xBF\xE9\xCE\xC4\xBC\xFE%s\xC4\xA9\xCE\xB2%d\xD7\xD6\xBD\xDA\xB2\xBB\xB3\xC9\xD2\xBB\xB8\xF6\xD6\xA4\xC8\xAF\xA3\xAC\xD2\xD1\xC2\xD4\xB9\xFD",
                path.GetString(), int(rest));  // 板块文件%s末尾%d字节不成一个证券，已略过
    ReportDamagedFile(path, __LINE__, line);
  }
  entries.assign(bytes, sizeof(magic), count * sizeof(StockKey));
  return TRUE;
}

void InsertRow(CListCtrl* list, int row, LPCSTR text, int image, LPARAM data) {
  list->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, text, 0, 0, image, data);
}

// The first `size` bytes of a name, a double-byte character that would be cut in two left out.
CString CutName(const CString& name, size_t size) {
  size_t cut = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name.GetString());
  const size_t length = size_t(name.GetLength());
  while (cut < length) {
    const size_t step = (p[cut] >= 0x81 && cut + 1 < length) ? 2 : 1;
    if (cut + step > size) break;
    cut += step;
  }
  return name.Left(int(cut));
}

// A block name as the market holds it: its first 32 bytes.
CString MarketBlockName(const CString& name) { return CutName(name, kLongNameSize); }

// Fills record `index` of the hot-block market with a block and enters it in the lookups.
void FillBlockRecord(MarketInfo* market, int index, const CString& blockName) {
  StockRecord* record = market->GetStockAt(index);
  if (!record) return;
  const CString name = MarketBlockName(blockName);
  StockKey key{};
  key.m_wMarketType = WORD(market->GetTableType() | 1);
  char code[8];
  snprintf(code, sizeof(code), "BK%04d", (index + 1) % kMaxMarketBlocks);
  std::memcpy(key.m_szCode, code, sizeof(key.m_szCode));
  record->m_Key = key;
  // The short name too: the keyboard wizard, the market file and every list that reads the
  // plain record show it, and a block without it would be listed by its code alone.
  const CString shortName = CutName(name, sizeof(record->m_szName));
  std::memset(record->m_szName, 0, sizeof(record->m_szName));
  std::memcpy(record->m_szName, shortName.GetString(), size_t(shortName.GetLength()));
  if (auto* block = dynamic_cast<BlockStockRecord*>(record)) {
    std::memset(block->m_szLongName, 0, sizeof(block->m_szLongName));
    std::memcpy(block->m_szLongName, name.GetString(), size_t(name.GetLength()));
  }
  char initials[16] = {};
  MakePinyinInitials(name, initials, name.GetLength());
  std::memset(record->m_szPinyin, 0, sizeof(record->m_szPinyin));
  std::memcpy(record->m_szPinyin, initials, 8);
  record->m_lPrevClose = 0;
  record->m_dwAvgVolume = 0;
  const CString pinyin = FieldText(record->m_szPinyin, sizeof(record->m_szPinyin));
  market->AddStockToIndexes(code, name, pinyin, index);
}

// The number of blocks that a market of `held` blocks can still take; a run-log line for those
// left out.
int FitBlocks(int held, int offered) {
  const int room = std::max(0, kMaxMarketBlocks - held);
  if (offered <= room) return offered;
  CString line;
  line.Format("\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9: %d \xB8\xF6\xB0\xE5\xBF\xE9\xB3\xAC\xB3\xF6 %d \xB8\xF6\xB4\xFA\xC2\xEB, \xCE\xB4\xC1\xD0\xC8\xEB", offered - room, kMaxMarketBlocks);  // 热门板块: %d 个板块超出 %d 个代码, 未列入
  WriteRunLog(line);
  return room;
}

// The creation time of a file (on this system its modification time stands for it).
bool CreationTime(const CString& path, FILETIME& time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return false;
  time = data.ftCreationTime;
  return true;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

void CreateEmptyFile(const CString& path) {
  CFile file;
  if (file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary)) file.Close();
}

enum class CatalogueState { kMissing, kSound, kDamaged };

// The bytes of a catalogue and what they are: a sound one is text that names at least one
// block under a category.
CatalogueState ReadCatalogue(const CString& path, std::string& bytes) {
  bytes.clear();
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return CatalogueState::kMissing;
  try {
    bytes.resize(size_t(file.GetLength()));
    if (!bytes.empty()) bytes.resize(file.Read(bytes.data(), UINT(bytes.size())));
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return CatalogueState::kDamaged;
  }
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') return CatalogueState::kDamaged;
  CStringArray sections;
  CPublicData::ReadSectionKeys(nullptr, sections, path, "");
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    CStringArray keys;
    CPublicData::ReadSectionKeys(sections[s], keys, path, "");
    if (keys.GetSize() > 0) return CatalogueState::kSound;
  }
  return CatalogueState::kDamaged;
}

bool HoldsName(const CStringArray& names, const CString& name) {
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(name) == 0) return true;
  return false;
}

// The union of two catalogues as one text, laid out as the profile functions write it: the
// categories of the first, then those only the second has, each with the keys of both.
std::string MergedCatalogue(const CString& first, const CString& second) {
  CStringArray listed, sections;
  CPublicData::ReadSectionKeys(nullptr, listed, first, second);
  for (INT_PTR s = 0; s < listed.GetSize(); ++s)
    if (!HoldsName(sections, listed[s])) sections.Add(listed[s]);
  std::string text;
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    CStringArray found, keys;
    CPublicData::ReadSectionKeys(sections[s], found, first, second);
    for (INT_PTR i = 0; i < found.GetSize(); ++i)
      if (!HoldsName(keys, Trimmed(found[i]))) keys.Add(Trimmed(found[i]));
    text += "[" + std::string(Trimmed(sections[s]).GetString()) + "]\r\n";
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) text += std::string(keys[i].GetString()) + "=\r\n";
  }
  return text;
}

// A line about the catalogues, with the last error.
void LogCatalogueLine(int line, const CString& what) {
  CString error;
  error.Format(" (error %lu)", static_cast<unsigned long>(::GetLastError()));
  WriteChartLibError("PublicData", line, what + error);
}

// The block-change notice to the current page frame.
void NotifyBlockChange() {
  CDataProvider* provider = GetDataProvider(nullptr);
  CWnd* frame = provider ? provider->GetProviderWindow() : nullptr;
  if (!frame || !frame->GetSafeHwnd()) return;
  static const UINT compileData = RegisterWindowMessage("Compile Data");
  frame->SendMessage(compileData, 45, 0);
}

int ReadPublicBlock(const CString& name, CPtrArray* stocks) {
  return GetPublicData()->ReadBlockFile(stocks, name, FALSE, nullptr, nullptr, nullptr);
}

// The data provider expands block selectors through the block files.
const bool g_blockReaderPlugged = (SetBlockFileReader(&ReadPublicBlock), true);

}  // namespace

// ---- Block files ----------------------------------------------------------------------------

int CPublicData::ReadBlockFile(CPtrArray* stocks, CString name, BOOL find, const StockKey* key, CListCtrl* list,
                               CStringArray* names) {
  name.Trim();
  if (name.IsEmpty()) return 0;
  std::string entries;
  if (!ReadBlockEntries(BlockFilePath(name), entries)) return 0;
  const size_t count = entries.size() / sizeof(StockKey);
  if (find) {
    if (!key) return 0;
    for (size_t i = 0; i < count; ++i)
      if (std::memcmp(entries.data() + i * sizeof(StockKey), key, sizeof(StockKey)) == 0) return 1;
    return 0;
  }
  // The records and names are taken under the list's lock; the rows are inserted after it,
  // so that no window message is sent while the lock is held.
  std::vector<std::pair<StockRecord*, CString>> members;
  {
    CStockListLock lock;
    for (size_t i = 0; i < count; ++i) {
      StockKey entry;
      std::memcpy(&entry, entries.data() + i * sizeof(StockKey), sizeof(StockKey));
      if (StockRecord* record = FindStockByCode(&entry, FALSE)) members.emplace_back(record, record->GetName());
    }
  }
  for (const auto& [record, stockName] : members) {
    if (stocks) stocks->Add(record);
    if (list) InsertRow(list, list->GetItemCount(), stockName, 0, LPARAM(record));
    if (names) names->Add(stockName);
  }
  return int(members.size());
}

int CPublicData::GetBlockList(int kind, CStringArray* names, CListCtrl* list, CString find) {
  if (list) list->DeleteAllItems();
  int row = 0;
  auto add = [&](const CString& name) {
    if (names) names->Add(name);
    if (list) InsertRow(list, row, name, kBlockImage, 0);
    ++row;
  };

  switch (kind & 0xF) {
    case BLOCK_LIST_USER & 0xF: {
      CStringArray keys;
      ReadSectionKeys(BLOCK_USER_CATEGORY, keys, CatalogueFile(FALSE), "");
      add(BLOCK_OWN_NAME);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        if (keys[i].CompareNoCase(BLOCK_OWN_NAME) != 0) add(keys[i]);
      return row;
    }
    case BLOCK_LIST_SYSTEM & 0xF: {
      const CString file = CatalogueFile(TRUE);
      CStringArray sections;
      ReadSectionKeys(nullptr, sections, file, "");
      for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
        if (sections[s] == BLOCK_USER_CATEGORY) continue;
        CStringArray keys;
        ReadSectionKeys(sections[s], keys, file, "");
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) add(keys[i]);
      }
      return row;
    }
    default:
      break;
  }

  add(BLOCK_OWN_NAME);
  find.Trim();
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(BlockFolder() + "*.*", &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const CString file = data.cFileName;
      const int dot = file.Find('.');
      if (dot < 0 || file.Mid(dot + 1).CompareNoCase("blk") != 0) continue;
      const CString base = file.Left(dot);
      if (!find.IsEmpty() && base.CompareNoCase(find) == 0) {
        FindClose(search);
        return 1;
      }
      if (base.IsEmpty() || base.CompareNoCase(BLOCK_SELECTION_NAME) == 0 || base.CompareNoCase(BLOCK_OWN_NAME) == 0)
        continue;
      add(base);
    } while (FindNextFile(search, &data));
    FindClose(search);
  }
  return names ? int(names->GetSize()) : 0;
}

int CPublicData::SaveBlockFile(CString name, int op, void* data, CString category, BOOL systemCatalogue) {
  name.Trim();
  if (name.IsEmpty()) return 0;
  const CString catalogue = CatalogueFile(systemCatalogue);
  NotifyBlockChange();

  switch (op) {
    case BLOCK_REMOVE_FROM_CATEGORY:
      EditProfileKey(name, category, catalogue, 4, nullptr, "");
      return 0;
    case BLOCK_ADD_TO_CATEGORY:
      if (!category.IsEmpty()) EditProfileKey(name, category, catalogue, 2, nullptr, "");
      return 0;
    case BLOCK_DELETE:
      DeleteFile(BlockFilePath(name));
      // Whatever catalogue was asked for: a user can only delete the blocks of his own.
      EditProfileKey(name, nullptr, CatalogueFile(FALSE), 3, nullptr, "");
      return 1;
    case BLOCK_CREATE: {
      if (!category.IsEmpty()) EditProfileKey(name, category, catalogue, 2, nullptr, "");
      CFile file;
      if (!file.Open(BlockFilePath(name), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone |
                                              CFile::typeBinary))
        return 0;
      file.Close();
      return 1;
    }
    case BLOCK_ADD_RECORD:
    case BLOCK_ADD_RECORDS:
      break;
    default:
      return 0;
  }

  CPtrArray current;
  const CPtrArray* records = &current;
  if (op == BLOCK_ADD_RECORD) {
    if (data) {
      current.Add(data);
    } else {
      CDataProvider* provider = GetDataProvider(nullptr);
      CViewObject* view = provider ? provider->GetCurrentPage() : nullptr;
      if (!view) return 0;
      // Views that host a report table offer its selection, others their current security.
      view->GetSelectedStocks(&current);
      for (INT_PTR i = current.GetSize() - 1; i >= 0; --i)
        if (!current[i]) current.RemoveAt(i);
    }
  } else {
    records = static_cast<const CPtrArray*>(data);
  }
  const int count = records ? int(records->GetSize()) : 0;

  // The block is written anew from its old keys and the new ones it does not hold yet, so
  // that a failed write leaves the old file as it was.
  const CString path = BlockFilePath(name);
  std::string entries;
  BOOL exists = FALSE;
  // A block of the earlier form is converted to the current one before it grows.
  ReadBlockStocks(nullptr, name);
  {
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
      exists = TRUE;
      const ULONGLONG length = file.GetLength();
      INT32 magic = 0;
      const bool damaged = length > 2 && (file.Read(&magic, sizeof(magic)) != sizeof(magic) || magic != kBlockMagic);
      file.Close();
      if (damaged) {
        CString line;
        line.Format("\xB0\xE5\xBF\xE9\xCE\xC4\xBC\xFE%s\xB8\xF1\xCA\xBD\xB2\xBB\xB6\xD4\xA3\xAC\xCE\xB4\xD0\xB4\xC8\xEB", path.GetString());  // 板块文件%s格式不对，未写入
        WriteChartLibError("PublicDataBlocks", __LINE__, line);
        return 0;
      }
      ReadBlockEntries(path, entries);
    }
  }
  if (!exists && op != BLOCK_ADD_RECORDS) return 0;
  std::vector<StockKey> keys(entries.size() / sizeof(StockKey));
  if (!keys.empty()) std::memcpy(keys.data(), entries.data(), keys.size() * sizeof(StockKey));
  std::unordered_set<uint64_t> held;
  for (const StockKey& key : keys) held.insert(KeyBits(&key));
  for (int i = 0; i < count; ++i) {
    const auto* record = static_cast<const StockRecord*>(records->GetAt(i));
    if (!record || !held.insert(KeyBits(&record->m_Key)).second) continue;
    keys.push_back(record->m_Key);
  }
  if (!ReplaceBlockKeys(name, keys)) return 0;
  return count;
}

int CPublicData::ReplaceBlockFile(CString name, const CPtrArray* records) {
  std::vector<StockKey> keys;
  for (INT_PTR i = 0; records && i < records->GetSize(); ++i)
    if (const auto* record = static_cast<const StockRecord*>(records->GetAt(i))) keys.push_back(record->m_Key);
  return ReplaceBlockKeys(name, keys);
}

int CPublicData::ReplaceBlockKeys(CString name, const std::vector<StockKey>& keys) {
  name.Trim();
  if (name.IsEmpty()) return 0;
  const CString path = BlockFilePath(name);
  const CString fresh = path + ".new";
  auto fail = [&](int line) {
    DeleteFile(fresh);
    CString text;
    text.Format("\xB1\xA3\xB4\xE6\xB0\xE5\xBF\xE9%s\xCA\xA7\xB0\xDC\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xCE\xB4\xB8\xC4\xB6\xAF\xA1\xA3 (%s)", name.GetString(), path.GetString());  // 保存板块%s失败，原文件未改动。
    WriteChartLibError("PublicDataBlocks", line, text);
    return 0;
  };
  CFile file;
  if (!file.Open(fresh, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary))
    return fail(__LINE__);
  try {
    const INT32 magic = kBlockMagic;
    file.Write(&magic, sizeof(magic));
    if (!keys.empty()) file.Write(keys.data(), UINT(keys.size() * sizeof(StockKey)));
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return fail(__LINE__);
  }
  if (!CommitKeptFile(fresh, path)) return fail(__LINE__);
  return 1;
}

int CPublicData::GetBlocksOfStock(const StockRecord* stock, CStringArray& names, LPCSTR category) {
  CStringArray candidates;
  if (category && *category)
    ReadSectionKeys(category, candidates, CatalogueFile(TRUE), CatalogueFile(FALSE));
  else
    GetBlockList(BLOCK_LIST_FILES, &candidates, nullptr, "");
  if (stock)
    for (INT_PTR i = 0; i < candidates.GetSize(); ++i)
      if (ReadBlockFile(nullptr, candidates[i], TRUE, &stock->m_Key, nullptr, nullptr) == 1) names.Add(candidates[i]);
  return int(names.GetSize());
}

BOOL CPublicData::BlockExists(CString name) {
  name.Trim();
  if (name.IsEmpty()) return FALSE;
  CStringArray blocks;
  GetBlockList(BLOCK_LIST_USER, &blocks, nullptr, "");
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i)
    if (blocks[i].CompareNoCase(name) == 0) return TRUE;
  return FALSE;
}

void CPublicData::LoadSystemBlockNames() {
  if (!m_pSystemBlockNames) m_pSystemBlockNames = std::make_unique<CStringArray>();
  if (m_pSystemBlockNames->IsEmpty()) GetBlockList(BLOCK_LIST_SYSTEM, m_pSystemBlockNames.get(), nullptr, "");
}

CString CPublicData::GetSystemBlockName(int index) {
  if (!m_pSystemBlockNames || index < 0 || index >= m_pSystemBlockNames->GetSize()) return "";
  return m_pSystemBlockNames->GetAt(index);
}

// ---- The hot-block market -------------------------------------------------------------------

BOOL CPublicData::LoadBlocks(BOOL force) {
  const CString userCatalogue = CatalogueFile(FALSE);
  CheckCatalogue(userCatalogue);
  CheckCatalogue(CatalogueFile(TRUE));
  CString own;
  if (!ReadIniString(BLOCK_USER_CATEGORY, BLOCK_OWN_NAME, own, userCatalogue) || Trimmed(own).IsEmpty())
    WriteIniString(BLOCK_USER_CATEGORY, BLOCK_OWN_NAME, "-", userCatalogue);

  // Only the block market itself: the lookup would otherwise answer the market group 0x1000.
  MarketInfo* market = GetMarketInfo(MARKET_BLOCK);
  if (!market || market->GetTableType() != MARKET_BLOCK) return FALSE;
  CStockListLock lock;

  struct stat status {};
  if (FileStatus(CatalogueFile(TRUE), status)) {
    struct tm local {};
    if (localtime_r(&status.st_mtime, &local)) {
      const DWORD date = DWORD((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
      if (!force) {
        if (date == market->m_dwDate) return AddNewBlocks(market);
        market->ClearStocks();
      }
      market->m_dwDate = date;
    } else {
      WriteChartLibError("PublicData", 526, "\xB5\xC3\xB5\xBD\xCA\xB1\xBC\xE4\xB4\xED\xCE\xF3");  // 得到时间错误
    }
  }
  if (!force && market->GetStockCount() > 0) return TRUE;

  market->ClearStocks();
  CStringArray names;
  GetBlockList(BLOCK_LIST_FILES, &names, nullptr, "");
  const int count = FitBlocks(0, int(names.GetSize()));
  if (count == 0 || !market->ResizeStockArray(WORD(count))) return FALSE;

  market->m_nSubTypeCount = 1;
  MarketSubType& sub = market->m_SubTypes[0];
  sub.m_wType = MARKET_BLOCK_SUB;
  sub.m_nStockCount = SHORT(count);
  sub.m_nFirstIndex = 0;
  std::memset(sub.m_szName, 0, sizeof(sub.m_szName));
  std::memcpy(sub.m_szName, kHotBlockSubTypeName, std::min(sizeof(sub.m_szName), strlen(kHotBlockSubTypeName)));
  for (int i = 0; i < count; ++i) FillBlockRecord(market, i, names[i]);
  return TRUE;
}

BOOL CPublicData::AddNewBlocks(MarketInfo* market) {
  if (!market) return FALSE;
  CStringArray names;
  GetBlockList(BLOCK_LIST_USER, &names, nullptr, "");
  CStockListLock lock;
  for (INT_PTR i = names.GetSize() - 1; i >= 0; --i)
    if (market->FindStockIndex(MarketBlockName(names[i]), 0, FIND_BY_NAME) >= 0) names.RemoveAt(i);
  const int held = market->GetStockCount();
  const int added = FitBlocks(held, int(names.GetSize()));
  if (added == 0 || market->AppendBlankRecords(held + added) == 0) return FALSE;
  market->m_SubTypes[0].m_nStockCount = SHORT(held + added);
  for (int i = 0; i < added; ++i) FillBlockRecord(market, held + i, names[i]);
  return TRUE;
}

BOOL CPublicData::MergeBlockDefinitions() {
  const CString system = CatalogueFile(TRUE);
  const CString arrived = system + kArrivedSuffix;
  FILETIME systemTime{}, arrivedTime{};
  // The arrived copy carries the creation time of the catalogue that the last merge wrote.
  if (CreationTime(system, systemTime) && CreationTime(arrived, arrivedTime) && SameTime(systemTime, arrivedTime))
    return TRUE;

  // The new catalogue becomes the arrived copy whole, and the merged one replaces it whole: the
  // old files stay until the new ones are in place, so that a stop at any moment leaves the
  // blocks in one file or the other. A damaged catalogue never takes the copy's place.
  std::string bytes;
  const CatalogueState state = ReadCatalogue(system, bytes);
  if (state == CatalogueState::kSound) {
    if (!WriteKeptFile(arrived, bytes.data(), bytes.size())) {
      LogCatalogueLine(__LINE__, system + ": its copy " + arrived + " could not be written, both are kept as they are");
      return TRUE;
    }
  } else {
    if (state == CatalogueState::kDamaged) {
      const CString bad = system + ".bad";
      const BOOL moved = ::MoveFileEx(system, bad, MOVEFILE_REPLACE_EXISTING);
      WriteChartLibError("PublicData", __LINE__,
                         system + ": damaged" + (moved ? ", kept as " + bad : CString()) + ", rebuilt from its copy " +
                             arrived + " and " + BLOCK_USER_CATALOGUE);
    }
    // Without a catalogue yet (a first start) nothing arrived: an empty copy stands for it, so
    // that it can carry the new catalogue's time like any other.
    if (::GetFileAttributes(arrived) == INVALID_FILE_ATTRIBUTES) CreateEmptyFile(arrived);
  }

  const std::string merged = MergedCatalogue(arrived, CatalogueFile(FALSE));
  if (!WriteKeptFile(system, merged.data(), merged.size())) {
    LogCatalogueLine(__LINE__, system + ": the merged catalogue could not be written, " + arrived + " is kept");
    return TRUE;
  }
  CreateEmptyFile(BlockFolder() + kBlockInfoFile);

  if (!CreationTime(system, systemTime)) return TRUE;
  // Setting the creation time sets the modification time here, which is what is compared.
  HANDLE file = CreateFile(arrived, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  BOOL stamped = FALSE;
  if (file != INVALID_HANDLE_VALUE) {
    stamped = SetFileTime(file, &systemTime, nullptr, &systemTime);
    CloseHandle(file);
  }
  if (!stamped) {
    const LONG error = LONG(GetLastError());
    CString line;
    line.Format("File:%s, cause:%d, Oserror:%d", arrived.GetString(), CFileException::OsErrorToException(error),
                int(error));
    WriteChartLibError("PublicData", 782, line);
  }
  return TRUE;
}
