/*
 * Builds and owns the catalogue of report columns: a map from group name to group, each group
 * holding its column definitions by id and the order they were added in. Building runs through
 * lists of column specs, makes a definition from each and lays the user's saved property line over
 * it, or else a heading from the string table. Later lookups go from id to the range it falls in,
 * from there to the group by name, and then to the definition. Definitions belong to their group
 * and groups to the map, so the pointers handed out last only until removal, replacement or
 * destruction. Saved lines are read, written and deleted in a settings file under the group's name
 * and the decimal id.
 */
#include "grid/ColumnCatalogue.h"

#include <cstdarg>

#include "core/base/Folders.h"
#include "core/base/Paths.h"

// Definitions copy these words when they are constructed, so a later change reaches only columns
// made after it.
DWORD DefaultColumnFormat = 0x75;
DWORD DefaultColumnAlign = 0x26;

namespace {

// A local static, so the map exists from its first use, whatever the order in which other statics
// are set up.
std::map<std::string, CColumnGroup*>& Catalogue() {
  static std::map<std::string, CColumnGroup*> groups;
  return groups;
}

constexpr char kInternalGroup[] = "\xC4\xDA\xB2\xBF\xCA\xB9\xD3\xC3";  // "内部使用"

// A column of a group list: -1 words mean "not set", width 8 unless given.
struct ColumnSpec {
  WORD id;
  // The fields are filled by position in the lists below, so their order here must stay in step
  // with those initialisers.
  int format = -1;
  int align = -1;
  int altFormat = -1;
  int altAlign = -1;
  int digits = -1;
  int width = 8;
};

// One group's range, kind and hash size; the ranges never overlap.
struct GroupRange {
  // Both ends are inclusive. Ids between two ranges, such as 10100 and 10151, belong to no group
  // and cannot be looked up.
  WORD first;
  WORD last;
  const char* name;
  BYTE kind;
  size_t hashSize;
};

const GroupRange kGroupRanges[] = {
    {10000, 10099, "\xB9\xC9\xC6\xB1\xD0\xD0\xC7\xE9\xD7\xD6\xB6\xCE", COLUMN_GROUP_ORDINARY, 100},  // "股票行情字段"
    {10101, 10150, "\xB9\xC9\xC6\xB1\xC0\xA9\xD5\xB9\xD0\xD0\xC7\xE9", COLUMN_GROUP_ORDINARY, 50},  // "股票扩展行情"
    {10152, 10201, "\xC6\xDA\xBB\xF5\xD0\xD0\xC7\xE9", COLUMN_GROUP_ORDINARY, 50},  // "期货行情"
    {11000, 11150, "\xC3\xF7\xCF\xB8\xB1\xED", COLUMN_GROUP_ORDINARY, 150},  // "明细表"
    {11151, 11170, "\xB9\xC9\xB1\xBE\xCA\xFD\xBE\xDD", COLUMN_GROUP_ORDINARY, 20},  // "股本数据"
    {11172, 11221, "\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD", COLUMN_GROUP_ORDINARY, 50},  // "财务数据"
    {11223, 11322, "\xC1\xAA\xB6\xAF\xB7\xD6\xCE\xF6", COLUMN_GROUP_ORDINARY, 100},  // "联动分析"
    {11324, 11523, "\xD7\xD4\xB6\xA8\xD2\xE5", COLUMN_GROUP_USER, 0},  // "自定义"
    {11525, 11724, kInternalGroup, COLUMN_GROUP_INTERNAL, 0},
    {11726, 11755, "\xD7\xCA\xD1\xB6/EMAIL\xD7\xD6\xB6\xCE", COLUMN_GROUP_INFO, 30},  // "资讯/EMAIL字段"
};

// The match is byte for byte, so a name passed to BuildGroup must be spelled exactly as in the
// table; otherwise its group gets no hash size and the ordinary kind.
const GroupRange* FindRangeByName(const char* pszName) {
  for (const GroupRange& range : kGroupRanges)
    if (strcmp(range.name, pszName) == 0) return &range;
  return nullptr;
}

// Plain ids with every word at its default.
std::vector<ColumnSpec> IdRun(std::initializer_list<WORD> ids) {
  std::vector<ColumnSpec> specs;
  for (WORD id : ids) specs.push_back({id});
  return specs;
}
std::vector<ColumnSpec> IdRange(WORD first, WORD last) {
  std::vector<ColumnSpec> specs;
  // The counter is an int because a WORD would wrap to 0 after 65535 and a range ending there
  // would not stop.
  for (int id = first; id <= last; ++id) specs.push_back({(WORD)id});
  return specs;
}

// The quote columns whose number is signed: changes, percentages, book imbalances and the
// money-flow figures. Their texts show the sign they are coloured by; prices, volumes and
// amounts show the bare number in the colour of its sign.
bool IsSignedQuoteColumn(WORD id) {
  switch (id) {
    case 10050:  // 涨跌
    case 10057:  // 涨幅%
    case 10068:  // 涨速
    case 10071:  // 委比
    case 10072:  // 委差
    case 10177:  // 涨跌
    case 10178:  // 涨幅%
    case 10181:  // IO差
    case 10182:  // 持仓差
    case 10190:  // 涨跌值2
    case 10191:  // 涨跌幅2
      return true;
    default: return id >= 10128 && id <= 10146;
  }
}

// The leading columns of a report (name, code, row number, markers): fixed cells, which draw
// their texts as they are.
bool IsLeadingQuoteColumn(WORD id) { return id == 10047 || id == 10058 || id == 10073 || id == 10075 || id == 10076; }

// A quote column's format word: bit 0x100 keeps the sign marker of an unsigned value's text
// from being drawn.
void SetQuoteSignFormats(std::vector<ColumnSpec>& specs) {
  // Works only on formats still at -1, so it has to run after a list's own overrides. With the
  // default 0x75, column 10048 gets 0x175, while 10050 is signed and keeps -1, which the
  // constructor turns into 0x75.
  for (ColumnSpec& spec : specs)
    if (spec.format == -1 && !IsSignedQuoteColumn(spec.id) && !IsLeadingQuoteColumn(spec.id))
      spec.format = (int)(DefaultColumnFormat | 0x100);
}

std::vector<ColumnSpec> QuoteColumns() {
  // The sequence here becomes the group's stored order; 10058 comes second although its number is
  // higher.
  std::vector<ColumnSpec> specs = IdRun({10047, 10058, 10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056,
                                         10057, 10059, 10060, 10061, 10062, 10063, 10064, 10065, 10066, 10067, 10068,
                                         10069, 10070, 10071, 10072, 10073, 10074, 10075, 10076, 10077});
  for (ColumnSpec& spec : specs) {
    if (spec.id == 10047 || spec.id == 10058) spec.align = 0x27;
    if (spec.id == 10073) spec.align = 0x26;
    if (spec.id == 10075 || spec.id == 10077) spec.digits = 2;
  }
  SetQuoteSignFormats(specs);
  return specs;
}

std::vector<ColumnSpec> ExtendedQuoteColumns() {
  std::vector<ColumnSpec> specs = IdRange(10102, 10127);
  // These ids all count as signed, so SetQuoteSignFormats leaves their format at the default; only
  // the alignment differs from the run above.
  for (int id = 10128; id <= 10146; ++id) specs.push_back({(WORD)id, -1, 0x27});
  SetQuoteSignFormats(specs);
  return specs;
}

// The detail list's columns up to 11050, its offer and split-volume columns follow.
std::vector<ColumnSpec> DetailColumns() {
  std::vector<ColumnSpec> specs = IdRange(11000, 11008);
  for (const ColumnSpec& spec : IdRange(11020, 11028)) specs.push_back(spec);
  for (const ColumnSpec& spec : IdRange(11040, 11050)) specs.push_back(spec);
  for (int id = 11082; id <= 11087; ++id) specs.push_back({(WORD)id, -1, -1, -1, -1, -1, 9});
  // By position the 2 is the alternate alignment and the -1 after it the digits; the last number
  // is the width.
  specs.push_back({11066, -1, 0x26, -1, 2, -1, 9});
  specs.push_back({11067, -1, 0x26, -1, 2, -1, 9});
  specs.push_back({11069, -1, 0x26, -1, 2, -1, 11});
  specs.push_back({11068, -1, 0x27, -1, 0, -1, 25});
  specs.push_back({11070, -1, 0x27, -1, 2, -1, 25});
  specs.push_back({11081, 0x26});  // stored as it is (see BuildGroup)
  specs.push_back({11080, -1, 0x24});
  for (const ColumnSpec& spec : IdRange(11090, 11094)) specs.push_back(spec);
  return specs;
}

std::vector<ColumnSpec> FuturesColumns() {
  // Ids 10162 to 10169 lie in the group's range but get no definition, so a lookup of them gives
  // null.
  std::vector<ColumnSpec> specs = IdRange(10152, 10161);
  for (const ColumnSpec& spec : IdRange(10170, 10191)) specs.push_back(spec);
  SetQuoteSignFormats(specs);
  return specs;
}

std::vector<ColumnSpec> UserColumns() {
  std::vector<ColumnSpec> specs;
  // The alternate words are worked out here, at build time, while the two -1 words are resolved in
  // the constructor; both end up using the defaults of that moment.
  for (int id = 11324; id <= 11523; ++id)
    specs.push_back({(WORD)id, -1, -1, (int)(DefaultColumnFormat | 0x100), (int)DefaultColumnAlign});
  return specs;
}

// Makes an empty group and registers it at once. The catalogue owns it from then on; the returned
// pointer is only for filling it.
CColumnGroup* NewGroup(const char* pszName) {
  const GroupRange* range = FindRangeByName(pszName);
  auto* pGroup = new CColumnGroup(range ? range->hashSize : 0);
  pGroup->m_kind = range ? range->kind : (BYTE)COLUMN_GROUP_ORDINARY;
  pGroup->m_name = pszName;
  RegisterColumnGroup(pszName, pGroup);
  return pGroup;
}

void BuildGroup(const char* pszName, const std::vector<ColumnSpec>& specs) {
  CColumnGroup* pGroup = NewGroup(pszName);
  // Every column looks for a saved line: the file is named and looked for once, and a start
  // without one reads nothing for each of some five hundred columns.
  const CString strFile = GetColumnPropertyFile();
  // An empty name, unlike a null one, tells AddColumnDef that there is nothing to read.
  const CString strSaved = PathExists(strFile) ? strFile : CString();
  CString strLine;
  for (const ColumnSpec& spec : specs) {
    auto* pDef = new CColumnDef(spec.id, spec.format, spec.align, spec.altFormat, spec.altAlign, spec.digits, spec.width);
    if (spec.id == 11080 || spec.id == 11081) {
      // The two hidden detail columns keep a fixed heading and ignore saved lines.
      pDef->name = "11080";
      // Stored directly, bypassing AddColumnDef, which would apply a saved line or a string-table
      // heading.
      pGroup->StoreColumnDef(spec.id, pDef);
    } else {
      // strLine is a scratch buffer shared by the whole loop; each successful or failed read
      // overwrites it.
      pGroup->AddColumnDef(spec.id, pDef, strLine, pszName, strSaved);
    }
  }
}

// Applies a saved property line of seven or more fields; FALSE when it has fewer.
BOOL ApplyPropertyLine(CColumnDef* pDef, const CString& strLine, BOOL bKeepHeading) {
  std::vector<CString> fields;
  int nStart = 0;
  // Splits at each semicolon and keeps empty fields, so positions hold: "a;;b" gives three fields,
  // and a line without a semicolon gives one.
  for (;;) {
    int nPos = strLine.Find(';', nStart);
    if (nPos < 0) {
      fields.push_back(strLine.Mid(nStart));
      break;
    }
    fields.push_back(strLine.Mid(nStart, nPos - nStart));
    nStart = nPos + 1;
  }
  // Nothing has been changed yet, so a short line leaves the definition as constructed and the
  // caller falls back to the string table.
  if (fields.size() < 7) return FALSE;
  if (!bKeepHeading) pDef->name = fields[0];
  // Numbers are decimal: "Price;117;38;-1;-1;2;8" sets format 0x75, alignment 0x26, no alternates,
  // two digits and width 8.
  pDef->format = (DWORD)atoi(fields[1]);
  pDef->align = (DWORD)atoi(fields[2]);
  pDef->altFormat = atoi(fields[3]);
  pDef->altAlign = atoi(fields[4]);
  pDef->digits = atoi(fields[5]);
  // The width is held in a signed char, so values must stay within 127.
  pDef->width = pDef->savedWidth = (signed char)atoi(fields[6]);
  // The colour item the user chose for the column follows the seven fields of older lines.
  pDef->colourItem = fields.size() > 7 ? atoi(fields[7]) : -1;
  return TRUE;
}

void SetHeadingFromStringTable(CColumnDef* pDef, WORD wId) {
  CString strText;
  // Without a string the heading stays the decimal id given by the constructor.
  if (strText.LoadString(wId) && !strText.IsEmpty()) pDef->name = strText;
}

}  // namespace

