/*
 * Shows the traffic of the library's connections in a log window. At load time a maker function is
 * registered with CCommMonitor, which calls it when the monitor is asked for; notices then arrive
 * in OnCommNotify, and HandleNotice splits them into connection events and data steps. SendStep
 * and ReceiveStep each keep an idle flag to tell the start of a record from its later notices, and
 * DescribeRecord turns nested records into text. A one-second timer shows the age of the last push
 * of several types, and a popup menu narrows the data steps to one connection.
 */
#include "commlib/windows/DlgCommStatus.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommMonitor.h"
#include "commlib/session/ExSession.h"
#include "commlib/session/Session.h"
#include "commlib/wire/WireRecords.h"
#include "controls/res/library/CommStatusIds.h"
#include "core/base/FixedField.h"
#include "core/base/Paths.h"

namespace {

const UINT g_commDataMessage = RegisterWindowMessage(kCommDataMessageName);

// Records nest (bundles, compressed and test records); a record that nests deeper than any
// real traffic is described only as far as this.
constexpr int kMaxDepth = 8;

// Little-endian and read byte by byte, so the offset need not be aligned. The top byte is widened
// to DWORD before the shift, as 0x80 or more shifted by 24 would not fit in an int. Bytes 78 56 34
// 12 give 0x12345678.
DWORD ReadU32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
void WriteU32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8), p[2] = static_cast<BYTE>(v >> 16),
  p[3] = static_cast<BYTE>(v >> 24);
}
// The result is signed: bytes FF FF read as -1, which is why the bundle's count and lengths are
// tested for negative values.
short ReadI16(const BYTE* p) { return static_cast<short>(p[0] | p[1] << 8); }

CDlgCommStatus* g_window = nullptr;

HWND MakeCommStatusWindow(HWND parent, const char* serverText, int* testSwitch) {
  auto* dialog = new CDlgCommStatus(parent ? CWnd::FromHandle(parent) : nullptr, serverText, &g_window);
  if (!dialog->m_hWnd) {
    delete dialog;
    return nullptr;
  }
  g_window = dialog;
  dialog->SetTestSwitch(testSwitch);
  return dialog->m_hWnd;
}

// The window belongs to the library: it is known to the monitor hook as soon as the
// library is loaded.
struct Registrar {
  // Runs while the library's globals are initialised. The monitor's maker pointer starts as a
  // constant null, set before any such constructor runs, so the order in which the source files
  // are initialised cannot wipe the registration.
  Registrar() { RegisterCommStatusWindow(); }
} g_registrar;

}  // namespace

void RegisterCommStatusWindow() { CCommMonitor::SetMaker(MakeCommStatusWindow); }

IMPLEMENT_DYNAMIC(CDlgCommStatus, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgCommStatus, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_commDataMessage, OnCommNotify)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_COMM_STATUS_CLEAR_ON_SEND, OnClearOnSend)
  ON_BN_CLICKED(IDC_COMM_STATUS_TEST_RECORDS, OnTestRecords)
  ON_BN_CLICKED(IDC_COMM_STATUS_TICK_PREFIX, OnTickPrefix)
  ON_BN_CLICKED(IDC_COMM_STATUS_STOP, OnStopMonitoring)
  ON_BN_CLICKED(IDC_COMM_STATUS_KIND_PREFIX, OnKindPrefix)
  ON_BN_CLICKED(IDC_COMM_STATUS_CHOOSE_SERVER, OnChooseServer)
END_MESSAGE_MAP()

CDlgCommStatus::CDlgCommStatus(CWnd* pParent, const char* serverText, CDlgCommStatus** ppCreatorSlot)
    : CQevBaseDialog(IDD_COMM_STATUS, pParent), m_serverText(serverText ? serverText : "") {
  m_ppCreatorSlot = ppCreatorSlot;
  // The names are filled in before Create, because Create runs OnInitDialog and makes the handle
  // through which notices can come.
  InitTypeNames();
  if (ppCreatorSlot) {
    *ppCreatorSlot = this;
    SetOwnerReference(ppCreatorSlot);
  }
  Create(IDD_COMM_STATUS, pParent);
}

CDlgCommStatus::~CDlgCommStatus() {
  // Withdraws the registration only while it still names this window, so a different monitor
  // registered since then stays in place. The handle is tested too, so that two nulls do not count
  // as a match.
  if (CCommMonitor::Window() == m_hWnd && m_hWnd) CCommMonitor::SetWindow(nullptr);
}

void CDlgCommStatus::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMM_STATUS_LOG, m_log);
}

BOOL CDlgCommStatus::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_serverText = "\xCB\xF9\xD3\xD0\xB7\xFE\xCE\xF1\xC6\xF7";  // 所有服务器
  SetDlgItemText(IDC_COMM_STATUS_SERVER, m_serverText);
  CheckDlgButton(IDC_COMM_STATUS_TEST_RECORDS, m_pTestSwitch && *m_pTestSwitch ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->EnableWindow(m_pTestSwitch != nullptr);
  SetTimer(1, 1000, nullptr);
  return TRUE;
}

void CDlgCommStatus::OnCancel() {
  // The dialog leaves the monitor before its window goes, so that no further notice is sent to it
  // while it is being torn down. A modeless dialog is closed by the base class; otherwise the
  // window is destroyed here.
  KillTimer(1);
  if (CCommMonitor::Window() == m_hWnd) CCommMonitor::SetWindow(nullptr);
  if (IsModeless()) {
    CQevBaseDialog::OnCancel();
  } else {
    DestroyWindow();
  }
}

