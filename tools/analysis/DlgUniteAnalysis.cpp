/*
 * Shows companies as rows with their A, B and H shares side by side, in columns the user can
 * replace, add and delete. Opening reads the companies from an ini file and the columns from a
 * binary file, builds a row of text cells per company and sends a quote request. FillColumn
 * computes names, codes and capital figures from local records, while prices arrive later through
 * OnQuoteAnswer and ApplyQuotes. Rows point into the entry list, and their cells run parallel to
 * the columns, so entries are loaded before rows are built and a column change has to adjust both.
 * Each list item carries its row index, which keeps the link intact after sorting.
 */
#include "tools/analysis/DlgUniteAnalysis.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "core/securities/DragData.h"
#include "platform/base/CodePage.h"
#include "platform/sys/files/PathMap.h"
#include "chartlib/data/QuoteEntries.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/AnalysisIds.h"

namespace {

constexpr char kUniteSource[] = "CDlgUniteAnalysis";
// Field offsets of a share's ids.
enum { kFieldCode = 0, kFieldName = 1, kFieldLast = 2, kFieldVolume = 3, kFieldChange = 6, kFieldCount = 14 };
// An id is the share's first id plus a field offset. The index order A, B, H is shared with the
// share array of an entry, the ini keys and the request slots.
const SHORT kShareFirst[3] = {UNITE_A_FIRST, UNITE_B_FIRST, UNITE_H_FIRST};
const char* const kSharePrefix[3] = {"A\xB9\xC9", "B\xB9\xC9", "H\xB9\xC9"};  // A股 B股 H股
// UniteColumnText indexes this table by field offset, so its order must follow the ids.
const char* const kFieldWords[kFieldCount] = {
    "\xB4\xFA\xC2\xEB",                          // 代码
    "\xC3\xFB\xB3\xC6",                          // 名称
    "\xD7\xEE\xD0\xC2\xBC\xDB",                  // 最新价
    "\xB3\xC9\xBD\xBB\xC1\xBF",                  // 成交量
    "\xC1\xF7\xCD\xA8\xC5\xCC",                  // 流通盘
    "\xC1\xF7\xCD\xA8\xC5\xCC\xB1\xC8\xC0\xFD",  // 流通盘比例
    "\xD5\xC7\xB7\xF9",                          // 涨幅
    "5\xC8\xD5\xD5\xC7\xB7\xF9",                 // 5日涨幅
    "10\xD5\xC7\xB7\xF9",                        // 10涨幅
    "20\xD5\xC7\xB7\xF9",                        // 20涨幅
    "60\xD5\xC7\xB7\xF9",                        // 60涨幅
    "\xCA\xD0\xD3\xAF\xC2\xCA",                  // 市盈率
    "\xBB\xBB\xCA\xD6\xC2\xCA",                  // 换手率
    "\xC1\xF7\xCD\xA8\xC5\xCC\xCA\xD0\xD6\xB5",  // 流通盘市值
};
// Indexed by the id minus UNITE_AB_RATIO; the entries must stay in id order up to
// UNITE_LAST_COMPANY.
const char* const kCompanyTexts[] = {
    "A\xB9\xC9/B\xB9\xC9\xBC\xDB\xB8\xF1",                  // A股/B股价格
    "A\xB9\xC9/H\xB9\xC9\xBC\xDB\xB8\xF1",                  // A股/H股价格
    "\xD7\xDC\xB9\xC9\xB1\xBE",                             // 总股本
    "\xC3\xBF\xB9\xC9\xCA\xD5\xD2\xE6",                     // 每股收益
    "\xC3\xBF\xB9\xC9\xBE\xBB\xD7\xCA\xB2\xFA",             // 每股净资产
    "\xBE\xBB\xD7\xCA\xB2\xFA\xCA\xD5\xD2\xE6\xC2\xCA%",    // 净资产收益率%
};
#define TEXT_UNITE_DELETE "\xC9\xBE\xB3\xFD..."  // 删除...
#define TEXT_UNITE_FILE "\xCE\xC4\xBC\xFE"        // 文件
#define TEXT_UNITE_MISSING "\xB2\xBB\xB4\xE6\xD4\xDA!"  // 不存在!
// The finance fields of the share capital: total, tradable A, B and H shares.
constexpr int kFinanceTotal = 11151, kFinancePartA = 11157, kFinancePartB = 11155, kFinancePartH = 11156;

// The half-unit margin lets a value that is not exactly the marker still count as missing.
bool IsMissingFinance(double value) { return value <= FINANCE_INVALID_VALUE + 0.5; }

// A little-endian reader over a whole file that refuses to read past its end.
struct UniteReader {
  const std::string& bytes;
  size_t at = 0;
  bool Take(void* p, size_t n) {
    // The test compares with what is left instead of adding n to the position, so a huge n cannot
    // wrap around. It relies on the position staying within the file.
    if (n > bytes.size() - at) return false;
    std::memcpy(p, bytes.data() + at, n);
    at += n;
    return true;
  }
  // A length in the one-, three- or seven-byte scheme; `wide` when it announced UTF-16 text.
  bool Length(uint32_t& n, bool& wide) {
    // A first byte below 0xFF is the length itself. Otherwise a 16-bit length follows, and 0xFFFF
    // there announces a 32-bit one. The bytes FF 2C 01 therefore read as 300.
    BYTE b = 0;
    if (!Take(&b, 1)) return false;
    if (b < 0xFF) return n = b, true;
    WORD w = 0;
    if (!Take(&w, 2)) return false;
    // This value is a marker, not a length: the real length starts again behind it. Refusing a
    // second marker also limits the recursion to one level.
    if (w == 0xFFFE) {
      if (wide) return false;  // announced twice
      wide = true;
      return Length(n, wide);
    }
    if (w < 0xFFFE) return n = w, true;
    return Take(&n, 4);
  }
};

// The limits leave out the marker values: 254 takes one byte, 255 takes three (FF FF 00), and
// 65534 already takes seven, because 0xFFFE would read back as the UTF-16 marker.
void PutUniteLength(std::string& out, uint32_t n) {
  if (n < 0xFF) {
    out.push_back(char(n));
  } else if (n < 0xFFFE) {
    out.push_back(char(0xFF));
    out.push_back(char(n & 0xFF));
    out.push_back(char(n >> 8));
  } else {
    out.append("\xFF\xFF\xFF", 3);
    for (int i = 0; i < 4; ++i) out.push_back(char(n >> (8 * i)));
  }
}

CString PriceText(INT32 nLast, const StockRecord* pStock) {
  // A unit that is not positive is replaced by 1, which keeps the division defined. With a unit of
  // 100 and two decimals, 1234 becomes "12.34".
  const int nUnit = GetPriceUnit(pStock) > 0 ? GetPriceUnit(pStock) : 1;
  CString text;
  text.Format("%.*f", GetPriceDecimals(&pStock->m_Key), double(nLast) / nUnit);
  return text;
}

// The list passes the item data of the two items, which FillList set to indexes into m_rows. A row
// too short for the sort column compares as an empty text.
int CALLBACK CompareUniteRows(LPARAM lFirst, LPARAM lSecond, LPARAM lDialog) {
  auto* pDialog = reinterpret_cast<CDlgUniteAnalysis*>(lDialog);
  const int nColumn = pDialog->m_cSortColumn;
  auto* pFirst = static_cast<UniteRow*>(pDialog->m_rows[lFirst]);
  auto* pSecond = static_cast<UniteRow*>(pDialog->m_rows[lSecond]);
  const CString a = nColumn < pFirst->cells.GetSize() ? pFirst->cells[nColumn] : CString();
  const CString b = nColumn < pSecond->cells.GetSize() ? pSecond->cells[nColumn] : CString();
  const int nOrder = CompareUniteCells(a, b);
  // Direction 1 is ascending and 0 descending. SortByColumn starts a newly chosen column at 0, so
  // the largest values come first.
  return pDialog->m_nSortDirection == 1 ? nOrder : -nOrder;
}

}  // namespace

