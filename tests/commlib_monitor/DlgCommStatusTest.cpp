// The communication monitor fed with notices: the send and receive steps, counters, the
// push ages, the selected connection, and descriptions of well-formed and malformed records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "commlib/windows/CommMonitor.h"
#include "commlib/windows/DlgCommStatus.h"
#include "controls/res/library/CommStatusIds.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"

namespace {

using Bytes = std::vector<BYTE>;

// Builds at least three bytes so the type and sequence writes stay in bounds, then cuts to the
// requested size. Record(0x0301, 1) is thus the single byte 0x01, too short to hold a type.
Bytes Record(WORD type, size_t size, signed char seq = 0) {
  Bytes r(std::max<size_t>(size, 3), 0);
  r[0] = static_cast<BYTE>(type), r[1] = static_cast<BYTE>(type >> 8), r[2] = static_cast<BYTE>(seq);
  r.resize(size);
  return r;
}
// Stores the low byte first. Taking an int lets the tests write negative counts and lengths: -1
// becomes FF FF.
void Put16(Bytes& r, size_t at, int v) { r[at] = static_cast<BYTE>(v), r[at + 1] = static_cast<BYTE>(v >> 8); }
void Put32(Bytes& r, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<BYTE>(v >> (8 * i));
}
// The top byte is widened to DWORD before the shift, since a promoted int would have its sign bit
// hit by values of 0x80 and above.
DWORD Get32(const Bytes& r, size_t at) { return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<DWORD>(r[at + 3]) << 24; }

// A bundle of sub-records with their true lengths.
Bytes Bundle(const std::vector<Bytes>& subs) {
  // The count sits at offset 16 and a table of 16-bit lengths starts at 18, with the sub-records
  // packed behind it. Three sub-records make a 24-byte head, so the first body begins at offset
  // 24.
  Bytes r = Record(0x8FFE, 18 + 2 * subs.size());
  Put16(r, 16, static_cast<int>(subs.size()));
  for (size_t i = 0; i < subs.size(); ++i) Put16(r, 18 + 2 * i, static_cast<int>(subs[i].size()));
  for (const Bytes& s : subs) r.insert(r.end(), s.begin(), s.end());
  return r;
}

// Opens a real monitor window for each test and drives it only through window messages and its own
// members. Send and Receive build notices, and Lines and Item read back what the user would see.
class CommStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCommStatusWindow();
    ASSERT_TRUE(CCommMonitor::Show(nullptr, "", nullptr));
    // The monitor returns only a window handle; the permanent MFC map gives back the C++ object
    // behind it, or null if there is none.
    dialog = static_cast<CDlgCommStatus*>(CWnd::FromHandlePermanent(CCommMonitor::Window()));
    ASSERT_NE(dialog, nullptr);
    // Time stamps would make the log text differ from run to run, and the tests compare whole
    // lines.
    dialog->m_log.m_bTimeStamps = false;
    // A live window to name as the notice's owner. It is never shown, but its handle must be
    // valid, because compressed records are expanded only for an existing owner.
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }
  void TearDown() override {
    // The monitor must be gone before the next SetUp, as Show keeps a window that is already open,
    // along with its counters and log. From here on the dialog pointer must not be used.
    CCommMonitor::Close();
    owner.DestroyWindow();
  }
  // SendMessage returns only after the notice has been handled, so the notice can live on the
  // stack and a test can check the window straight after the call.
  void Notify(DWORD kind, DWORD code, DWORD total, DWORD done, const BYTE* data, QEVHANDLE handle = kHandle) {
    CommNotify n{36, handle, kind, 0x102, code, nullptr, 0, total, done, data};
    dialog->SendMessage(RegisterWindowMessage(kCommDataMessageName), reinterpret_cast<WPARAM>(owner.m_hWnd),
                        reinterpret_cast<LPARAM>(&n));
  }
  // A send of a record: the notice carries the frame (8 header bytes, then the record).
  void Send(const Bytes& record, DWORD code, DWORD done = ~0u) {
    frame.assign(8, 0);
    frame.insert(frame.end(), record.begin(), record.end());
    const DWORD total = static_cast<DWORD>(frame.size());
    Notify(COMM_SENT, code, total, done == ~0u ? total : done, frame.data());
  }
  // Received data carries no frame header, so the total is the record's own size. The record is
  // passed by non-const reference because the monitor writes the receive time into test records.
  void Receive(Bytes& record, DWORD code = COMM_COMPLETE) {
    Notify(COMM_RECEIVED, code, static_cast<DWORD>(record.size()), static_cast<DWORD>(record.size()), record.data());
  }
  // Line feeds are dropped and the text is split at carriage returns, so "old\r\n" yields one
  // line. A remainder without a line end counts only if it isn't empty.
  std::vector<std::string> Lines() {
    CString text;
    dialog->m_log.GetWindowText(text);
    std::vector<std::string> lines;
    std::string all;
    for (const char* p = text; *p; ++p)
      if (*p != '\n') all += *p;
    size_t start = 0;
    for (size_t end; (end = all.find('\r', start)) != std::string::npos; start = end + 1)
      lines.push_back(all.substr(start, end - start));
    if (start < all.size()) lines.push_back(all.substr(start));
    return lines;
  }
  std::string Item(int id) {
    CString text;
    dialog->GetDlgItemText(id, text);
    return std::string(text);
  }
  // Takes the record by value, so whatever DescribeRecord does to the bytes doesn't reach the
  // caller's copy. Without a window argument no owner is given.
  std::string Describe(Bytes r, int direction, HWND w = nullptr) {
    return std::string(dialog->DescribeRecord(r.data(), static_cast<long>(r.size()), w, direction));
  }
  // CheckDlgButton changes the box without notifying the dialog, so the click is sent by hand
  // after it; the handler then finds the new state.
  void Tick(int id) {
    dialog->CheckDlgButton(id, BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  // An arbitrary value that only has to differ from other handles used in the tests. A
  // reinterpret_cast is no constant expression, so this can't be constexpr.
  static inline QEVHANDLE const kHandle = reinterpret_cast<QEVHANDLE>(0x1234);
  CDlgCommStatus* dialog = nullptr;
  CWnd owner;
  // Holds the bytes the latest send notice points to; each Send overwrites them.
  Bytes frame;
};

TEST_F(CommStatusTest, OpensOnceWithItsTemplate) {
  CString caption;
  dialog->GetWindowText(caption);
  // Expected texts are spelled as GBK bytes, so the comparison doesn't depend on the encoding of
  // the source file.
  EXPECT_STREQ(caption, "\xCD\xA8\xD0\xC5\xD7\xB4\xCC\xAC");  // 通信状态
  EXPECT_EQ(Item(IDC_COMM_STATUS_SERVER), "\xCB\xF9\xD3\xD0\xB7\xFE\xCE\xF1\xC6\xF7");  // 所有服务器
  EXPECT_FALSE(dialog->GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->IsWindowEnabled());
  HWND first = CCommMonitor::Window();
  EXPECT_TRUE(CCommMonitor::Show(nullptr, "", nullptr));
  EXPECT_EQ(CCommMonitor::Window(), first);
}

// The test-record box writes the caller's switch, both ways; without a switch it stays disabled.
TEST_F(CommStatusTest, TheTestRecordBoxDrivesTheCallersSwitch) {
  int testSwitch = 1;
  // The fixture's window was opened without a switch, and Show would keep it, so it is closed
  // first and the dialog pointer fetched again.
  CCommMonitor::Close();
  ASSERT_TRUE(CCommMonitor::Show(nullptr, "", &testSwitch));
  dialog = static_cast<CDlgCommStatus*>(CWnd::FromHandlePermanent(CCommMonitor::Window()));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->IsWindowEnabled());
  EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_COMM_STATUS_TEST_RECORDS), BST_CHECKED);
  // The box starts checked because the switch is 1, so unchecking comes first and both steps are
  // real changes.
  for (int state : {BST_UNCHECKED, BST_CHECKED}) {
    dialog->CheckDlgButton(IDC_COMM_STATUS_TEST_RECORDS, state);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMM_STATUS_TEST_RECORDS, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->m_hWnd));
    EXPECT_EQ(testSwitch, state == BST_CHECKED ? 1 : 0);
  }
  // Detaches the switch while the local variable still exists; the window itself lives on until
  // TearDown.
  dialog->SetTestSwitch(nullptr);
  EXPECT_FALSE(dialog->GetDlgItem(IDC_COMM_STATUS_TEST_RECORDS)->IsWindowEnabled());
}