void CDlgCommStatus::SetTestSwitch(int* pSwitch) {
  // The pointer is kept, not the value: OnTestRecords writes through it later, so the caller's int
  // must outlive the dialog's use of it. The check box is set up again because OnInitDialog ran
  // inside the constructor, before the switch was handed over.
  m_pTestSwitch = pSwitch;
  if (!m_hWnd) return;
  CheckDlgButton(IDC_COMM_STATUS_TEST_RECORDS, pSwitch && *pSwitch ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->EnableWindow(pSwitch != nullptr);
}

int CDlgCommStatus::CheckOf(int id) const {
  return static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0));
}
void CDlgCommStatus::OnClearOnSend() { m_clearOnSend = CheckOf(IDC_COMM_STATUS_CLEAR_ON_SEND); }
void CDlgCommStatus::OnTickPrefix() { m_tickPrefix = CheckOf(IDC_COMM_STATUS_TICK_PREFIX); }
void CDlgCommStatus::OnStopMonitoring() { m_stopMonitoring = CheckOf(IDC_COMM_STATUS_STOP); }
void CDlgCommStatus::OnKindPrefix() { m_kindPrefix = CheckOf(IDC_COMM_STATUS_KIND_PREFIX); }
void CDlgCommStatus::OnTestRecords() {
  if (m_pTestSwitch) *m_pTestSwitch = CheckOf(IDC_COMM_STATUS_TEST_RECORDS) == BST_CHECKED ? 1 : 0;
}

void CDlgCommStatus::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1) {
    CQevBaseDialog::OnTimer(nIDEvent);
    return;
  }
  struct {
    int id;
    int* counter;
  } const counters[] = {{IDC_COMM_STATUS_PUSH_INDEX_BAR, &m_pushIndexBar},
                        {IDC_COMM_STATUS_PUSH_REALTIME, &m_pushRealtime},
                        {IDC_COMM_STATUS_PUSH_ALERT, &m_pushAlert},
                        {IDC_COMM_STATUS_PUSH_BROKER, &m_pushBroker},
                        {IDC_COMM_STATUS_PUSH_TICKS, &m_pushTicks}};
  // Shows the age first and then adds a second. ReceiveStep sets a counter to 0 when its push
  // arrives, so the next ticks show 0 s, 1 s, 2 s until another push resets it. The figure counts
  // ticks, so it falls behind when timer messages are delayed or merged.
  for (const auto& c : counters) {
    CString text;
    text.Format("%d s", *c.counter);
    SetDlgItemText(c.id, text);
    ++*c.counter;
  }
}

// ---- Notices ----

LRESULT CDlgCommStatus::OnCommNotify(WPARAM wParam, LPARAM lParam) {
  // The library hands the monitor only notice records (never the raw signals, whose wParam
  // is the message plus a number and whose lParam is no record).
  const auto* notice = reinterpret_cast<const CommNotify*>(lParam);
  // Stopping drops the notice altogether: the log, the record and byte counts and the resets of
  // the push ages stand still, while the timer lets the ages go on growing.
  if (!notice || m_stopMonitoring) return 0;
  // The monitor delivers notices by SendMessage, so an exception here is turned into an error line
  // instead of travelling out through the window procedure into the sender.
  try {
    HandleNotice(*notice, reinterpret_cast<HWND>(wParam));
  } catch (...) {
    CString text;
    text.Format("CommStatus Wnd Comm Notify Press Error %d(%x)", static_cast<int>(notice->kind),
                static_cast<unsigned>(notice->kind));
    WriteErrorLine(MODULE_COMMLIB, "DlgCommStatus", 343, text);
  }
  return 0;
}

namespace {
CExSession* TransportOf(QEVHANDLE handle) {
  if (!handle) return nullptr;
  // The handle is resolved through the manager on each call. An unknown handle, or a session with
  // no transport, gives null, and the callers have to allow for that.
  CSession* session = CCommHandleManager::Get().Find(handle);
  return session ? session->GetTransportIfAny() : nullptr;
}
const char* KindOf(QEVHANDLE handle) {
  CSession* session = CCommHandleManager::Get().Find(handle);
  return session ? session->ServerKindName() : "";
}

// Shows the bytes sent (or received) so far in the item; `base` holds those of the records
// already complete.
void ShowByteCount(CWnd& dialog, UINT nId, DWORD& bytes, DWORD& base, const CommNotify& notice) {
  // The notice counts within the current record, so the total of the finished ones is added. With
  // base 500, notices of 100 and 300 show 600 B and 800 B; if the second is COMM_COMPLETE, base
  // becomes 800 and the next record counts on from there.
  bytes = base + notice.done;
  CString text;
  text.Format("%d B", static_cast<int>(bytes));
  dialog.SetDlgItemText(nId, text);
  if (notice.code == COMM_COMPLETE) base = bytes;
}
}  // namespace

CString CDlgCommStatus::StepLine(const char* step, const CString& detail) const {
  CString line;
  // The tick prefix is the number of milliseconds since Windows started, read when the line is
  // built, so the difference between two lines gives the time between their steps.
  if (m_tickPrefix)
    line.Format("(%d)%s\t%s\r\n", static_cast<int>(GetTickCount()), step, static_cast<LPCSTR>(detail));
  else
    line.Format("%s\t%s\r\n", step, static_cast<LPCSTR>(detail));
  return line;
}