int UniteShareOfColumn(int nId) {
  for (int s = 0; s < 3; ++s)
    if (nId >= kShareFirst[s] && nId < kShareFirst[s] + kFieldCount) return s;
  return -1;
}

CString UniteColumnText(int nId) {
  const int nShare = UniteShareOfColumn(nId);
  if (nShare >= 0) return CString(kSharePrefix[nShare]) + kFieldWords[nId - kShareFirst[nShare]];
  if (nId >= UNITE_AB_RATIO && nId <= UNITE_LAST_COMPANY) return kCompanyTexts[nId - UNITE_AB_RATIO];
  if (nId == UNITE_DELETE_COLUMN) return TEXT_UNITE_DELETE;
  return CString();
}

// The file holds a 32-bit count, then for each column a 16-bit id, a length and the name. The
// result is collected apart and moved out at the end, so a failed read leaves the caller's columns
// as they were.
BOOL ReadUniteColumns(LPCSTR pszFile, std::vector<UniteColumn>& columns) {
  std::string bytes;
  // The program names its files in the system's form: the C library needs the path it maps to.
  FILE* f = pszFile ? std::fopen(QMapPath(pszFile).c_str(), "rb") : nullptr;
  if (!f) return FALSE;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  UniteReader reader{bytes};
  INT32 nCount = 0;
  // A count of zero also fails, so a column set saved empty brings back the defaults at the next
  // opening.
  if (!reader.Take(&nCount, 4) || nCount <= 0) return FALSE;
  std::vector<UniteColumn> read;
  for (INT32 i = 0; i < nCount; ++i) {
    UniteColumn column;
    uint32_t nLength = 0;
    bool wide = false;
    // Leaving the loop early is not yet an error return: the count comparison below catches every
    // short read in one place. An exaggerated count therefore ends where the data ends.
    if (!reader.Take(&column.id, 2) || !reader.Length(nLength, wide)) break;
    // In the wide form the length counts 16-bit units, so a length of 3 covers 6 bytes.
    const size_t nBytes = wide ? size_t(nLength) * 2 : size_t(nLength);
    // The narrow branch below reads directly from the buffer and moves the position itself,
    // without Take, so it depends on this test.
    if (nBytes > bytes.size() - reader.at) break;
    if (wide) {
      std::u16string text(nLength, u'\0');
      reader.Take(text.data(), nBytes);
      column.name = QUtf16ToGbk(text).c_str();
    } else {
      column.name = CString(bytes.data() + reader.at, int(nLength));
      reader.at += nBytes;
    }
    read.push_back(column);
  }
  if (read.size() != size_t(nCount)) {
    WriteQuelboError(kUniteSource, __LINE__, "UniteAnalyseColName.def is cut short or corrupt: the default columns apply");
    return FALSE;
  }
  columns = std::move(read);
  return TRUE;
}