// No start notice comes first, so the monitor has to supply the start line itself. The total of 28
// is the 20-byte record plus 8 frame bytes.
TEST_F(CommStatusTest, ASendStartedAndCompletedInOneNoticeLogsBothAndCountsOnce) {
  Send(Record(0x0301, 20), COMM_COMPLETE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC\t(0)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\"", "\xB7\xA2\xCB\xCD\xCD\xEA\xB3\xC9\t28\t28\xA1\xA3"}));  // 发送开始\t(0)(0x301) \"分时走势\" 发送完成\t28\t28。
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_RECORDS), "1");
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_BYTES), "28 B");
  EXPECT_EQ(Item(IDC_COMM_STATUS_STATE), "\xB7\xA2\xCB\xCD:28/28");  // 发送:28/28
}

// Notices report progress within one send, not increments. The start and completion both say 100,
// yet the counter shows 100, because each is added to the total from before that send.
TEST_F(CommStatusTest, ByteCountersCountEachCompletedSendOnce) {
  const Bytes r = Record(0x0301, 92);  // 100 bytes with the frame header
  Send(r, COMM_START);
  Send(r, COMM_COMPLETE);
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_BYTES), "100 B");
  Send(r, COMM_START);
  Send(r, COMM_COMPLETE);
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_BYTES), "200 B");
  Send(r, COMM_START, 0);
  // The total before this send was 200, so 50 bytes done shows 250 until a later notice replaces
  // that share.
  Send(r, 0x10, 50);
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_BYTES), "250 B");
  EXPECT_EQ(Lines().back(), "\xB7\xA2\xCB\xCD\xC8\xA1\xCF\xFB\t100\t50\xA1\xA3");  // 发送取消\t100\t50。
  // The cancelled send left the direction busy: the next notice adds to the same base.
  Send(r, COMM_COMPLETE, 0);
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_BYTES), "200 B");
  // The final completion belongs to the third send rather than opening a fourth.
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_RECORDS), "3");
}