// Resolves -1 to the defaults for format and alignment only; in the alternate words and the digits
// -1 is kept and still means "not set".
CColumnDef::CColumnDef(WORD wId, int nFormat, int nAlign, int nAltFormat, int nAltAlign, int nDigits, int nWidth)
    : format(nFormat == -1 ? DefaultColumnFormat : (DWORD)nFormat),
      align(nAlign == -1 ? DefaultColumnAlign : (DWORD)nAlign),
      altFormat(nAltFormat),
      altAlign(nAltAlign),
      digits(nDigits),
      width((signed char)nWidth),
      savedWidth((signed char)nWidth) {
  name.Format("%i", (int)wId);
}

CColumnGroup::CColumnGroup(size_t nHashSize) {
  // A size of 0 reserves nothing and the map simply grows as columns arrive.
  if (nHashSize) m_defs.reserve(nHashSize);
}

CColumnGroup::~CColumnGroup() {
  // Frees the definitions filed here; the columns a head links to through subColumns are left to
  // the groups that hold them.
  for (auto& entry : m_defs) delete entry.second;
}

// Takes ownership of pDef. A null pDef is filed as well, which makes the id known but without a
// definition; Lookup reports that case through its found flag.
void CColumnGroup::AddColumnDef(WORD wId, CColumnDef* pDef, CString& strLine, LPCSTR pszGroupName,
                                LPCSTR pszPropertyFile) {
  if (pDef) {
    BOOL bApplied = FALSE;
    // The empty name must be caught here, because ReadColumnProperty would take it for the
    // standard property file.
    const bool bNoFile = pszPropertyFile && !*pszPropertyFile;
    if ((m_flags & COLUMN_GROUP_APPLY_SAVED) && !bNoFile &&
        ReadColumnProperty(wId, strLine, pszGroupName, pszPropertyFile))
      bApplied = ApplyPropertyLine(pDef, strLine, (m_flags & COLUMN_GROUP_KEEP_HEADING) != 0);
    // Reached when there is no line and also when a line was read but had too few fields.
    if (!bApplied) SetHeadingFromStringTable(pDef, wId);
  }
  StoreColumnDef(wId, pDef);
}