CString CDlgCommStatus::Counts(const CommNotify& notice, bool fullStop) {
  CString text;
  // The total comes before the part done, the reverse of the state text: 300 of 1000 bytes gives
  // 1000, a tab and 300.
  text.Format(fullStop ? "%i\t%i\xA1\xA3" : "%i\t%i", static_cast<int>(notice.total), static_cast<int>(notice.done));  // 。
  return text;
}

CString CDlgCommStatus::WithKind(const CString& line, QEVHANDLE handle) const {
  if (!m_kindPrefix || !TransportOf(handle)) return line;
  CString out;
  out.Format("(%s) %s", KindOf(handle), static_cast<LPCSTR>(line));
  return out;
}

void CDlgCommStatus::HandleNotice(const CommNotify& notice, HWND owner) {
  CExSession* transport = TransportOf(notice.handle);
  CString where, line;
  // Stays empty without a transport, so a failure or disconnect is still logged then, only with
  // empty brackets.
  if (transport) where.Format("%s : %d", transport->Address().c_str(), transport->Port());
  switch (notice.kind) {
    case COMM_CONNECTING:
      if (!transport) return;
      line.Format("\xBF\xAA\xCA\xBC\xC1\xAC\xBD\xD3(%s) %s : %d\r\n", KindOf(notice.handle), transport->Address().c_str(),  // 开始连接(%s) %s : %d\r\n
                  transport->Port());
      m_log.AddLine(line, 0);
      SetDlgItemText(IDC_COMM_STATUS_SERVER, where);
      return;
    case COMM_FAILED:
      if (notice.info)
        line.Format("\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC(%s):%s\r\n", static_cast<LPCSTR>(where), static_cast<const char*>(notice.info));  // 连接失败(%s):%s\r\n
      else
        line.Format("\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC(%s)\r\n", static_cast<LPCSTR>(where));  // 连接失败(%s)\r\n
      m_log.AddLine(line, 0);
      return;
    case COMM_CONNECTED: {
      CString text;
      if (transport)
        text.Format("%s %s : %d", KindOf(notice.handle), transport->Address().c_str(), transport->Port());
      line.Format("\xC1\xAC\xBD\xD3\xB3\xC9\xB9\xA6(%s)\r\n", static_cast<LPCSTR>(text));  // 连接成功(%s)\r\n
      m_log.AddLine(line, 0);
      return;
    }
    case COMM_DISCONNECTED:
      line.Format("\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA(%s):%s\r\n", static_cast<LPCSTR>(where), notice.code ? "\xB7\xFE\xCE\xF1\xC6\xF7\xB6\xCB\xD6\xF7\xB6\xAF" : "\xBF\xCD\xBB\xA7\xB6\xCB\xD6\xF7\xB6\xAF");  // 连接断开(%s):%s\r\n 服务器端主动 客户端主动
      m_log.AddLine(line, 0);
      return;
    case COMM_SENT: {
      // The chosen connection filters data notices only; connects, failures and disconnects are
      // logged whatever is chosen. With nothing chosen, the data of all connections passes.
      if (m_selected && notice.handle != m_selected) return;
      BYTE* data = const_cast<BYTE*>(notice.data);
      // A sent notice carries the whole frame, so the record starts after the FrameHeader. When
      // there are fewer bytes than a header, the length becomes 0 instead of wrapping round in the
      // unsigned subtraction, and DescribeRecord then answers "unknown".
      const long length = data && notice.total >= sizeof(FrameHeader) ? static_cast<long>(notice.total - sizeof(FrameHeader)) : 0;
      SendStep(notice, data ? data + sizeof(FrameHeader) : nullptr, length, owner);
      return;
    }
    case COMM_RECEIVED:
      if (m_selected && notice.handle != m_selected) return;
      // ReceiveStep reads the two-byte type without a length check of its own, so two bytes must
      // have arrived. Received data starts with the record itself, with no frame header to skip.
      if (notice.done < 2 || !notice.data) return;
      ReceiveStep(notice, const_cast<BYTE*>(notice.data), static_cast<long>(notice.done), owner);
      return;
    default:
      return;
  }
}