// The limit applies to the frame, not the record. Two record bytes make 10 and keep the old line,
// giving three lines with start and completion; three make 11, so the log is cleared and only the
// two new lines remain.
TEST_F(CommStatusTest, ClearOnSendOnlyForSendsAboveTenBytes) {
  Tick(IDC_COMM_STATUS_CLEAR_ON_SEND);
  const struct {
    size_t recordSize;  // plus 8 frame bytes
    size_t linesAfter;
  } cases[] = {{2, 3}, {3, 2}};
  for (const auto& c : cases) {
    dialog->m_log.Clear();
    dialog->m_log.AddLine("old\r\n", 0);
    Send(Record(0x0301, c.recordSize), COMM_COMPLETE);
    EXPECT_EQ(Lines().size(), c.linesAfter) << c.recordSize;
  }
}

// While stopped, the monitor ignores traffic and disconnects alike, and the counter fields stay
// empty instead of showing 0. What arrived in that time isn't made up for later: the byte count
// ends at 20, not 40.
TEST_F(CommStatusTest, StopMonitoringFreezesEverything) {
  Tick(IDC_COMM_STATUS_STOP);
  Bytes r = Record(0x0301, 20);
  Send(r, COMM_COMPLETE);
  Receive(r);
  Notify(COMM_DISCONNECTED, 1, 0, 0, nullptr);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Item(IDC_COMM_STATUS_SENT_RECORDS), "");
  dialog->CheckDlgButton(IDC_COMM_STATUS_STOP, BST_UNCHECKED);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMM_STATUS_STOP, BN_CLICKED));
  Receive(r);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\xBD\xD3\xCA\xD5\xBF\xAA\xCA\xBC\t20\t20", "\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9\t(0)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\""}));  // 接收开始\t20\t20 接收完成\t(0)(0x301) \"分时走势\"
  EXPECT_EQ(Item(IDC_COMM_STATUS_RECEIVED_BYTES), "20 B");
}