// Names are written in the narrow form only; the UTF-16 form is understood when reading but not
// produced here.
BOOL WriteUniteColumns(LPCSTR pszFile, const std::vector<UniteColumn>& columns) {
  std::string out;
  const INT32 nCount = INT32(columns.size());
  out.append(reinterpret_cast<const char*>(&nCount), 4);
  for (const UniteColumn& column : columns) {
    out.append(reinterpret_cast<const char*>(&column.id), 2);
    PutUniteLength(out, uint32_t(column.name.GetLength()));
    out.append((LPCSTR)column.name, size_t(column.name.GetLength()));
  }
  FILE* f = pszFile ? std::fopen(QMapPath(pszFile, true).c_str(), "wb") : nullptr;
  if (!f) return FALSE;
  const bool bWritten = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
  // write. It is called first so that the file is closed even after a short write.
  return (std::fclose(f) == 0 && bWritten) ? TRUE : FALSE;
}

// The ids of the same field lie 14 apart from share to share, as in 11224, 11238 and 11252, which
// equals kFieldCount.
std::vector<UniteColumn> DefaultUniteColumns() {
  static const struct {
    SHORT id;
    const char* name;
  } kDefaults[] = {
      {11224, "A\xB9\xC9\xC3\xFB\xB3\xC6"}, {11225, "A\xB9\xC9\xBC\xDB"}, {11228, "A\xB1\xC8\xC0\xFD"},
      {11238, "B\xB9\xC9\xC3\xFB\xB3\xC6"}, {11239, "B\xB9\xC9\xBC\xDB"}, {11242, "B\xB1\xC8\xC0\xFD"},
      {11252, "H\xB9\xC9\xC3\xFB\xB3\xC6"}, {11253, "H\xB9\xC9\xBC\xDB"}, {11256, "H\xB1\xC8\xC0\xFD"},
      {11265, "A/B"}, {11266, "A/H"}, {11267, "\xD7\xDC\xB9\xC9\xB1\xBE"},
  };  // A股名称 A股价 A比例 B股名称 B股价 B比例 H股名称 H股价 H比例 A/B A/H 总股本
  std::vector<UniteColumn> columns;
  for (const auto& d : kDefaults) columns.push_back({d.id, d.name});
  return columns;
}