void CColumnGroup::StoreColumnDef(WORD wId, CColumnDef* pDef) {
  m_order.push_back(wId);
  auto [it, inserted] = m_defs.emplace(wId, pDef);
  // emplace leaves an existing entry alone, so the older definition is deleted and replaced by
  // hand. The pointer comparison keeps a definition stored twice from being freed while still in
  // use.
  if (!inserted && it->second != pDef) {
    delete it->second;
    it->second = pDef;
  }
}

// The flag separates an unknown id from a known one whose definition is null; both return null.
CColumnDef* CColumnGroup::Lookup(WORD wId, bool* pbFound) const {
  auto it = m_defs.find(wId);
  if (pbFound) *pbFound = it != m_defs.end();
  return it == m_defs.end() ? nullptr : it->second;
}

BOOL CColumnGroup::RemoveColumnDef(WORD wId) {
  auto it = m_defs.find(wId);
  if (it == m_defs.end()) return FALSE;
  delete it->second;
  m_defs.erase(it);
  // Drops every occurrence, since StoreColumnDef appends an id each time it is stored, even when
  // the map already has it.
  std::erase(m_order, wId);
  return TRUE;
}

void BuildColumnCatalogue() {
  // A second build would replace every group and free definitions that callers may hold; after
  // DestroyColumnCatalogue the map is empty and a build runs again.
  if (!Catalogue().empty()) return;
  BuildGroup("\xB9\xC9\xC6\xB1\xD0\xD0\xC7\xE9\xD7\xD6\xB6\xCE", QuoteColumns());  // "股票行情字段"
  BuildGroup("\xC3\xF7\xCF\xB8\xB1\xED", DetailColumns());  // "明细表"
  BuildGroup("\xB9\xC9\xC6\xB1\xC0\xA9\xD5\xB9\xD0\xD0\xC7\xE9", ExtendedQuoteColumns());  // "股票扩展行情"
  // Linking looks up both head and sub-columns, so it has to follow the building of their group.
  LinkCompoundColumns("\xC6\xAE\xBA\xEC\xCC\xEC\xCA\xFD", 10129, 10128, -1);  // "飘红天数"
  LinkCompoundColumns("\xC6\xAE\xC2\xCC\xCC\xEC\xCA\xFD", 10131, 10130, -1);  // "飘绿天数"
  LinkCompoundColumns("\xD4\xF6\xB2\xD6\xCC\xEC\xCA\xFD", 10134, 10133, 10132, -1);  // "增仓天数"
  LinkCompoundColumns("\xBC\xF5\xB2\xD6\xCC\xEC\xCA\xFD", 10137, 10136, 10135, -1);  // "减仓天数"
  LinkCompoundColumns("\xB5\xB1\xC8\xD5\xD4\xF6\xB2\xD6", 10140, 10139, 10138, -1);  // "当日增仓"
  LinkCompoundColumns("3\xC8\xD5\xD4\xF6\xB2\xD6", 10143, 10142, 10141, -1);  // "3日增仓"
  LinkCompoundColumns("5\xC8\xD5\xD4\xF6\xB2\xD6", 10146, 10145, 10144, -1);  // "5日增仓"
  BuildGroup("\xB9\xC9\xB1\xBE\xCA\xFD\xBE\xDD", IdRange(11151, 11159));  // "股本数据"
  BuildGroup("\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD", IdRange(11172, 11199));  // "财务数据"
  BuildGroup("\xC6\xDA\xBB\xF5\xD0\xD0\xC7\xE9", FuturesColumns());  // "期货行情"
  BuildGroup("\xD7\xCA\xD1\xB6/EMAIL\xD7\xD6\xB6\xCE", IdRange(11726, 11748));  // "资讯/EMAIL字段"
  BuildGroup("\xC1\xAA\xB6\xAF\xB7\xD6\xCE\xF6", IdRange(11223, 11271));  // "联动分析"
  BuildGroup("\xD7\xD4\xB6\xA8\xD2\xE5", UserColumns());  // "自定义"
  // Starts without columns; LookupColumnDef adds each one when it is first asked for.
  CColumnGroup* pInternal = NewGroup(kInternalGroup);
  pInternal->m_flags |= COLUMN_GROUP_KEEP_HEADING;
}