void CDlgCommStatus::SendStep(const CommNotify& notice, BYTE* record, long length, HWND owner) {
  if (!notice.handle) return;
  CString line, state;
  // HTTP sends are logged on each notice without a look at the idle flag, so they add nothing to
  // the count of sent records.
  if (notice.subKind == 3 || notice.subKind == 4) {
    line.Format("<HTTP<Get>>\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC\t%i\r\n", static_cast<int>(notice.total));  // <HTTP<Get>>发送开始\t%i\r\n
    m_log.AddLine(line, m_sendStartColour);
  } else if (m_sendIdle) {
    // The flag falls at the start of a record and rises again on COMM_COMPLETE, so the
    // description, the start line and the record count are not repeated for the progress notices
    // in between.
    m_sendIdle = false;
    const CString description = record ? DescribeRecord(record, length, owner, 1) : CString();
    line = StepLine("\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC", description);  // 发送开始
    line = WithKind(line, notice.handle);
    // Clearing comes before the start line is added, so the log then opens with this send. Totals
    // of 10 bytes or fewer leave the old log standing.
    if (notice.total > 10 && m_clearOnSend) m_log.Clear();
    m_log.AddLine(line, m_sendStartColour);
    state.Format("\xB7\xA2\xCB\xCD:%d/%d", static_cast<int>(notice.done), static_cast<int>(notice.total));  // 发送:%d/%d
    SetDlgItemText(IDC_COMM_STATUS_STATE, state);
    ++m_recordsSent;
    CString count;
    count.Format("%i", static_cast<int>(m_recordsSent));
    SetDlgItemText(IDC_COMM_STATUS_SENT_RECORDS, count);
  }
  state.Format("\xB7\xA2\xCB\xCD:%d/%d", static_cast<int>(notice.done), static_cast<int>(notice.total));  // 发送:%d/%d
  switch (notice.code) {
    case COMM_COMPLETE:
      line = StepLine("\xB7\xA2\xCB\xCD\xCD\xEA\xB3\xC9", Counts(notice, true));  // 发送完成
      m_log.AddLine(WithKind(line, notice.handle), m_sendEndColour);
      SetDlgItemText(IDC_COMM_STATUS_STATE, state);
      m_sendIdle = true;
      break;
    case 0x10:
      line = StepLine("\xB7\xA2\xCB\xCD\xC8\xA1\xCF\xFB", Counts(notice, true));  // 发送取消
      m_log.AddLine(line, m_sendEndColour);
      break;
    case COMM_PROGRESS:
      SetDlgItemText(IDC_COMM_STATUS_STATE, state);
      break;
    default:
      break;
  }
  ShowByteCount(*this, IDC_COMM_STATUS_SENT_BYTES, m_bytesSent, m_sentBase, notice);
}

void CDlgCommStatus::ReceiveStep(const CommNotify& notice, BYTE* record, long length, HWND owner) {
  const WORD type = static_cast<WORD>(record[0] | record[1] << 8);
  // A type with both bits, such as 0x0A01, is handled as a push: it resets its age counter and
  // leaves neither a log line nor a count. Types without a case, such as 0x0A08, return here too
  // but reset nothing. 0x0301 has 0x0200 but not 0x0800, so it goes on to the log.
  if ((type & 0x0800) && (type & 0x0200)) {
    switch (type) {
      case 0x0A01: m_pushRealtime = 0; break;
      case 0x0A02: m_pushIndexBar = 0; break;
      case 0x0A03: m_pushAlert = 0; break;
      case 0x0A05: m_pushBroker = 0; break;
      case 0x0A06: m_pushTicks = 0; break;
      default: break;
    }
    return;
  }
  if (!notice.handle) return;
  CString line, state;
  state.Format("\xBD\xD3\xCA\xD5:%d/%d", static_cast<int>(notice.done), static_cast<int>(notice.total));  // 接收:%d/%d
  if (m_receiveIdle) {
    m_receiveIdle = false;
    // The start line gives sizes only: the data may still be incomplete here, so the description
    // waits for COMM_COMPLETE.
    line = StepLine("\xBD\xD3\xCA\xD5\xBF\xAA\xCA\xBC", Counts(notice, false));  // 接收开始
    m_log.AddLine(WithKind(line, notice.handle), m_receiveStartColour);
    SetDlgItemText(IDC_COMM_STATUS_STATE, state);
    ++m_recordsReceived;
    CString count;
    count.Format("%i", static_cast<int>(m_recordsReceived));
    SetDlgItemText(IDC_COMM_STATUS_RECEIVED_RECORDS, count);
  }
  switch (notice.code) {
    case COMM_COMPLETE: {
      const CString description = DescribeRecord(record, length, owner, 0);
      line = StepLine("\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9", description);  // 接收完成
      m_log.AddLine(WithKind(line, notice.handle), m_receiveEndColour);
      SetDlgItemText(IDC_COMM_STATUS_STATE, state);
      m_receiveIdle = true;
      break;
    }
    case 0x10:
      line = StepLine("\xBD\xD3\xCA\xD5\xC8\xA1\xCF\xFB", Counts(notice, true));  // 接收取消
      m_log.AddLine(line, m_receiveEndColour);
      break;
    case COMM_PROGRESS:
      // HTTP progress adds a log line per notice, while other progress only replaces the state
      // text and so does not fill the log.
      if (notice.subKind == 3) {
        line.Format("HTTP<Get>\xBD\xD3\xCA\xD5:%d/%d\r\n", static_cast<int>(notice.done), static_cast<int>(notice.total));  // HTTP<Get>接收:%d/%d\r\n
        m_log.AddLine(line, m_receiveStartColour);
      } else {
        SetDlgItemText(IDC_COMM_STATUS_STATE, state);
      }
      break;
    default:
      break;
  }
  ShowByteCount(*this, IDC_COMM_STATUS_RECEIVED_BYTES, m_bytesReceived, m_receivedBase, notice);
}

// ---- Descriptions ----