// Compares as numbers when both cells are numeric and as bytes otherwise. "9.50%" sorts below
// "12.30%", where a plain text comparison would reverse them.
int CompareUniteCells(const CString& a, const CString& b) {
  auto number = [](const CString& text, double& value) {
    CString t = text;
    t.Trim();
    if (t.Right(1) == "%") t = t.Left(t.GetLength() - 1);
    if (t.IsEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(t, &end);
    // The whole text must be consumed, so a name or code with letters is not taken for a number.
    // The last two tests refuse out-of-range values and the "inf" and "nan" that strtod accepts.
    return end && *end == 0 && errno == 0 && std::isfinite(value);
  };
  double x = 0, y = 0;
  if (number(a, x) && number(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  return std::strcmp(a, b);
}

IMPLEMENT_DYNAMIC(CDlgUniteAnalysis, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgUniteAnalysis, CQevBaseDialog)
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

CDlgUniteAnalysis*& CDlgUniteAnalysis::Instance() {
  // Returned by reference so that the destructor and ReleaseUniteAnalysisWindow can clear the
  // pointer itself.
  static CDlgUniteAnalysis* s_pInstance = nullptr;
  return s_pInstance;
}

CDlgUniteAnalysis::CDlgUniteAnalysis(CWnd* pParent) : CQevBaseDialog(IDD_UNITE_ANALYSIS, pParent) {
  // Both paths must be set before Create, because creating the window runs OnInitDialog, which
  // already reads the two files.
  m_strStockFile = GetPathOfType(PATH_SETTING) + "UniteAnalyseStock.ini";
  m_strColumnFile = GetPathOfType(PATH_SETTING) + "UniteAnalyseColName.def";
  Create(IDD_UNITE_ANALYSIS, pParent);
}

CDlgUniteAnalysis::~CDlgUniteAnalysis() {
  FreeAll();
  if (Instance() == this) Instance() = nullptr;
}

void CDlgUniteAnalysis::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNITE_LIST, m_list);
}

BOOL CDlgUniteAnalysis::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | 0x20 | 0x100);
  m_list.SubclassHeader(1);
  // The entries come before the columns, since LoadColumns ends in BuildRows, which makes one row
  // per entry.
  LoadStocks();
  // The user's column set stays; the defaults apply when there is none to read.
  if (!LoadColumns()) {
    // LoadColumns builds the rows only when it succeeds, so this branch has to do it for the
    // defaults. Saving them gives the next opening a file to read.
    SetColumns(DefaultUniteColumns());
    SaveColumns();
    BuildRows(int(m_columns.GetSize()));
  }
  BuildColumns();
  SendQuoteRequest();
  // This fills the cells that local records can answer; the price, volume and change cells stay
  // empty until the quote answer arrives.
  for (int i = 0; i < m_columns.GetSize(); ++i) FillColumn(i);
  FillList();
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(0, 0, client.Width(), client.Height());
  return TRUE;
}

// Closing only hides the window: the object, its rows and its columns live on until
// ReleaseUniteAnalysisWindow. The user's column changes are written to the file here.
void CDlgUniteAnalysis::OnCancel() {
  SaveColumns();
  AnimateShowWindow(SW_HIDE);
}

void CDlgUniteAnalysis::LoadStocks() {
  // Rows keep plain pointers to these entries, so after a reload BuildRows must run before a row's
  // entry is used again.
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<UniteStockEntry*>(m_entries[i]);
  m_entries.RemoveAll();
  m_bStockFileMissing = FALSE;
  // Sections are numbered "0", "1", "2" and so on without a gap; the first one that gives no share
  // ends the list, and later ones are not read.
  for (int n = 0;; ++n) {
    auto* pEntry = new UniteStockEntry;
    CString section;
    section.Format("%d", n);
    if (!ReadStockSection(pEntry, section)) {
      delete pEntry;
      break;
    }
    m_entries.Add(pEntry);
  }
}

BOOL CDlgUniteAnalysis::ReadStockSection(UniteStockEntry* pEntry, LPCSTR pszSection) {
  // Returning FALSE ends the loop in LoadStocks, so the message appears once per load and not once
  // per section.
  if (::GetFileAttributes(m_strStockFile) == INVALID_FILE_ATTRIBUTES) {
    m_bStockFileMissing = TRUE;
    CommonMessageBox(this, TEXT_UNITE_FILE + m_strStockFile + TEXT_UNITE_MISSING, nullptr, MB_OK);
    return FALSE;
  }
  static const char* const kKeys[3][2] = {{"A-Type", "A-Code"}, {"B-Type", "B-Code"}, {"H-Type", "H-Code"}};
  BOOL bAny = FALSE;
  for (int s = 0; s < 3; ++s) {
    char szType[100] = {}, szCode[100] = {};
    const DWORD nSize = s == 2 ? 100 : 99;
    ::GetPrivateProfileString(pszSection, kKeys[s][0], "", szType, nSize, m_strStockFile);
    ::GetPrivateProfileString(pszSection, kKeys[s][1], "", szCode, nSize, m_strStockFile);
    CString type(szType), code(szCode);
    type.TrimLeft();
    code.TrimLeft();
    pEntry->share[s] = nullptr;
    if (type.IsEmpty() || code.IsEmpty()) continue;
    // Set before the lookup on purpose: a section whose codes are all unknown still counts as
    // present, and the sections after it are still read.
    bAny = TRUE;
    StockKey key{};
    key.Set(WORD(std::atoi(type)), code.Left(6));
    // A code the security list does not hold leaves the share empty rather than showing
    // another security in its place.
    pEntry->share[s] = FindStockByCode(&key, FALSE);
    if (!pEntry->share[s]) {
      CString line;
      line.Format("UniteAnalyseStock.ini [%s]: %s %s is not in the security list", pszSection, (LPCSTR)type,
                  (LPCSTR)code.Left(6));
      WriteQuelboError(kUniteSource, __LINE__, line);
    }
  }
  return bAny;
}