void DestroyColumnCatalogue() {
  for (auto& entry : Catalogue()) delete entry.second;
  // The map still holds the deleted pointers until this line, and its emptiness is what allows a
  // new build.
  Catalogue().clear();
}

// An id outside the ranges gives an empty name, which FindColumnGroup answers with null.
CString GetColumnGroupName(WORD wId) {
  for (const GroupRange& range : kGroupRanges)
    if (wId >= range.first && wId <= range.last) return range.name;
  return CString();
}

CColumnGroup* FindColumnGroup(LPCSTR pszName) {
  if (!pszName || !*pszName) return nullptr;
  auto it = Catalogue().find(pszName);
  return it == Catalogue().end() ? nullptr : it->second;
}

// Hands the group to the catalogue, except when a null group or an empty name makes the call do
// nothing and leaves it with the caller.
void RegisterColumnGroup(LPCSTR pszName, CColumnGroup* pGroup) {
  if (!pGroup || !pszName || !*pszName) return;
  CColumnGroup*& pSlot = Catalogue()[pszName];
  // Registering the same group again must not delete it; a different group under that name is
  // freed along with its definitions.
  if (pSlot && pSlot != pGroup) delete pSlot;
  pSlot = pGroup;
}

const std::map<std::string, CColumnGroup*>& GetColumnCatalogue() { return Catalogue(); }