CString CDlgCommStatus::DescribeRecord(BYTE* record, long length, HWND owner, int direction, int depth) {
  // Picks the text by the record's little-endian type and calls itself for records held inside.
  // Cases that read further fields check the length first and fall back to a plain label when the
  // sizes do not fit. The direction is 1 for sent and 0 for received records and matters only for
  // 0x0904, whose two layouts differ. The record is not read-only: a received 0x0904 gets its
  // arrival time written into it.
  CString text;
  if (!record || length < 2) return "\"\xCE\xB4\xD6\xAA\"";  // \"未知\"
  const WORD type = static_cast<WORD>(record[0] | record[1] << 8);
  const int s = length > 2 ? static_cast<signed char>(record[2]) : 0;
  const bool deeper = depth < kMaxDepth;
  switch (type) {
    case kCompressedMarker: {
      text.Format("(%d)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\"", s);  // (%d)\"压缩数据包\"
      if (length < 12 || !deeper || !::IsWindow(owner)) return text;
      // The packed size is at offset 4, the expanded size at 8 and the zlib stream at 12, so in a
      // record of 112 bytes the packed size may be at most 100. The expanded size is held to
      // kLargestRecord because the buffer is allocated from that number before the data has borne
      // it out.
      const DWORD packed = ReadU32(record + 4), raw = ReadU32(record + 8);
      if (packed == 0 || raw == 0 || packed > static_cast<DWORD>(length - 12) ||
          raw > static_cast<DWORD>(kLargestRecord))
        return text;
      std::vector<BYTE> expanded(raw);
      uLongf expandedLength = raw;
      // The length goes in as the buffer's size and comes back as the bytes written. A stream that
      // yields fewer bytes than announced is refused, so an inner record is described only from a
      // full buffer.
      if (uncompress(expanded.data(), &expandedLength, record + 12, packed) != Z_OK || expandedLength != raw)
        return text;
      CString inner = DescribeRecord(expanded.data(), static_cast<long>(raw), owner, direction, depth + 1);
      text.Format("(%d)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\"\r\n\t\t\t%s", s, static_cast<LPCSTR>(inner));  // (%d)\"压缩数据包\"\r\n\t\t\t%s
      return text;
    }
    case 0x8FFE: {
      text.Format("(%d)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\"", s);  // (%d)\"组合请求包\"
      if (length < 18 || !deeper) return text;
      const int n = ReadI16(record + 16);
      // The count n is at 16, followed by n two-byte lengths from 18 and then the records. With n
      // = 3 the lengths are at 18, 20 and 22 and the first record at 24, so at least 24 bytes are
      // needed.
      if (n < 0 || 18L + 2L * n > length) return text;
      long offset = 18L + 2L * n;
      for (int i = 0; i < n; ++i) {
        const int sub = ReadI16(record + 18 + 2 * i);
        // This first pass only adds up lengths, so no inner record is described unless all of them
        // fit. With 60 bytes and lengths 20 and 18, the offset goes 22, 42, 60; a second length of
        // 19 exceeds the 18 bytes left and gives the plain label.
        if (sub < 0 || sub > length - offset) return text;
        offset += sub;
      }
      text.Format("(%d)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\" -- \xD7\xD3\xC7\xEB\xC7\xF3\xB8\xF6\xCA\xFD:%d\r\n", s, n);  // (%d)\"组合请求包\" -- 子请求个数:%d\r\n
      offset = 18L + 2L * n;
      for (int i = 0; i < n; ++i) {
        // The first pass has checked the lengths, so they are used here without a test. A length
        // of 0 or 1 is allowed and comes back from DescribeRecord as "unknown".
        const int sub = ReadI16(record + 18 + 2 * i);
        CString line;
        line.Format("\t\t\t%02d.%s\t\xB3\xA4\xB6\xC8 %d\r\n", i + 1,  // \t\t\t%02d.%s\t长度 %d\r\n
                    static_cast<LPCSTR>(DescribeRecord(record + offset, sub, owner, direction, depth + 1)), sub);
        text += line;
        offset += sub;
      }
      return text;
    }
    case 0x0505: {
      // The name starts at offset 228, so a record of exactly 228 bytes has none and gets the
      // label alone.
      if (length <= 228) {
        text.Format("(%d)\"\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC7\xEB\xC7\xF3\xB0\xFC\"", s);  // (%d)\"配置文件请求包\"
        return text;
      }
      const char* name = reinterpret_cast<const char*>(record + 228);
      text.Format("(%d)\"\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC7\xEB\xC7\xF3\xB0\xFC:%s\"", s, static_cast<LPCSTR>(FieldText(name, length - 228)));  // (%d)\"配置文件请求包:%s\"
      return text;
    }
    case kKeepAliveType:
      return "\xCD\xA8\xD1\xB6\xB2\xE2\xCA\xD4\xCA\xFD\xBE\xDD\xB0\xFC";  // 通讯测试数据包
    case 0x0904: {
      const DWORD now = GetTickCount();
      if (direction == 1) {
        if (length < 16) return "\xB2\xE2\xCA\xD4\xB0\xFC";  // 测试包
        // A sent test record has a 16-byte header with the wrapped length at 4 and the send time
        // at 8. The number in brackets is the ticks since sending; unsigned subtraction keeps it
        // right when the tick count wraps.
        const DWORD wrapped = ReadU32(record + 4), sendTime = ReadU32(record + 8);
        text.Format("\xB2\xE2\xCA\xD4\xB0\xFC \xB7\xA2\xCB\xCD\xCA\xB1\xBC\xE4:%d(%d) \xB4\xF3\xD0\xA1:%d\r\n\t\t\t\t", static_cast<int>(sendTime),  // 测试包 发送时间:%d(%d) 大小:%d\r\n\t\t\t\t
                    static_cast<int>(now - sendTime), static_cast<int>(wrapped));
        if (deeper && wrapped <= static_cast<DWORD>(length - 16))
          text += DescribeRecord(record + 16, static_cast<long>(wrapped), owner, 1, depth + 1);
        return text;
      }
      if (length < 32) {
        // A record too short for the server's times still gets its arrival time, provided that
        // bytes 12 to 15 exist.
        if (length >= 16) WriteU32(record + 12, now);
        return "\xB2\xE2\xCA\xD4\xB0\xFC";  // 测试包
      }
      // The arrival tick goes into the buffer that was passed in, which for an outer record is the
      // notice's own data. A record unpacked from a compressed one is a temporary copy, so there
      // the mark is lost with it.
      WriteU32(record + 12, now);
      const DWORD wrapped = ReadU32(record + 4), sendTime = ReadU32(record + 8);
      const DWORD serverStart = ReadU32(record + 20), serverEnd = ReadU32(record + 24);
      // The difference of two server ticks, so the two clocks need not agree. Sent at 1000,
      // received at 1300, handled from 50000 to 50050: the server took 50, which leaves 300 - 50 =
      // 250 for the network.
      const int serverTime = static_cast<int>(serverEnd - serverStart);
      text.Format("\xB2\xE2\xCA\xD4\xB0\xFC S\xB4\xA6\xC0\xED\xCA\xB1\xBC\xE4(%d) N\xB4\xAB\xCA\xE4\xD1\xD3\xCA\xB1(%d) C\xB7\xA2\xCB\xCD\xCA\xB1\xBC\xE4(%d) C\xBD\xD3\xCA\xD5\xCA\xB1\xBC\xE4(%d) S\xBF\xAA\xCA\xBC\xB4\xA6\xC0\xED(%d) S\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9(%d)\r\n\t\t\t\t",  // 测试包 S处理时间(%d) N传输延时(%d) C发送时间(%d) C接收时间(%d) S开始处理(%d) S处理完成(%d)\r\n\t\t\t\t
                  serverTime, static_cast<int>(now - sendTime) - serverTime, static_cast<int>(sendTime),
                  static_cast<int>(now), static_cast<int>(serverStart), static_cast<int>(serverEnd));
      if (deeper && wrapped > 0 && wrapped <= static_cast<DWORD>(length - 32))
        text += DescribeRecord(record + 32, static_cast<long>(wrapped), owner, 0, depth + 1);
      return text;
    }
    default:
      break;
  }
  if (const char* name = TypeName(type))
    text.Format("(%d)(0x%X) \"%s\"", s, type, name);
  else
    text.Format("(%d)(0x%X) \"\xCE\xB4\xD6\xAA\"", s, type);  // (%d)(0x%X) \"未知\"
  return text;
}