// Takes copies and owns them. The rows are not touched, so a caller that changes the number of
// columns has to follow with BuildRows.
void CDlgUniteAnalysis::SetColumns(const std::vector<UniteColumn>& columns) {
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete static_cast<UniteColumn*>(m_columns[i]);
  m_columns.RemoveAll();
  for (const UniteColumn& column : columns) m_columns.Add(new UniteColumn(column));
}

void CDlgUniteAnalysis::SaveColumns() {
  std::vector<UniteColumn> columns;
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) columns.push_back(*static_cast<UniteColumn*>(m_columns[i]));
  if (!WriteUniteColumns(m_strColumnFile, columns))
    WriteQuelboError(kUniteSource, __LINE__, "UniteAnalyseColName.def cannot be written");
}

BOOL CDlgUniteAnalysis::LoadColumns() {
  std::vector<UniteColumn> columns;
  if (!ReadUniteColumns(m_strColumnFile, columns)) return FALSE;
  SetColumns(columns);
  BuildRows(int(columns.size()));
  return TRUE;
}

void CDlgUniteAnalysis::BuildRows(int nCells) {
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) delete static_cast<UniteRow*>(m_rows[i]);
  m_rows.RemoveAll();
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
    auto* pRow = new UniteRow;
    pRow->cells.SetSize(nCells);
    // The row borrows the entry; m_entries remains its owner.
    pRow->entry = static_cast<UniteStockEntry*>(m_entries[i]);
    pRow->line = int(i);
    m_rows.Add(pRow);
  }
}

void CDlgUniteAnalysis::BuildColumns() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.DeleteAllItems();
  // DeleteColumn returns FALSE once no column is left, which ends the loop.
  while (m_list.DeleteColumn(0)) {
  }
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
    m_list.InsertColumn(int(i), static_cast<UniteColumn*>(m_columns[i])->name, LVCFMT_CENTER, 70);
}

void CDlgUniteAnalysis::FillList() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.DeleteAllItems();
  int nLine = 0;
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    auto* pRow = static_cast<UniteRow*>(m_rows[i]);
    if (pRow->cells.GetSize() == 0) continue;
    const int nItem = m_list.InsertItem(nLine, pRow->cells[0]);
    // The row index travels with the item through sorting. CompareUniteRows, SortByColumn and
    // ApplyQuotes all use it to get back to the row.
    m_list.SetItemData(nItem, DWORD_PTR(i));
    for (INT_PTR c = 1; c < pRow->cells.GetSize(); ++c) m_list.SetItemText(nItem, int(c), pRow->cells[c]);
    // Refilling puts the items back in row order, so an earlier sort no longer shows, and the line
    // numbers restart to match.
    pRow->line = nLine++;
  }
}

// Writes into the row cells only; the list shows them after FillList. Ids that depend on quotes or
// have no branch here leave their cells unchanged.
void CDlgUniteAnalysis::FillColumn(int nColumn) {
  if (nColumn < 0 || nColumn >= m_columns.GetSize()) return;
  const int nId = static_cast<UniteColumn*>(m_columns[nColumn])->id;
  const int nShare = UniteShareOfColumn(nId);
  const int nField = nShare >= 0 ? nId - kShareFirst[nShare] : -1;
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    auto* pRow = static_cast<UniteRow*>(m_rows[i]);
    if (nColumn >= pRow->cells.GetSize() || !pRow->entry) continue;
    CString& cell = pRow->cells[nColumn];
    StockRecord* pShare = nShare >= 0 ? pRow->entry->share[nShare] : nullptr;
    StockRecord* pA = pRow->entry->share[0];
    if (nField == kFieldCode) {
      cell = pShare ? ShownCode(pShare->m_Key) : CString();
    } else if (nField == kFieldName) {
      cell = pShare ? pShare->GetName() : CString();
    } else if (nField == 5 || nId == UNITE_TOTAL_SHARES) {
      // The capital figures of all three shares are taken from the A share's finance record, so a
      // company without an A share keeps its cell as it was.
      const FinanceRecord* pFinance = pA ? GetFinanceData(&pA->m_Key) : nullptr;
      if (!pFinance) continue;
      const double fTotal = GetFinanceValue(pFinance, kFinanceTotal);
      if (nId == UNITE_TOTAL_SHARES) {
        cell.Format("%f", IsMissingFinance(fTotal) ? 0.0 : fTotal);
        continue;
      }
      const int nPart = nShare == 0 ? kFinancePartA : nShare == 1 ? kFinancePartB : kFinancePartH;
      const double fPart = GetFinanceValue(pFinance, nPart);
      // A total of 200 and a part of 50 give "25.00%". A missing figure or a zero total gives
      // "0.00%", which also avoids dividing by zero.
      const bool bKnown = !IsMissingFinance(fTotal) && fTotal != 0 && !IsMissingFinance(fPart);
      cell.Format("%2.2f%%", bKnown ? fPart / fTotal * 100 : 0.0);
    }
  }
}