CColumnDef* LookupColumnDef(WORD wId) {
  CString strGroup = GetColumnGroupName(wId);
  CColumnGroup* pGroup = FindColumnGroup(strGroup);
  if (!pGroup) return nullptr;
  bool bFound = false;
  if (CColumnDef* pDef = pGroup->Lookup(wId, &bFound)) return pDef;
  // Only the internal group makes up missing columns. For the others an unknown id, such as 11009
  // in the detail group, stays null.
  if (bFound || pGroup->m_kind != COLUMN_GROUP_INTERNAL) return nullptr;
  // Looking up 11600 for the first time thus adds a column of width 12 to the catalogue; the next
  // lookup finds the same one.
  auto* pDef = new CColumnDef(wId, -1, -1, -1, -1, -1, 12);
  CString strLine;
  pGroup->AddColumnDef(wId, pDef, strLine, kInternalGroup);
  return pDef;
}

CString GetColumnName(WORD wId) {
  if (CColumnDef* pDef = LookupColumnDef(wId)) return pDef->name;
  return "\xCE\xDE";  // "无"
}

// Gives the address of the alternate format word inside the catalogue, so writing through it
// changes the column for every user of the definition.
int* GetColumnFlagsById(WORD wId) {
  CColumnDef* pDef = LookupColumnDef(wId);
  return pDef ? &pDef->altFormat : nullptr;
}

