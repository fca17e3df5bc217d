/*
 * Turns typed text into one K-line record and hands it to the object that opened the dialog; two
 * readers of ini name lists follow. A registered message brings the security, which OnDragData
 * copies into m_stock. OnModifyServer needs that copy first, because the security's price unit
 * scales the typed prices in BuildRecord. The dialog lives on the heap and deletes itself once its
 * window is gone.
 */
#include "datastore/download/UpdatePanHouData.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "datastore/res/DataDownloadIds.h"

namespace {

// Registered here: the download dialog of the data store opens this dialog without the shell.
const UINT s_nMsgServerDataDrag = RegisterWindowMessage("Compile Drag Data");
constexpr char kNotANumber[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCA\xFD\xD6\xB5!";  // 请输入正确的数值!
constexpr char kNotADate[] = "\xC8\xD5\xC6\xDA\xB8\xF1\xCA\xBD\xB2\xBB\xB6\xD4\xA3\xAC\xB8\xF1\xCA\xBD\xA3\xBAyyyymmdd\xA3\xAC\xC8\xE7\xA3\xBA""20060412";  // 日期格式不对，格式：yyyymmdd，如：20060412

// The whole text as a number (blanks around it allowed); FALSE for anything else.
BOOL ReadNumber(const CString& text, double& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return FALSE;
  char* end = nullptr;
  // strtod sets errno on a range error but does not reset it on success, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  value = std::strtod(p, &end);
  if (end == p || errno == ERANGE || !std::isfinite(value)) return FALSE;
  while (*end == ' ' || *end == '\t') ++end;
  // strtod stops at the first character it cannot use; requiring the end of the text here refuses
  // input such as "12abc".
  return *end == 0;
}

// The value cut to a whole number, FALSE when it does not fit 32 bits. A hair is added
// toward the value's sign so that a typed 10.11 at a unit of 1000 is 10110, not 10109.
BOOL Truncated(double value, INT32& out) {
  const double whole = std::trunc(value + (value >= 0 ? 1e-6 : -1e-6));
  // The range is tested before the cast because converting a double that does not fit INT32 is
  // undefined.
  if (whole < double(INT_MIN) || whole > double(INT_MAX)) return FALSE;
  out = INT32(whole);
  return TRUE;
}

// February has 29 in the table, and the leap rule decides that day alone: 20230229 gives y = 2023,
// not divisible by 4, so it is refused, while 20000229 passes through y % 400.
bool IsDay(int ymd) {
  const int y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
  if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && d == 29) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1];
}

}  // namespace

IMPLEMENT_DYNAMIC(CUpdatePanHouData, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CUpdatePanHouData, CQevBaseDialog)
  ON_BN_CLICKED(IDC_SERVER_DATA_SEND, OnModifyServer)
  ON_BN_CLICKED(IDC_SERVER_DATA_CLEAR, OnClear)
  ON_REGISTERED_MESSAGE(s_nMsgServerDataDrag, OnDragData)
END_MESSAGE_MAP()

CUpdatePanHouData::CUpdatePanHouData(CWnd* pCreator, IServerDataModifier* pModifier, CUpdatePanHouData** ppSelf,
                                     int nKind)
    : CQevBaseDialog(IDD_SERVER_DATA, pCreator), m_pModifier(pModifier), m_ppSelf(ppSelf), m_nKind(nKind) {
  // Set before Create, so the creator's pointer already leads here while the messages of window
  // creation run.
  if (m_ppSelf) *m_ppSelf = this;
  if (Create(IDD_SERVER_DATA, pCreator)) ShowWindow(SW_SHOW);
}

void CUpdatePanHouData::PostNcDestroy() {
  // Cleared only while it still points to this dialog, so that a pointer since set to another one
  // survives.
  if (m_ppSelf && *m_ppSelf == this) *m_ppSelf = nullptr;
  // The object must come from new, and nothing may touch a member after this line.
  delete this;
}

void CUpdatePanHouData::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SERVER_DATA_CODE, m_editCode);
  DDX_Control(pDX, IDC_SERVER_DATA_DATE, m_editDate);
  DDX_Control(pDX, IDC_SERVER_DATA_OPEN, m_editOpen);
  DDX_Control(pDX, IDC_SERVER_DATA_HIGH, m_editHigh);
  DDX_Control(pDX, IDC_SERVER_DATA_LOW, m_editLow);
  DDX_Control(pDX, IDC_SERVER_DATA_CLOSE, m_editClose);
  DDX_Control(pDX, IDC_SERVER_DATA_VOLUME, m_editVolume);
  DDX_Control(pDX, IDC_SERVER_DATA_AMOUNT, m_editAmount);
}