int CDlgUniteAnalysis::SendQuoteRequest() {
  const std::vector<BYTE> request = BuildQuoteRequest(NextPacketSequence(1));
  // Stored as a signed byte because OnQuoteAnswer widens the answer's byte in the same way: 200
  // becomes -56 on both sides.
  m_nRequestSeq = SHORT(static_cast<signed char>(NextPacketSequence(0)));
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return 0;
  // The connection comes from the record: the first key names it.
  pFrame->SendRequestRouted(request.data(), int(request.size()), 1, 0);
  return int(request.size());
}

std::vector<BYTE> CDlgUniteAnalysis::BuildQuoteRequest(BYTE cSequence) const {
  const int nEntries = int(m_entries.GetSize());
  // Each company takes 24 bytes, three keys of 8. The B share of the third company thus starts 2 *
  // 24 + 8 = 56 bytes behind the header.
  std::vector<BYTE> r(sizeof(RequestHeader) + 24 * size_t(nEntries) + 8, 0);
  RequestHeader head{};
  head.m_wType = 0x0201;
  head.m_cSequence = cSequence;
  // The count includes the slots of absent shares, which stay zero, so a slot's position does not
  // depend on which shares a company has.
  head.m_nCount = SHORT(3 * nEntries);
  WriteRequestHeader(head, r.data(), r.size());
  for (int i = 0; i < nEntries; ++i)
    for (int s = 0; s < 3; ++s)
      if (const StockRecord* pShare = static_cast<UniteStockEntry*>(m_entries[i])->share[s])
        std::memcpy(&r[sizeof head + 24 * size_t(i) + 8 * size_t(s)], &pShare->m_Key, 8);
  return r;
}

// Only a complete answer with at least a full header gets through, and then only with the type of
// our request and the sequence remembered from the last one sent.
void CDlgUniteAnalysis::OnQuoteAnswer(CommNotify* pNotify) {
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->done < sizeof(RequestHeader)) return;
  // The type is assembled from bytes, low byte first: 01 02 gives 0x0201.
  if ((pNotify->data[0] | pNotify->data[1] << 8) != 0x0201) return;
  if (SHORT(static_cast<signed char>(pNotify->data[2])) != m_nRequestSeq) return;
  ApplyQuotes(pNotify->data, int(pNotify->done));
}