const char* CDlgCommStatus::TypeName(WORD type) const {
  // The returned pointer belongs to the map's string, so it holds only while that entry is left
  // unchanged.
  auto it = m_typeNames.find(type);
  return it == m_typeNames.end() ? nullptr : static_cast<LPCSTR>(it->second);
}

// ---- The connection menu ----

void CDlgCommStatus::OnChooseServer() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Command 1 stands for all servers; 0 is not used, as TrackPopupMenu returns it when nothing is
  // picked.
  menu.AppendMenu(MF_STRING | (m_selected ? 0 : MF_CHECKED), 1, "\xCB\xF9\xD3\xD0\xB7\xFE\xCE\xF1\xC6\xF7");  // 所有服务器
  // Menu commands are 32-bit: the connections are numbered from 2 and mapped back.
  std::vector<QEVHANDLE> handles;
  for (CSession* session : CCommHandleManager::Get().Handles()) {
    CExSession* transport = session->GetTransportIfAny();
    if (!transport || !transport->IsConnect()) continue;
    CString item;
    if (m_kindPrefix)
      item.Format("%s %s:%d", session->ServerKindName(), transport->Address().c_str(), transport->Port());
    else
      item.Format("%s:%d", transport->Address().c_str(), transport->Port());
    handles.push_back(session);
    // The handle is already in the vector, so the first connection gets command 1 + 1 = 2 and the
    // second gets 3. A choice of 3 is mapped back to handles[3 - 2], the second one.
    menu.AppendMenu(MF_STRING | (m_selected == session ? MF_CHECKED : 0), static_cast<UINT>(handles.size() + 1), item);
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  const int chosen = static_cast<int>(
      menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, cursor.x, cursor.y, this));
  if (chosen <= 0) return;
  if (chosen == 1) {
    m_selected = nullptr;
    m_serverText = "\xCB\xF9\xD3\xD0\xB7\xFE\xCE\xF1\xC6\xF7";  // 所有服务器
  } else if (static_cast<size_t>(chosen - 2) < handles.size()) {
    m_selected = handles[static_cast<size_t>(chosen - 2)];
    CExSession* transport = TransportOf(m_selected);
    if (transport) m_serverText.Format("%s:%d", transport->Address().c_str(), transport->Port());
  }
  SetDlgItemText(IDC_COMM_STATUS_SERVER, m_serverText);
}

// ---- Request-type names ----