// The range from WM_KEYDOWN (0x100) to 0x109 covers the keyboard messages. A key the wizard takes
// returns TRUE and is not dispatched to the edit as well.
BOOL CUpdatePanHouData::PreTranslateMessage(MSG* pMsg) {
  // A code typed into the code box goes to the keyboard wizard, which answers with the security.
  if (m_pModifier && pMsg->hwnd == m_editCode.GetSafeHwnd() && pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109 &&
      m_pModifier->OfferKeyToWizard(this, pMsg))
    return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// Answers 0 without data, 1 for a security that is not found, and the dialog's window handle when
// it was taken.
LRESULT CUpdatePanHouData::OnDragData(WPARAM, LPARAM lParam) {
  const auto* pDrag = reinterpret_cast<const DragData*>(lParam);
  if (!pDrag) return 0;
  StockRecord* pFound = FindStock(pDrag->GetText(), 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
  if (!pFound) return 1;
  m_stock.CopyFrom(pFound);
  m_editCode.SetWindowText(m_stock.GetCode() + "-" + m_stock.GetName());
  m_editCode.SetFocus();
  return LRESULT(GetSafeHwnd());
}

// Stops at the first bad edit and reports its id; fields before it are already filled, so the
// record is usable only after TRUE. Setting the focus is left to OnModifyServer.
BOOL CUpdatePanHouData::BuildRecord(int nPriceUnit, KLineRecord& record, int* pBadEdit) {
  std::memset(&record, 0, sizeof record);
  CString text;
  double value = 0;
  m_editDate.GetWindowText(text);
  INT32 nDate = 0;
  // Comparing the cut value with the typed one refuses a fraction: 20060412.5 becomes 20060412,
  // which differs.
  if (!ReadNumber(text, value) || !Truncated(value, nDate) || double(nDate) != value || !IsDay(nDate)) {
    if (pBadEdit) *pBadEdit = IDC_SERVER_DATA_DATE;
    return FALSE;
  }
  record.m_dwTime = DWORD(nDate);
  // Each edit is paired with its scale: at a price unit of 1000 an open of 10.11 is stored as
  // 10110, an amount of 1234567 as 1234 (thousands), and the volume unscaled.
  const struct {
    CQevEdit* edit;
    int id;
    double scale;
    INT32* field;
  } values[] = {
      {&m_editOpen, IDC_SERVER_DATA_OPEN, double(nPriceUnit), &record.m_lOpen},
      {&m_editHigh, IDC_SERVER_DATA_HIGH, double(nPriceUnit), &record.m_lHigh},
      {&m_editLow, IDC_SERVER_DATA_LOW, double(nPriceUnit), &record.m_lLow},
      {&m_editClose, IDC_SERVER_DATA_CLOSE, double(nPriceUnit), &record.m_lClose},
      {&m_editAmount, IDC_SERVER_DATA_AMOUNT, 0.001, &record.m_lAmount},
      {&m_editVolume, IDC_SERVER_DATA_VOLUME, 1.0, &record.m_lVolume},
  };
  for (const auto& v : values) {
    v.edit->GetWindowText(text);
    if (!ReadNumber(text, value) || !Truncated(value * v.scale, *v.field)) {
      if (pBadEdit) *pBadEdit = v.id;
      return FALSE;
    }
  }
  return TRUE;
}

void CUpdatePanHouData::OnModifyServer() {
  // Text typed into the code box is not enough; the code is there only after OnDragData has filled
  // m_stock.
  if (m_stock.GetCode().IsEmpty()) {
    m_editCode.SetFocus();
    return;
  }
  // A value that is no number must not reach the server as 0 over real data.
  KLineRecord record;
  int nBad = 0;
  if (!BuildRecord(GetPriceUnit(&m_stock.m_Key), record, &nBad)) {
    ::MessageBox(GetSafeHwnd(), nBad == IDC_SERVER_DATA_DATE ? kNotADate : kNotANumber, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 提示
    if (CWnd* pEdit = GetDlgItem(nBad)) {
      pEdit->SetFocus();
      // Selects the whole text, so the next key replaces the bad value.
      pEdit->SendMessage(EM_SETSEL, 0, -1);
    }
    return;
  }
  // The record is a local, so its pointer holds only during this call.
  if (m_pModifier) m_pModifier->ModifyServerData(m_nKind, m_stock.m_Key, &record, 1);
}

void CUpdatePanHouData::OnClear() {
  // The code edit and m_stock stay, so another record of the same security can be typed at once.
  for (CQevEdit* pEdit : {&m_editDate, &m_editOpen, &m_editHigh, &m_editLow, &m_editClose, &m_editVolume, &m_editAmount})
    pEdit->SetWindowText("");
}

namespace {

// A profile list of zero-terminated names read whole: the buffer grows until the list fits.
template <class Read>
std::vector<char> ReadNameList(Read read) {
  for (DWORD size = 4096;; size *= 2) {
    std::vector<char> buffer(size, 0);
    const DWORD n = read(buffer.data(), size);
    // A list that was cut returns size - 2, so n = 4094 at 4096 means trying again with 8192.
    // Growth ends at 1 << 26 bytes, where the cut list is accepted.
    if (n + 2 < size || size >= (1u << 26)) {
      buffer.resize(n + 2 < size ? n + 2 : size);
      // Two closing zeros guarantee the empty name at which the callers' loops stop; with n = 0
      // the buffer is just these two.
      buffer[buffer.size() - 1] = buffer[buffer.size() - 2] = 0;
      return buffer;
    }
  }
}

}  // namespace

int ReadIniSectionNames(LPCSTR pszFile, CStringArray& names) {
  if (!pszFile) return 0;
  const std::vector<char> list =
      ReadNameList([pszFile](char* p, DWORD size) { return GetPrivateProfileSectionNames(p, size, pszFile); });
  int nCount = 0;
  for (const char* p = list.data(); *p; p += std::strlen(p) + 1, ++nCount) names.Add(p);
  return nCount;
}

int ReadIniSectionEntries(LPCSTR pszFile, LPCSTR pszSection, CStringArray& keys, CStringArray* pValues) {
  if (!pszFile || !pszSection) return 0;
  // A null key name makes GetPrivateProfileString return all keys of the section as one
  // zero-separated list.
  const std::vector<char> list = ReadNameList(
      [=](char* p, DWORD size) { return GetPrivateProfileString(pszSection, nullptr, "", p, size, pszFile); });
  int nCount = 0;
  for (const char* p = list.data(); *p; p += std::strlen(p) + 1, ++nCount) {
    keys.Add(p);
    // One value is added for each key, even an empty one, so both arrays stay parallel if they
    // started with equal lengths.
    if (pValues) {
      char value[1024] = "";
      GetPrivateProfileString(pszSection, p, "", value, sizeof value, pszFile);
      pValues->Add(value);
    }
  }
  return nCount;
}