void CDlgUniteAnalysis::ApplyQuotes(const BYTE* pAnswer, int nLength) {
  const int nColumns = int(m_columns.GetSize());
  WalkQuoteEntries(pAnswer, nLength, kUniteSource, [&](const StockKey& key, const BYTE* pBlock, int nBlock) {
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
      auto* pRow = static_cast<UniteRow*>(m_rows[i]);
      if (!pRow->entry) continue;
      for (int s = 0; s < 3; ++s) {
        const StockRecord* pShare = pRow->entry->share[s];
        // The search goes on after a match, so a share listed under several companies is updated
        // in each of their rows.
        if (!pShare || pShare->m_Key != key) continue;
        const INT32 nLast = QuoteBlockInt(pBlock, nBlock, 12);
        const UINT32 nVolume = UINT32(QuoteBlockInt(pBlock, nBlock, 16));
        const int nUnit = GetPriceUnit(pShare) > 0 ? GetPriceUnit(pShare) : 1;
        // The price is kept beside the text cells because the ratio below needs two shares whose
        // quotes may come in different entries.
        pRow->price[s] = float(nLast) / float(nUnit);
        for (int c = 0; c < nColumns && c < pRow->cells.GetSize(); ++c) {
          const int nId = static_cast<UniteColumn*>(m_columns[c])->id;
          CString& cell = pRow->cells[c];
          if (nId == kShareFirst[s] + kFieldLast) {
            cell = nLast > 0 ? PriceText(nLast, pShare) : CString();
          } else if (nId == kShareFirst[s] + kFieldVolume) {
            cell.Format("%u", nVolume);
          } else if (nId == kShareFirst[s] + kFieldChange) {
            // Both values are raw integers in the same unit, so no scaling is needed: 1100 against
            // a previous close of 1000 gives "10.00%". Without both values the cell is cleared.
            if (nLast > 0 && pShare->m_lPrevClose > 0)
              cell.Format("%.2f%%", (double(nLast) - pShare->m_lPrevClose) * 100.0 / pShare->m_lPrevClose);
            else
              cell.Empty();
          }
        }
      }
      // The price ratios of the company, once both prices are known.
      for (int c = 0; c < nColumns && c < pRow->cells.GetSize(); ++c) {
        const int nId = static_cast<UniteColumn*>(m_columns[c])->id;
        if (nId != UNITE_AB_RATIO && nId != UNITE_AH_RATIO) continue;
        // Index 1 is the B share and 2 the H share. An A price of 12 over a B price of 8 shows
        // "1.500".
        const float fOther = pRow->price[nId == UNITE_AB_RATIO ? 1 : 2];
        if (pRow->price[0] > 0 && fOther > 0) pRow->cells[c].Format("%.3f", double(pRow->price[0] / fOther));
      }
    }
  });
  if (!m_list.GetSafeHwnd()) return;
  // Only the texts are replaced, found through the item data, so the user's sort order and
  // selection survive new quotes. The list is not sorted again.
  for (int nItem = 0; nItem < m_list.GetItemCount(); ++nItem) {
    const INT_PTR nRow = INT_PTR(m_list.GetItemData(nItem));
    if (nRow < 0 || nRow >= m_rows.GetSize()) continue;
    auto* pRow = static_cast<UniteRow*>(m_rows[nRow]);
    for (INT_PTR c = 0; c < pRow->cells.GetSize(); ++c) m_list.SetItemText(nItem, int(c), pRow->cells[c]);
  }
}

void CDlgUniteAnalysis::SortByColumn(int nColumn) {
  if (nColumn < 0) return;
  if (nColumn == m_cSortColumn) {
    m_nSortDirection = m_nSortDirection ? 0 : 1;
  } else {
    m_cSortColumn = BYTE(nColumn);
    m_nSortDirection = 0;
  }
  if (!m_list.GetSafeHwnd()) return;
  // This reorders the list items only. m_rows keeps its order, so the indexes in the item data
  // stay valid.
  m_list.SortItems(CompareUniteRows, reinterpret_cast<DWORD_PTR>(this));
  // ShowRowOfLine finds a row by its line, so the new positions must be written back after each
  // sort.
  for (int nItem = 0; nItem < m_list.GetItemCount(); ++nItem) {
    const INT_PTR nRow = INT_PTR(m_list.GetItemData(nItem));
    if (nRow >= 0 && nRow < m_rows.GetSize()) static_cast<UniteRow*>(m_rows[nRow])->line = nItem;
  }
}

void CDlgUniteAnalysis::ShowRowOfLine(int nLine) {
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    auto* pRow = static_cast<UniteRow*>(m_rows[i]);
    if (pRow->line != nLine || !pRow->entry) continue;
    // The first share present in the order A, B, H is shown, and the others are ignored.
    for (StockRecord* pShare : pRow->entry->share) {
      if (!pShare) continue;
      DragData drag;
      drag.SetData(&pShare->m_Key);
      // SendMessage returns only after the message is handled, which lets the data live on the
      // stack.
      if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(g_nMsgCompileDragData, 0x1000, reinterpret_cast<LPARAM>(&drag));
      return;
    }
    return;
  }
}

void CDlgUniteAnalysis::RunColumnCommand(UINT nId) {
  const int nCount = int(m_columns.GetSize());
  // A current column inside the range is replaced or deleted. One past the end, as ShowColumnMenu
  // sets it right of the last column, makes a choice append a new column.
  const bool bInside = m_nCurrentColumn >= 0 && m_nCurrentColumn < nCount;
  if (nId == UNITE_DELETE_COLUMN) {
    if (!bInside) return;
    delete static_cast<UniteColumn*>(m_columns[m_nCurrentColumn]);
    m_columns.RemoveAt(m_nCurrentColumn);
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
      auto* pRow = static_cast<UniteRow*>(m_rows[i]);
      // The cell goes together with its column; otherwise the later cells would appear under the
      // wrong headers.
      if (m_nCurrentColumn < pRow->cells.GetSize()) pRow->cells.RemoveAt(m_nCurrentColumn);
    }
    BuildColumns();
    FillList();
    return;
  }
  // The header shows the id's own text: the column has no name of its own yet.
  auto* pColumn = new UniteColumn{SHORT(nId), UniteColumnText(int(nId))};
  int nAt = m_nCurrentColumn;
  if (bInside) {
    delete static_cast<UniteColumn*>(m_columns[nAt]);
    m_columns[nAt] = pColumn;
  } else {
    nAt = int(m_columns.Add(pColumn));
    // Every row needs the new cell before FillColumn runs, because FillColumn skips rows that are
    // too short.
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) static_cast<UniteRow*>(m_rows[i])->cells.Add("0");
  }
  FillColumn(nAt);
  BuildColumns();
  FillList();
}