void CDlgCommStatus::InitTypeNames() {
  // A hex escape takes in every hex digit that follows it, so a literal has to be split where such
  // a character comes next. That is why ADL stands in a literal of its own: joined on, its A and D
  // would become part of the escape before it.
  static const struct {
    WORD type;
    const char* name;
  } names[] = {
      {0x0000, "\xCE\xAC\xB3\xD6\xC1\xAC\xBD\xD3\xC7\xEB\xC7\xF3\xB0\xFC"},  // 维持连接请求包
      {0x0101, "\xBF\xCD\xBB\xA7\xB6\xCB\xCA\xFD\xBE\xDD\xCB\xF9\xD3\xD0\xB3\xF5\xCA\xBC\xBB\xAF"},  // 客户端数据所有初始化
      {0x0102, "\xBF\xCD\xBB\xA7\xB6\xCB\xB5\xC7\xC2\xBC"},  // 客户端登录
      {0x0103, "\xD6\xF7\xD5\xBE\xD0\xC5\xCF\xA2"},  // 主站信息
      {0x0104, "\xBD\xF4\xBC\xB1\xB9\xAB\xB8\xE6(\xD6\xF7\xCD\xC6)\t"},  // 紧急公告(主推)\t
      {0x0105, "\xBF\xCD\xBB\xA7\xB6\xCB\xCA\xFD\xBE\xDD\xB2\xBF\xB7\xD6\xB3\xF5\xCA\xBC\xBB\xAF"},  // 客户端数据部分初始化
      {0x0107, "\xB5\xC7\xC2\xBD\xB8\xDB\xB9\xC9\xB7\xFE\xCE\xF1\xC6\xF7"},  // 登陆港股服务器
      {0x0108, "\xB5\xC7\xC2\xBD\xC6\xDA\xBB\xF5\xB7\xFE\xCE\xF1\xC6\xF7"},  // 登陆期货服务器
      {0x0109, "\xB5\xC7\xC2\xBD\xCD\xE2\xBB\xE3\xB7\xFE\xCE\xF1\xC6\xF7"},  // 登陆外汇服务器
      {0x010A, "\xB5\xC7\xC2\xBD\xCD\xE2\xC5\xCC\xB7\xFE\xCE\xF1\xC6\xF7"},  // 登陆外盘服务器
      {0x010B, "\xD7\xCA\xD1\xB6\xBF\xCD\xBB\xA7\xB6\xCB\xB5\xC7\xC2\xBC"},  // 资讯客户端登录
      {0x0201, "\xB1\xA8\xBC\xDB\xB1\xED:1-6"},  // 报价表:1-6
      {0x0202, "\xC7\xBF\xC8\xF5\xB7\xD6\xCE\xF6;\xD6\xB8\xB1\xEA\xC5\xC5\xD0\xF2;\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xB7\xD6\xCE\xF6;\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6;\xC5\xDC\xC2\xED\xB5\xC6\xB9\xC9\xC6\xB1\xC1\xD0\xB1\xED\xCA\xFD\xBE\xDD;\xD4\xA4\xBE\xAF"},  // 强弱分析;指标排序;热门板块分析;区间分析;跑马灯股票列表数据;预警
      {0x0203, "\xC5\xC5\xC3\xFB\xB1\xA8\xBC\xDB\xB1\xED:61-66\xA1\xA2\xB5\xE3\xBB\xF7\xC1\xD0\xC5\xC5\xD0\xF2"},  // 排名报价表:61-66、点击列排序
      {0x0204, "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB\xB1\xA8\xB1\xED:81-86"},  // 综合排名报表:81-86
      {0x0205, "\xD0\xC2\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB\xB1\xA8\xB1\xED:81-86"},  // 新综合排名报表:81-86
      {0x0301, "\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"},  // 分时走势
      {0x0302, "\xD7\xDF\xCA\xC6\xCD\xBC\xB5\xFE\xBC\xD3\xA1\xA2\xB6\xE0\xB9\xC9\xCD\xAC\xC1\xD0"},  // 走势图叠加、多股同列
      {0x0303, "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0"},  // 买卖力道
      {0x0304, "\xC0\xFA\xCA\xB7\xBB\xD8\xD2\xE4;\xB6\xE0\xC8\xD5\xB7\xD6\xCA\xB1;\xD3\xD2\xD0\xA1\xCD\xBC\xCF\xC2\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"},  // 历史回忆;多日分时;右小图下分时走势
      {0x0305, "TICK\xCD\xBC"},  // TICK图
      {0x0400, "\xC5\xCC\xBA\xF3\xB7\xD6\xCE\xF6"},  // 盘后分析
      {0x0401, "\xCE\xC4\xBC\xFE\xC7\xEB\xC7\xF3\xA3\xA8\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xCF\xC2\xD4\xD8\xA3\xA9"},  // 文件请求（盘后数据下载）
      {0x0402, "\xC5\xCC\xBA\xF3\xB7\xD6\xCE\xF6"},  // 盘后分析
      {0x0501, "\xD5\xFD\xD0\xF2\xD7\xCA\xD1\xB6\xCB\xF7\xD2\xFD\xCA\xFD\xBE\xDD"},  // 正序资讯索引数据
      {0x0502, "\xB5\xB9\xD0\xF2\xD7\xCA\xD1\xB6\xCB\xF7\xD2\xFD\xCA\xFD\xBE\xDD"},  // 倒序资讯索引数据
      {0x0503, "\xD7\xCA\xD1\xB6\xC4\xDA\xC8\xDD\xCA\xFD\xBE\xDD"},  // 资讯内容数据
      {0x0504, "\xD7\xD4\xB6\xA8\xD2\xE5\xD7\xCA\xD1\xB6\xC7\xEB\xC7\xF3\xA3\xA8\xC8\xE7\xB2\xCB\xB5\xA5\xB5\xC8\xA3\xA9"},  // 自定义资讯请求（如菜单等）
      {0x0505, "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB1\xCA\xC7\xEB\xC7\xF3"},  // 配置文件笔请求
      {0x0601, "\xB8\xF6\xB9\xC9\xB7\xD6\xB1\xCA\xA1\xA2\xB8\xF6\xB9\xC9\xCF\xEA\xCF\xB8\xB5\xC4\xB7\xD6\xB1\xCA\xCA\xFD\xBE\xDD"},  // 个股分笔、个股详细的分笔数据
      {0x0602, "\xB8\xF6\xB9\xC9\xC2\xF2\xC2\xF4\xC5\xCC"},  // 个股买卖盘
      {0x0603, "\xD6\xB8\xB6\xA8\xB3\xA4\xB6\xC8\xB5\xC4\xB7\xD6\xB1\xCA\xC7\xEB\xC7\xF3"},  // 指定长度的分笔请求
      {0x0604, "\xC0\xFA\xCA\xB7\xB5\xC4\xB7\xD6\xB1\xCA\xC7\xEB\xC7\xF3"},  // 历史的分笔请求
      {0x0605, "\xB4\xF3\xC5\xCC\xC3\xF7\xCF\xB8"},  // 大盘明细
      {0x0606, "\xD3\xD2\xD0\xA1\xCD\xBC\xA1\xB0\xD6\xB5\xA1\xB1"},  // 右小图“值”
      {0x0607, "\xB8\xF6\xB9\xC9\xC2\xF2\xC2\xF4\xC5\xCC(\xB8\xDB\xB9\xC9\xA3\xA9"},  // 个股买卖盘(港股）
      {0x0608, "\xB8\xF6\xB9\xC9\xC2\xF2\xC2\xF4\xC5\xCC(\xC6\xDA\xBB\xF5\xA3\xA9"},  // 个股买卖盘(期货）
      {0x0609, "\xD3\xD2\xD0\xA1\xCD\xBC\xA1\xB0\xD6\xB5\xA1\xB1(\xB8\xDB\xB9\xC9)"},  // 右小图“值”(港股)
      {0x060A, "\xD3\xD2\xD0\xA1\xCD\xBC\xA1\xB0\xD6\xB5\xA1\xB1(\xC6\xDA\xBB\xF5)"},  // 右小图“值”(期货)
      {0x060B, "\xD7\xDC\xB3\xD6\xC7\xEB\xC7\xF3\xB0\xFC"},  // 总持请求包
      {0x0702, "\xB4\xF3\xC5\xCC\xC1\xEC\xCF\xC8\xD6\xB8\xB1\xEA"},  // 大盘领先指标
      {0x0703, "\xB4\xF3\xC5\xCC\xD7\xDF\xCA\xC6"},  // 大盘走势
      {0x0704, "\xB4\xF3\xC5\xCC\xD7\xDF\xCA\xC6\xA3\xAD""ADL"},  // 大盘走势－ADL
      {0x0705, "\xB4\xF3\xC5\xCC\xD7\xDF\xCA\xC6\xA3\xAD\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA"},  // 大盘走势－多空指标
      {0x0706, "\xB4\xF3\xC5\xCC\xD7\xDF\xCA\xC6\xA3\xAD\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0"},  // 大盘走势－买卖力道
      {0x0801, "\xD7\xEE\xD0\xC2\xB5\xC4\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD"},  // 最新的财务数据
      {0x0802, "\xC0\xFA\xCA\xB7\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD"},  // 历史财务数据
      {0x0803, "\xB3\xFD\xC8\xA8\xCA\xFD\xBE\xDD"},  // 除权数据
      {0x0805, "\xB8\xDB\xB9\xC9\xBE\xAD\xBC\xCD\xCF\xAF\xCE\xBB\xCF\xC2\xCE\xAF\xCD\xD0\xC7\xE9\xBF\xF6"},  // 港股经纪席位下委托情况
      {0x0901, "\xB4\xF3\xB5\xA5"},  // 大单
      {0x0903, "\xB1\xA3\xBB\xEE\xCD\xA8\xD0\xC5\xB0\xFC"},  // 保活通信包
      {0x0904, "\xB2\xE2\xCA\xD4\xCD\xA8\xD0\xC5\xB0\xFC"},  // 测试通信包
      {0x0A01, "\xB3\xA3\xD3\xC3\xD6\xF7\xCD\xC6"},  // 常用主推
      {0x0A02, "\xBE\xAB\xBC\xF2\xD6\xF7\xCD\xC6"},  // 精简主推
      {0x0A03, "\xC7\xEB\xC7\xF3\xD6\xF7\xCD\xC6"},  // 请求主推
      {0x0A05, "\xBE\xAD\xBC\xCD\xD6\xF7\xCD\xC6"},  // 经纪主推
      {0x0A06, "\xB8\xDB\xB9\xC9\xB7\xD6\xB1\xCA\xD6\xF7\xCD\xC6"},  // 港股分笔主推
      {0x0A08, "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC\xD6\xF7\xCD\xC6"},  // 实时解盘主推
      {0x0B01, "\xD4\xF6\xC1\xBF\xB5\xC4\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\xCA\xFD\xBE\xDD"},  // 增量的财务报表数据
  };
  // The keys are the 16-bit types that DescribeRecord reads. If a type were listed twice, the
  // later name would win. Types with a case of their own there, such as 0x0505 and 0x0904, return
  // before the table is asked.
  for (const auto& n : names) m_typeNames[n.type] = n.name;
}