// Ticks are sent by hand, so ages follow the number of messages, not the clock. The first tick
// shows 0 and each later one adds a second, hence "1 s" after two. A push restarts only its own
// age: after the third tick the index bar reads 0 while realtime goes on to 2.
TEST_F(CommStatusTest, PushesResetTheirAgeAndAreNotLogged) {
  dialog->SendMessage(WM_TIMER, 1);
  dialog->SendMessage(WM_TIMER, 1);
  EXPECT_EQ(Item(IDC_COMM_STATUS_PUSH_INDEX_BAR), "1 s");
  Bytes push = Record(0x0A02, 30), finance = Record(0x0B01, 30);
  Receive(push);
  Receive(finance);
  dialog->SendMessage(WM_TIMER, 1);
  EXPECT_EQ(Item(IDC_COMM_STATUS_PUSH_INDEX_BAR), "0 s");
  EXPECT_EQ(Item(IDC_COMM_STATUS_PUSH_REALTIME), "2 s");
  dialog->SendMessage(WM_TIMER, 1);
  EXPECT_EQ(Item(IDC_COMM_STATUS_PUSH_INDEX_BAR), "1 s");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(dialog->m_recordsReceived, 0u);
  // One byte can't hold a type, and such a record leaves no line in the log.
  Bytes tiny = Record(0x0301, 1);
  Receive(tiny);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(CommStatusTest, ASelectedConnectionHidesOthersTrafficButNotTheirEvents) {
  // Differs from kHandle, which the notices carry, so the send is filtered out. Disconnects pass
  // the filter; code 1 is worded as closed by the server and 0 as closed by the client.
  dialog->m_selected = reinterpret_cast<QEVHANDLE>(0x9999);
  Send(Record(0x0301, 20), COMM_COMPLETE);
  Notify(COMM_DISCONNECTED, 1, 0, 0, nullptr);
  Notify(COMM_DISCONNECTED, 0, 0, 0, nullptr);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA():\xB7\xFE\xCE\xF1\xC6\xF7\xB6\xCB\xD6\xF7\xB6\xAF", "\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA():\xBF\xCD\xBB\xA7\xB6\xCB\xD6\xF7\xB6\xAF"}));  // 连接断开():服务器端主动 连接断开():客户端主动
  EXPECT_EQ(dialog->m_recordsSent, 0u);
}

TEST_F(CommStatusTest, DescribesRecordsByType) {
  Bytes config = Record(0x0505, 240, 5);
  // Six bytes include the terminator. The name field starts at offset 228, so the 100-byte variant
  // in the table has no room for it and is described without a name.
  memcpy(config.data() + 228, "a.ini", 6);
  const struct {
    Bytes record;
    const char* text;
  } cases[] = {
      {Record(0x0301, 20, -3), "(-3)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\""},  // (-3)(0x301) \"分时走势\"
      {Record(0x0104, 20), "(0)(0x104) \"\xBD\xF4\xBC\xB1\xB9\xAB\xB8\xE6(\xD6\xF7\xCD\xC6)\t\""},  // (0)(0x104) \"紧急公告(主推)\t\"
      {Record(0x7777, 20), "(0)(0x7777) \"\xCE\xB4\xD6\xAA\""},  // (0)(0x7777) \"未知\"
      {Record(0x0905, 20), "\xCD\xA8\xD1\xB6\xB2\xE2\xCA\xD4\xCA\xFD\xBE\xDD\xB0\xFC"},  // 通讯测试数据包
      {config, "(5)\"\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC7\xEB\xC7\xF3\xB0\xFC:a.ini\""},  // (5)\"配置文件请求包:a.ini\"
      {Record(0x0505, 100, 5), "(5)\"\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (5)\"配置文件请求包\"
      {Bundle({Record(0x0301, 20), Record(0x0602, 30), Record(0x0905, 4)}),
       "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\" -- \xD7\xD3\xC7\xEB\xC7\xF3\xB8\xF6\xCA\xFD:3\r\n"  // (0)\"组合请求包\" -- 子请求个数:3\r\n
       "\t\t\t01.(0)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\"\t\xB3\xA4\xB6\xC8 20\r\n"  // \t\t\t01.(0)(0x301) \"分时走势\"\t长度 20\r\n
       "\t\t\t02.(0)(0x602) \"\xB8\xF6\xB9\xC9\xC2\xF2\xC2\xF4\xC5\xCC\"\t\xB3\xA4\xB6\xC8 30\r\n"  // \t\t\t02.(0)(0x602) \"个股买卖盘\"\t长度 30\r\n
       "\t\t\t03.\xCD\xA8\xD1\xB6\xB2\xE2\xCA\xD4\xCA\xFD\xBE\xDD\xB0\xFC\t\xB3\xA4\xB6\xC8 4\r\n"},  // \t\t\t03.通讯测试数据包\t长度 4\r\n
      {Record(0x0301, 1), "\"\xCE\xB4\xD6\xAA\""},  // \"未知\"
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.record, 0), c.text);
  // Checked after the unknown type 0x7777 was looked up, so a lookup that inserts missing entries
  // would show up in the count.
  EXPECT_EQ(dialog->m_typeNames.size(), 59u);
}

// Each record announces a count or length its bytes can't back up, and the description must fall
// back to the plain type name instead of reading past the end.
TEST_F(CommStatusTest, MalformedRecordsGetTheirShortDescription) {
  Bytes negative = Bundle({Record(0x0301, 20)});
  Put16(negative, 16, -1);
  Bytes tooMany = Bundle({Record(0x0301, 20)});
  // A table of 3000 lengths would need 6000 bytes behind offset 18, far more than this record has.
  Put16(tooMany, 16, 3000);
  Bytes lying = Bundle({Record(0x0301, 20), Record(0x0301, 20)});
  // Offset 20 is the second entry of the length table. The first sub-record is still sound, yet
  // the whole list is left out.
  Put16(lying, 20, 500);
  Bytes negativeLength = Bundle({Record(0x0301, 20)});
  Put16(negativeLength, 18, -20);
  Bytes packed = Record(0x8001, 40);
  Put32(packed, 4, 1000);  // more compressed bytes than the record holds
  Put32(packed, 8, 10);
  Bytes huge = Record(0x8001, 40);
  Put32(huge, 4, 20);
  // Close to 4 GB as an unsigned size and negative as a signed one, so it must be rejected before
  // it is used to allocate memory.
  Put32(huge, 8, 0xFFFFFFF0);
  Bytes test = Record(0x0904, 40);
  Put32(test, 4, 5000);
  const struct {
    Bytes record;
    int direction;
    const char* text;
  } cases[] = {
      {negative, 0, "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (0)\"组合请求包\"
      {tooMany, 0, "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (0)\"组合请求包\"
      {lying, 0, "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (0)\"组合请求包\"
      {negativeLength, 0, "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (0)\"组合请求包\"
      {Record(0x8FFE, 10), 0, "(0)\"\xD7\xE9\xBA\xCF\xC7\xEB\xC7\xF3\xB0\xFC\""},  // (0)\"组合请求包\"
      {packed, 0, "(0)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\""},  // (0)\"压缩数据包\"
      {huge, 0, "(0)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\""},  // (0)\"压缩数据包\"
      {Record(0x8001, 6), 0, "(0)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\""},  // (0)\"压缩数据包\"
      {Record(0x0904, 10), 1, "\xB2\xE2\xCA\xD4\xB0\xFC"},  // 测试包
      {Record(0x0904, 20), 0, "\xB2\xE2\xCA\xD4\xB0\xFC"},  // 测试包
  };
  // A live owner is passed on purpose. Without one, compressed records get the same short text,
  // and the bad lengths would go untested.
  for (const auto& c : cases) EXPECT_EQ(Describe(c.record, c.direction, owner.m_hWnd), c.text);
  // A wrapped length beyond the record: the header only.
  EXPECT_EQ(Describe(test, 1).find("\xB2\xE2\xCA\xD4\xB0\xFC \xB7\xA2\xCB\xCD\xCA\xB1\xBC\xE4:0("), 0u);  // 测试包 发送时间:0(
  // The text ends in the tabs that would introduce the wrapped record, with nothing after them,
  // since 5000 bytes can't fit in a 40-byte record.
  EXPECT_EQ(Describe(test, 1).substr(Describe(test, 1).size() - 4), "\t\t\t\t");
}

TEST_F(CommStatusTest, CompressedRecordsExpandOnlyForALiveOwner) {
  const Bytes inner = Record(0x0301, 300, 2);
  // compressBound gives the worst case for sizing the buffer. compress then replaces packedLength
  // with the real length, and the resize below cuts off the unused tail.
  uLongf packedLength = compressBound(inner.size());
  Bytes record(12 + packedLength);
  compress(record.data() + 12, &packedLength, inner.data(), inner.size());
  record.resize(12 + packedLength);
  record[0] = 0x01, record[1] = 0x80, record[2] = 7;
  Put32(record, 4, static_cast<DWORD>(packedLength));
  Put32(record, 8, static_cast<DWORD>(inner.size()));
  EXPECT_EQ(Describe(record, 0, owner.m_hWnd), "(7)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\"\r\n\t\t\t(2)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\"");  // (7)\"压缩数据包\"\r\n\t\t\t(2)(0x301) \"分时走势\"
  // The same bytes without an owner window give only the outer type name, so the missing owner
  // alone prevents the expansion.
  EXPECT_EQ(Describe(record, 0, nullptr), "(7)\"\xD1\xB9\xCB\xF5\xCA\xFD\xBE\xDD\xB0\xFC\"");  // (7)\"压缩数据包\"
}

TEST_F(CommStatusTest, AReceivedTestRecordGetsItsReceiveTime) {
  // A test record has a 32-byte head before the wrapped record: wrapped length at 4, client send
  // time at 8, receive time at 12, server start and end at 20 and 24.
  Bytes record = Record(0x0904, 32 + 20);
  Put32(record, 4, 20);
  Put32(record, 8, 1000);
  Put32(record, 20, 5000);
  Put32(record, 24, 5030);
  const Bytes wrapped = Record(0x0301, 20);
  std::copy(wrapped.begin(), wrapped.end(), record.begin() + 32);
  Receive(record);
  // The monitor stamps the time into the caller's buffer, so the value is read back from there; it
  // can't be known beforehand.
  const DWORD received = Get32(record, 12);
  EXPECT_NE(received, 0u);
  char expected[256];
  snprintf(expected, sizeof expected,
           "\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9\t\xB2\xE2\xCA\xD4\xB0\xFC S\xB4\xA6\xC0\xED\xCA\xB1\xBC\xE4(30) N\xB4\xAB\xCA\xE4\xD1\xD3\xCA\xB1(%d) C\xB7\xA2\xCB\xCD\xCA\xB1\xBC\xE4(1000) C\xBD\xD3\xCA\xD5\xCA\xB1\xBC\xE4(%d) S\xBF\xAA\xCA\xBC\xB4\xA6\xC0\xED(5000) S\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9(5030)",  // 接收完成\t测试包 S处理时间(30) N传输延时(%d) C发送时间(1000) C接收时间(%d) S开始处理(5000) S处理完成(5030)
           static_cast<int>(received - 1000) - 30, static_cast<int>(received));
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], expected);
  EXPECT_EQ(lines[2], "\t\t\t\t(0)(0x301) \"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\"");  // \t\t\t\t(0)(0x301) \"分时走势\"
}


// A monitor whose handling of a notice fails, as a damaged notice might make it.
class CFailingCommStatus : public CDlgCommStatus {
 public:
  CFailingCommStatus() : CDlgCommStatus(nullptr, "", nullptr) {}
  void HandleNotice(const CommNotify&, HWND) override { throw std::runtime_error("damaged notice"); }
};

// Binary mode keeps the byte count exact, so a size taken earlier can serve as an offset into a
// later read. A file that can't be opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(QMapPath(path.c_str()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommStatusFailureTest, AFailureInsideANoticeIsWrittenToTheRunLogAndTheWindowStays) {
  auto* failing = new CFailingCommStatus;
  ASSERT_NE(failing->m_hWnd, nullptr);
  const std::string log(GetRunLogPath());
  // The run log may already hold text, so its size is noted and only what this notice adds is
  // searched.
  const size_t before = ReadAll(log).size();
  CommNotify n{36, nullptr, COMM_SENT, 0x102, COMM_COMPLETE, nullptr, 0, 0, 0, nullptr};
  EXPECT_EQ(failing->SendMessage(RegisterWindowMessage(kCommDataMessageName), 0, reinterpret_cast<LPARAM>(&n)), 0);
  const std::string added = ReadAll(log).substr(before);
  EXPECT_NE(added.find(std::string(FormatErrorLine(MODULE_COMMLIB, "DlgCommStatus", 343,
                                                   "CommStatus Wnd Comm Notify Press Error 64(40)"))),
            std::string::npos)
      << added;
  // The exception must not leave the window procedure: the message returns 0 and the window is
  // still there for later notices.
  EXPECT_TRUE(::IsWindow(failing->m_hWnd));
  failing->DestroyWindow();
}

}  // namespace