BOOL CDlgUniteAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nId = LOWORD(wParam);
  // A zero lParam marks a menu or accelerator command. Notifications from controls carry a window
  // handle and go to the base class even if their id lies in this range.
  if (lParam == 0 && nId >= UINT(UNITE_A_FIRST) && nId <= UINT(UNITE_LAST_COMMAND)) {
    RunColumnCommand(nId);
    return TRUE;
  }
  return CQevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgUniteAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
  if (pHeader && pHeader->idFrom == IDC_UNITE_LIST) {
    if (pHeader->code == LVN_COLUMNCLICK) {
      SortByColumn(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
      *pResult = 0;
      return TRUE;
    }
    if (pHeader->code == NM_DBLCLK) {
      const int nItem = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
      // A double click on empty list space reports item -1.
      if (nItem >= 0) ShowRowOfLine(nItem);
      *pResult = 0;
      return TRUE;
    }
    if (pHeader->code == NM_RCLICK) {
      CPoint point;
      ::GetCursorPos(&point);
      ShowColumnMenu(point);
      *pResult = 0;
      return TRUE;
    }
  }
  return CQevBaseDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgUniteAnalysis::ShowColumnMenu(CPoint ptScreen) {
  // The column under the pointer becomes current; right of the last one, a new column.
  CPoint point = ptScreen;
  m_list.ScreenToClient(&point);
  int nColumn = int(m_columns.GetSize());
  // The widths are summed until they pass the pointer: with three columns of 70, x = 150 lies
  // below 210 and gives column 2, while x = 300 leaves 3, the append position.
  for (int c = 0, x = 0; c < m_columns.GetSize(); ++c) {
    x += m_list.GetColumnWidth(c);
    if (point.x < x) {
      nColumn = c;
      break;
    }
  }
  // Kept in a member because the chosen command comes back separately through OnCommand.
  m_nCurrentColumn = nColumn;
  CMenu menu, shares[3];
  if (!menu.CreatePopupMenu()) return;
  for (int s = 0; s < 3; ++s) {
    shares[s].CreatePopupMenu();
    for (int f = 0; f < kFieldCount; ++f) shares[s].AppendMenu(MF_STRING, UINT_PTR(kShareFirst[s] + f), UniteColumnText(kShareFirst[s] + f));
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(shares[s].GetSafeHmenu()), kSharePrefix[s]);
  }
  for (int nId = UNITE_AB_RATIO; nId <= UNITE_LAST_COMPANY; ++nId) menu.AppendMenu(MF_STRING, UINT_PTR(nId), UniteColumnText(nId));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, UNITE_DELETE_COLUMN, TEXT_UNITE_DELETE);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
  // Each submenu now belongs to the popup menu and is destroyed with it. Detaching stops the CMenu
  // destructors from destroying the same handles again.
  for (CMenu& share : shares) share.Detach();
}

LRESULT CDlgUniteAnalysis::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // The value is stored unchecked; RunColumnCommand tests the range before it uses it as an index.
  if (wParam == 10) m_nCurrentColumn = int(lParam);
  return 0;
}

void CDlgUniteAnalysis::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  // A size message can arrive while the window is being created, before the list control is
  // attached.
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx, cy);
}

// Emptying the arrays makes a second call find nothing to delete, which matters because
// ReleaseUniteAnalysisWindow and the destructor both call it.
void CDlgUniteAnalysis::FreeAll() {
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) delete static_cast<UniteRow*>(m_rows[i]);
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<UniteStockEntry*>(m_entries[i]);
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete static_cast<UniteColumn*>(m_columns[i]);
  m_rows.RemoveAll();
  m_entries.RemoveAll();
  m_columns.RemoveAll();
}

void ReleaseUniteAnalysisWindow() {
  CDlgUniteAnalysis*& pWindow = CDlgUniteAnalysis::Instance();
  if (!pWindow) return;
  // pWindow refers to the static pointer, which the destructor may set to null, so the object is
  // held in a separate variable. The window is destroyed before the object that handles its
  // messages.
  CDlgUniteAnalysis* pOld = pWindow;
  pOld->FreeAll();
  if (::IsWindow(pOld->GetSafeHwnd())) pOld->DestroyWindow();
  delete pOld;
  pWindow = nullptr;
}