int* GetColumnAltAlignById(WORD wId) {
  CColumnDef* pDef = LookupColumnDef(wId);
  return pDef ? &pDef->altAlign : nullptr;
}

void LinkCompoundColumns(LPCSTR pszCaption, int nHeadId, ...) {
  CColumnDef* pHead = LookupColumnDef((WORD)nHeadId);
  if (!pHead) return;
  pHead->caption = pszCaption;
  va_list args;
  va_start(args, nHeadId);
  // The ids must be passed as ints and end with -1 or 0, or the loop would read beyond the
  // arguments. For head 10134 it links 10133, then 10132.
  for (int nId = va_arg(args, int); nId != -1 && nId != 0; nId = va_arg(args, int)) {
    // An id without a definition is skipped. Links are appended, so linking the same head again
    // would add them twice.
    if (CColumnDef* pSub = LookupColumnDef((WORD)nId)) pHead->subColumns.push_back(pSub);
  }
  va_end(args);
}

// ---- Saved column properties ----

CString GetColumnPropertyFile() { return GetPathOfType(PATH_SETTING) + "ColProperty.cfg"; }

BOOL ReadColumnProperty(WORD wId, CString& strLine, LPCSTR pszSection, LPCSTR pszFile) {
  CString strSection = (pszSection && *pszSection) ? CString(pszSection) : GetColumnGroupName(wId);
  CString strKey;
  strKey.Format("%i", (int)wId);
  // A longer line is cut to 1023 characters.
  char szLine[1024] = {};
  GetPrivateProfileString(strSection, strKey, "", szLine, sizeof(szLine),
                          pszFile && *pszFile ? CString(pszFile) : GetColumnPropertyFile());
  strLine = szLine;
  // A missing key and an empty value look the same here; both count as no saved line.
  return !strLine.IsEmpty();
}

BOOL WriteColumnProperty(WORD wId, CColumnDef* pDef, LPCSTR pszSection, LPCSTR pszFile) {
  if (!pDef) return FALSE;
  CString strSection = (pszSection && *pszSection) ? CString(pszSection) : GetColumnGroupName(wId);
  CString strFile = (pszFile && *pszFile) ? CString(pszFile) : GetColumnPropertyFile();
  pDef->savedWidth = pDef->width;
  CString strKey, strLine;
  strKey.Format("%i", (int)wId);
  // The field order is the one ApplyPropertyLine reads back, so the two must change together.
  strLine.Format("%s;%i;%i;%i;%i;%i;%i", (LPCSTR)pDef->name, (int)pDef->format, (int)pDef->align, pDef->altFormat,
                 pDef->altAlign, pDef->digits, (int)pDef->width);
  // The eighth field is left out when no colour is chosen; reading such a line gives -1 again.
  if (pDef->colourItem >= 0) strLine.AppendFormat(";%i", pDef->colourItem);
  return WritePrivateProfileString(strSection, strKey, strLine, strFile);
}

BOOL DeleteColumnProperty(WORD wId) {
  CString strGroup = GetColumnGroupName(wId);
  CColumnGroup* pGroup = FindColumnGroup(strGroup);
  if (!pGroup || !(pGroup->m_flags & COLUMN_GROUP_APPLY_SAVED)) return FALSE;
  bool bFound = false;
  // Only the flag matters, so a known id with a null definition can be deleted too.
  pGroup->Lookup(wId, &bFound);
  if (!bFound) return FALSE;
  CString strKey;
  strKey.Format("%i", (int)wId);
  // Writing a null value removes the key from the application's own profile.
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileString(strGroup, strKey, nullptr);
  // The saved line goes too: left in the file it would name the column again at the next start.
  WritePrivateProfileString(strGroup, strKey, nullptr, GetColumnPropertyFile());
  // Frees the definition, so pointers to it obtained earlier must no longer be used.
  pGroup->RemoveColumnDef(wId);
  return TRUE;
}
