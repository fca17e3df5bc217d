// The info composer: its records byte for byte, the title answers it keeps, the title
// history, the attachment rules, loading an item, and a whole round against quelbo-sim. The
// records leave as the program sends them, through the active page frame on the quotes
// connection, whose stand-in library keeps their bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "controls/dialogs/MessageBoxEx.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/DataWindowRegistry.h"
#include "info/service/InfoItemContent.h"
#include "htmleditor/HtmlEditor.h"
#include "info/service/InfoSend.h"
#include "info/service/res/InfoServiceIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/win/Paint.h"
#include "frames/ChildFrame.h"
#include "frames/DataSide.h"
#include "tests/core/Installation.h"
#include "tests/frames/FrameTestUtil.h"
#include "tests/formula/Gbk.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

// Named, so that its helpers never meet those of the other tests in a unity build.
namespace info_send_test {

// 2025-12-31 23:59:58 UTC: 2026-01-01 07:59:58 in a zone eight hours ahead.
constexpr time_t kMoment = 1767225598;
// Item() uses this publisher and department by default and SetUp gives the same pair to the user
// record, so a default title record passes the dialog's filter. A test that wants a foreign record
// overrides one of them.
constexpr INT32 kPublisher = 88;
constexpr INT32 kDepartment = 10000;

// The composer with its outward calls replaced: notices are collected instead of shown, the file
// pick is a preset path and the clock stands still. A command sent with SendMessage therefore
// returns without a person at the screen, and every stamp in a record can be computed beforehand.
class TestInfoSend : public CInfoSend {
 public:
  TestInfoSend() : CInfoSend(nullptr, nullptr, FALSE) {}
  std::vector<std::string> notices;
  std::string pick;
  time_t now = kMoment;
  // Makes CreateEditor return null, which drives Open() down its failure path. It has to be set
  // before Open().
  bool failEditor = false;

 protected:
  int ShowNotice(LPCSTR pszText, UINT) override {
    notices.push_back(pszText);
    return IDOK;
  }
  CString PickAttachmentFile() override { return pick.c_str(); }
  time_t Now() override { return now; }
  // The records are checked against bodies kept as plain text; the HTML editor has its own test.
  CInfoSendEditor* CreateEditor() override { return failEditor ? nullptr : new CInfoSendTextEditor; }
};

struct SentRecord {
  std::vector<BYTE> bytes;
  // The type is little-endian: the bytes 06 0C give 0x0C06. At least two bytes must be present,
  // which Sent() checks before it asks.
  WORD Type() const { return WORD(bytes[0] | bytes[1] << 8); }
};

// The records the program sent on the stand-in library's connection, oldest first.
class SentLog {
 public:
  // GetProcAddress yields null for an export the library lacks, so IsBound() has to be checked
  // before any other method; they call through these pointers unchecked.
  void Bind(HMODULE lib) {
    m_pfnCount = reinterpret_cast<int (*)()>(GetProcAddress(lib, "FakeCommSentCount"));
    m_pfnAt = reinterpret_cast<const void* (*)(int, int*)>(GetProcAddress(lib, "FakeCommSent"));
    m_pfnClear = reinterpret_cast<void (*)()>(GetProcAddress(lib, "FakeCommClearSent"));
  }
  bool IsBound() const { return m_pfnCount && m_pfnAt && m_pfnClear; }
  size_t size() const { return size_t(m_pfnCount()); }
  bool empty() const { return size() == 0; }
  void clear() { m_pfnClear(); }
  // The bytes are copied out of the library's log, so a SentRecord stays valid after clear(). The
  // simulator test depends on this, as it clears the log before it forwards the records.
  SentRecord operator[](size_t i) const {
    int n = 0;
    const BYTE* p = static_cast<const BYTE*>(m_pfnAt(int(i), &n));
    return {std::vector<BYTE>(p, p + n)};
  }
  std::vector<SentRecord> All() const {
    std::vector<SentRecord> out;
    for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
  }

 private:
  int (*m_pfnCount)() = nullptr;
  const void* (*m_pfnAt)(int, int*) = nullptr;
  void (*m_pfnClear)() = nullptr;
};

// Fields in these records sit at odd offsets, such as 3 and 203, so the value is copied out rather
// than read through an INT32 pointer, which would need alignment.
INT32 Int(const BYTE* p) {
  INT32 v;
  std::memcpy(&v, p, 4);
  return v;
}
WORD Word(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// A title record as the server lists it.
std::vector<BYTE> Item(const std::string& title, INT32 date, INT32 time, INT32 status, INT32 publisher = kPublisher,
                       INT32 department = kDepartment, BYTE kind = 127, BYTE subKind = 0, INT32 attachment = 0) {
  // A title record has a fixed 256 bytes, kind first and sub-kind last. What is not written below
  // stays zero, and those zeros also terminate the shorter texts.
  std::vector<BYTE> r(256, 0);
  r[0] = kind;
  r[255] = subKind;
  std::memcpy(r.data() + 3, &date, 4);
  std::memcpy(r.data() + 7, &time, 4);
  // The title field spans bytes 11 to 74 and a longer title is cut there. One of exactly 64 bytes
  // has no terminating zero and runs straight into the path at 75.
  std::memcpy(r.data() + 11, title.data(), std::min<size_t>(title.size(), 64));
  const char path[] = "sub-1.txt";
  std::memcpy(r.data() + 75, path, sizeof path - 1);
  // The id equals the first column key in kColumnsText, so a listed item belongs to a column the
  // dialog knows. The loading test finds it again as ";101;" in the text request.
  const INT32 id = 101;
  std::memcpy(r.data() + 199, &id, 4);
  std::memcpy(r.data() + 203, &status, 4);
  // First of the attachment ids. The loading test writes a second one itself, four bytes further
  // on at 215.
  std::memcpy(r.data() + 211, &attachment, 4);
  std::memcpy(r.data() + 231, &department, 4);
  std::memcpy(r.data() + 235, &publisher, 4);
  return r;
}

// A title answer of the records, its stated data length given or right.
std::vector<BYTE> TitleAnswer(INT32 key, const std::vector<std::vector<BYTE>>& records, INT32 statedLength = -1) {
  // The records start at 436: a 420-byte header whose last four bytes state the data length, then
  // 16 bytes that count as data. Two records make 948 bytes with a stated length of 16 + 512 =
  // 528.
  std::vector<BYTE> a(436, 0);
  a[0] = 0x02;
  a[1] = 0x05;
  // Stamped with the sequence current at this moment, because the dialog drops answers to an
  // earlier one. Build the answer after any refresh it is meant to answer.
  a[2] = GetPacketSequence();
  std::memcpy(a.data() + 4, &key, 4);
  for (const auto& r : records) a.insert(a.end(), r.begin(), r.end());
  // A negative argument asks for the true length. Zero or more is written as given, which lets a
  // test state a length that does not fit the bytes.
  const INT32 length = statedLength >= 0 ? statedLength : INT32(a.size() - 420);
  std::memcpy(a.data() + 416, &length, 4);
  return a;
}

// An info answer of type 0x0503 or 0x0507 carrying the data.
std::vector<BYTE> DataAnswer(WORD type, INT32 key, const std::string& data) {
  // Same 420-byte header as a title answer, but the data follows at once, without the 16 bytes
  // between, so the stated length is just the size of the data.
  std::vector<BYTE> a(420, 0);
  std::memcpy(a.data(), &type, 2);
  a[2] = GetPacketSequence();
  std::memcpy(a.data() + 4, &key, 4);
  const INT32 length = INT32(data.size());
  std::memcpy(a.data() + 416, &length, 4);
  a.insert(a.end(), data.begin(), data.end());
  return a;
}

// Text answers have a shorter header of 20 bytes, with the length at 16 and the text from 20. The
// sequence byte stays zero here; the requester key alone decides whose answer it is.
std::vector<BYTE> TextAnswer(INT32 key, const std::string& text) {
  std::vector<BYTE> a(20, 0);
  a[0] = 0x0A;
  a[1] = 0x0C;
  std::memcpy(a.data() + 4, &key, 4);
  const INT32 length = INT32(text.size());
  std::memcpy(a.data() + 16, &length, 4);
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

// SendMessage returns after the window has handled the message, so the notification may point into
// the caller's record and a temporary vector will do. Posting the message instead would leave both
// pointers dangling.
void Deliver(CWnd* pWnd, const std::vector<BYTE>& record) {
  CommNotify notify{};
  notify.code = COMM_COMPLETE;
  notify.data = record.data();
  notify.total = DWORD(record.size());
  ::SendMessage(pWnd->GetSafeHwnd(), g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
}

// Rows end with byte 2 and fields with a bar. The literal is broken after each \x02 because a hex
// escape takes in every hex digit that follows, so "\x02102" would be read as one character.
const std::string kColumnsText =
    "Action=getservicedetail\r\nerrorno=1\r\nerrorinfo=\r\ngetservicedetail=" +
    Gbk("101|盘中提示|101|盘中提示|a\x02" "102|个股快讯|102|个股快讯|b\x02" "201|行业研究|201|行业研究|c\x02") + "\r\n";

// The tag goes into the body as the raw bytes of the struct, so the expected records follow any
// change of its layout.
std::string TagBytes(BYTE kind, const std::string& role, const std::string& name) {
  InfoTagRecord tag;
  tag.Fill(kind, role.c_str(), name.c_str());
  return std::string(reinterpret_cast<const char*>(&tag), sizeof tag);
}

// Puts a page frame in place for the records to leave through, binds the log of sent records and
// gives the user the rights to publish. Tests reach the composer through Open() and look at the
// result through Sent().
class InfoSendTest : public frametest::ConnectedProgram {
 protected:
  void SetUp() override {
    frametest::ConnectedProgram::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // code below would run on with no main window or library.
    if (HasFatalFailure()) return;
    // The page frame the composer's records leave through: a page is open.
    auto* page = new CChildFrame;
    ASSERT_TRUE(page->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
    frames.push_back(page);
    ASSERT_EQ(page, GetActiveChildFrame());
    SetPageReadyFlag(1);
    sent.Bind(lib_);
    ASSERT_TRUE(sent.IsBound());
    // Drops whatever was sent while the connection and the page were set up, so the counts in the
    // tests start at zero.
    sent.clear();
    std::filesystem::create_directories(Installation::Path("Setting"));
    // POSIX reverses the sign: "CST-8" is eight hours ahead of UTC. tzset() makes the C library
    // take up the change, and the expected local dates depend on it.
    setenv("TZ", "CST-8", 1);
    tzset();
    InfoUserRecord& user = GetInfoUserRecord();
    user.Reset();
    // The rights differ by bit: with these two the dialog opens and submits, with 0x20000000 alone
    // it opens but refuses to submit, and with no flags it does not open.
    user.m_dwFlags = 0x40000000 | 0x02000000;
    user.m_nPublisherKey = kPublisher;
    user.m_nDepartment = kDepartment;
    user.m_nGradeSwitch = 1;
    user.m_strDisplayName = "pub";
    folder = testing::TempDir() + "info-send/";
    // Files left by an earlier test or run are removed, so each attachment has just the size and
    // content the test gives it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The composer goes while its program still runs, before the base class takes that down. The
    // handle is read through the pointer, so a test that destroys the dialog itself must assign a
    // new one, as the title history test does.
    if (dialog && ::IsWindow(dialog->GetSafeHwnd())) dialog->DestroyWindow();
    // The user record and the page flag are global to the program, so they are put back for the
    // tests that follow.
    GetInfoUserRecord().Reset();
    SetPageReadyFlag(0);
    frametest::ConnectedProgram::TearDown();
  }

  // Opens the composer and hands it the column list, leaving three columns for SelectColumn. The
  // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  TestInfoSend* Open() {
    dialog = new TestInfoSend;
    EXPECT_TRUE(dialog->Open());
    Deliver(dialog, TextAnswer(dialog->GetRequesterKey(), kColumnsText));
    return dialog;
  }
  std::string File(const std::string& name, size_t size, char fill = 'x') {
    const std::string path = folder + name;
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before its path is handed out. Size 0 gives an empty file.
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
    return path;
  }
  std::vector<SentRecord> Sent(WORD type) const {
    std::vector<SentRecord> out;
    for (const auto& s : sent.All())
      if (s.bytes.size() >= 2 && s.Type() == type) out.push_back(s);
    return out;
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this sets the choice without running the handler a
  // user's click would reach.
  void SelectColumn(int index) { dialog->m_comboColumn.SetCurSel(index); }

  TestInfoSend* dialog = nullptr;
  SentLog sent;
  std::string folder;
};

TEST_F(InfoSendTest, StartUpAsksForTheListTextsAndWritesTheColumnSettings) {
  Open();
  std::vector<std::string> actions;
  // The request text starts at byte 30 of these records. The comparison below fixes the order of
  // the three requests as well as their wording.
  for (const auto& s : Sent(0x0C0A)) actions.push_back(std::string(s.bytes.begin() + 30, s.bytes.end()));
  EXPECT_EQ((std::vector<std::string>{"Action=getservicedetail\r\n", "Action=getdepartment\r\n", "Action=getrankinfo\r\n"}),
            actions);
  ASSERT_EQ(3, dialog->m_comboColumn.GetCount());
  // The item data is the number at the front of the row, not the position: row 1 carries 102.
  EXPECT_EQ(102u, dialog->m_comboColumn.GetItemData(1));
  const std::string ini = Installation::Read("Setting/ServiceTree.ini");
  EXPECT_NE(std::string::npos, ini.find("102=102\\102;102\\%s")) << ini;
  EXPECT_NE(UINT_PTR(-1), dialog->GetTimerId()) << "the automatic refresh runs from the start";

  // Another requester's text and one without a positive error number change nothing.
  Deliver(dialog, TextAnswer(dialog->GetRequesterKey() + 1, "Action=getdepartment\r\nerrorno=1\r\nx\r\ngetdepartment=10000|D|\r\n"));
  // The key is right this time, so it is the error number 0 that keeps the list empty.
  Deliver(dialog, TextAnswer(dialog->GetRequesterKey(), "Action=getdepartment\r\nerrorno=0\r\nx\r\ngetdepartment=10000|D|\r\n"));
  EXPECT_EQ(0, dialog->m_comboDepartment.GetCount());
  // The user's department 10000 is the second row, so index 1 shows a match by number; picking the
  // first row would give 0.
  Deliver(dialog, TextAnswer(dialog->GetRequesterKey(), "Action=getdepartment\r\nerrorno=1\r\nx\r\ngetdepartment=9|C|\x02" "10000|D|\r\n"));
  EXPECT_EQ(1, dialog->m_comboDepartment.GetCurSel()) << "the user's department is selected";
}

TEST_F(InfoSendTest, TheSubmissionRecordFromAScriptedForm) {
  Open();
  dialog->m_comboTitle.SetWindowText("Title");
  SelectColumn(0);
  dialog->m_comboGrade.SetCurSel(1);
  dialog->m_comboRole.SetCurSel(0);
  // The blanks are there to be trimmed: the tag expected further down holds "Li".
  dialog->m_editAuthor.SetWindowText(" Li ");
  dialog->GetEditor()->SetDocument("<P>body</P>");
  ASSERT_TRUE(dialog->AddAttachmentFile(File("a.txt", 3, 'a').c_str()));
  ASSERT_TRUE(dialog->AddAttachmentFile(File("b.pdf", 5, 'b').c_str()));
  ::SendMessage(dialog->GetSafeHwnd(), WM_COMMAND, IDOK, 0);

  const auto submits = Sent(0x0C06);
  ASSERT_EQ(1u, submits.size());
  const std::vector<BYTE>& r = submits[0].bytes;
  // The author travels inside the body, as a kind-1 tag right after the HTML. The role text
  // belongs to entry 0 of the role list.
  const std::string body = "<P>body</P>" + TagBytes(1, Gbk("作者"), "Li");
  // 284 fixed bytes, the body with its line end, two names of 80 bytes plus a line end each, 3 + 5
  // bytes of file content and a closing zero.
  const size_t payload = 284 + body.size() + 2 + 2 * 82 + 8 + 1;
  EXPECT_EQ(UINT32(payload), UINT32(Int(r.data() + 4)));
  EXPECT_EQ(0xFFFF, Word(r.data() + 16));
  // The payload is padded to a multiple of 8 behind a 20-byte header, while the length field at 4
  // keeps the unpadded size. A payload of 9 would give 16 + 20 = 36 bytes.
  EXPECT_EQ((payload + 7) / 8 * 8 + 20, r.size());
  const BYTE* p = r.data() + 20;
  // The payload holds four bytes, then a 256-byte title record with the same offsets as in Item(),
  // then from 260 the text length and the attachment sizes.
  const BYTE* rec = p + 4;
  EXPECT_EQ(0, Int(p));
  EXPECT_EQ(Gbk("[盘中提示] Title"), std::string(reinterpret_cast<const char*>(rec + 11)));
  EXPECT_EQ(0, rec[0]);
  EXPECT_EQ(20260101, Int(rec + 3)) << "local date";
  // 07:59:58 plus one second for each of the two attachments is 08:00:00, written as the number
  // 80000 without its leading zero.
  EXPECT_EQ(80000, Int(rec + 7)) << "local time with the two attachments' seconds added";
  EXPECT_EQ(1, Int(rec + 199));
  EXPECT_EQ(0, Int(rec + 203));
  EXPECT_EQ(INT32(dialog->m_comboGrade.GetItemData(1)), Int(rec + 207));
  // Attachment ids are the moment of sending plus the attachment's index. The unused third slot
  // stays zero.
  EXPECT_EQ(INT32(kMoment), Int(rec + 211));
  EXPECT_EQ(INT32(kMoment + 1), Int(rec + 215));
  EXPECT_EQ(0, Int(rec + 219));
  EXPECT_EQ(1, Int(rec + 231));
  EXPECT_EQ(kPublisher, Int(rec + 235));
  // Counts the body, its line end and the name blocks. The file contents and the closing zero are
  // left out; the contents have their own sizes from 264 on.
  EXPECT_EQ(INT32(body.size() + 2 + 164), Int(p + 260));
  EXPECT_EQ(3, Int(p + 264));
  EXPECT_EQ(5, Int(p + 268));
  EXPECT_EQ(0, Int(p + 272));
  const std::string text(reinterpret_cast<const char*>(p + 284), body.size() + 2 + 164 + 8 + 1);
  EXPECT_EQ(body + "\r\n", text.substr(0, body.size() + 2));
  // Names are padded with zeros to 80 bytes, here 5 + 75. The padding needs an explicit count,
  // since a literal would end at its first zero.
  std::string names = std::string("a.txt") + std::string(75, '\0') + "\r\n" + "b.pdf" + std::string(75, '\0') + "\r\n";
  EXPECT_EQ(names, text.substr(body.size() + 2, 164));
  // The contents follow each other with nothing between them, so the sizes 3 and 5 are what a
  // reader has to split them by.
  EXPECT_EQ(std::string("aaabbbbb") + '\0', text.substr(body.size() + 2 + 164));

  // The form stays until the server takes the item.
  EXPECT_EQ(2, dialog->m_listAttachments.GetItemCount());
  std::vector<BYTE> ack(20, 0);
  // The type is all this acknowledgement carries. Its requester key is zero, and the form is
  // cleared all the same.
  ack[0] = 0x06;
  ack[1] = 0x0C;
  Deliver(dialog, ack);
  EXPECT_EQ(0, dialog->m_listAttachments.GetItemCount());
  EXPECT_EQ(0, dialog->GetUsedBytes());
  EXPECT_EQ("", std::string(dialog->GetEditor()->GetDocument()));
}

TEST_F(InfoSendTest, ALoneReturnNoticeIsNotSentAndUnfetchedAttachmentsStopTheSubmission) {
  Open();
  dialog->m_comboTitle.SetWindowText("T");
  SelectColumn(1);
  dialog->GetEditor()->SetDocument("x");
  std::filesystem::path notice = folder + "资讯退回信息.TXT";
  // The file is written under its UTF-8 name and handed to the dialog under the GBK one, so adding
  // it also proves that the program's code page is mapped to the file system's.
  std::ofstream(notice, std::ios::binary) << "back";
  ASSERT_TRUE(dialog->AddAttachmentFile((folder + Gbk("资讯退回信息.TXT")).c_str()));
  dialog->SendMessage(WM_COMMAND, IDOK, 0);
  auto submits = Sent(0x0C06);
  ASSERT_EQ(1u, submits.size());
  const BYTE* p = submits[0].bytes.data() + 20;
  // The text length covers "x" and its line end, 1 + 2 = 3. The return notice adds no name block,
  // no size at 264 and no id at 211, although it is in the attachment list.
  EXPECT_EQ(1 + 2, Int(p + 260)) << "k = 0: the body and its line end";
  EXPECT_EQ(0, Int(p + 264));
  EXPECT_EQ(0, Int(p + 4 + 211));

  // Without rights to publish the item is not sent.
  sent.clear();
  // This right still lets the dialog open, so the refusal comes from the submission and not from
  // Open().
  GetInfoUserRecord().m_dwFlags = 0x20000000;
  TestInfoSend* second = new TestInfoSend;
  ASSERT_TRUE(second->Open());
  second->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(Sent(0x0C06).empty());
  ASSERT_EQ(1u, second->notices.size());
  EXPECT_EQ(Gbk("抱歉！！你没有权限发布信息！！请与管理员联系！！"), second->notices[0]);
  // TearDown looks after the fixture's dialog alone, so this second window is closed here.
  second->DestroyWindow();
}

TEST_F(InfoSendTest, TheEditorToolBarAndAnEditorThatCannotBeMade) {
  Open();
  // The count is static and outlives a dialog, and whether the command hides or shows the bar
  // depends on it. Without the reset, the result would vary with the tests that ran before.
  CInfoSend::ToolBarToggleCount() = 0;
  CWnd* pEditor = dialog->GetEditor()->GetWindow();
  CRect before;
  pEditor->GetWindowRect(&before);
  dialog->SendMessage(WM_COMMAND, 33318, 0);
  EXPECT_FALSE(dialog->GetToolBar()->GetStyle() & WS_VISIBLE) << "the first use hides the bar";
  CRect hidden;
  pEditor->GetWindowRect(&hidden);
  EXPECT_LT(hidden.top, before.top) << "the editor takes the bar's place";
  dialog->SendMessage(WM_COMMAND, 33318, 0);
  EXPECT_TRUE(dialog->GetToolBar()->GetStyle() & WS_VISIBLE);

  // When the editor cannot be made, Open() reports it, returns FALSE and leaves no window behind.
  // With no window to destroy, the test deletes the object itself.
  TestInfoSend* broken = new TestInfoSend;
  broken->failEditor = true;
  EXPECT_FALSE(broken->Open());
  EXPECT_EQ(nullptr, broken->GetSafeHwnd());
  ASSERT_EQ(1u, broken->notices.size());
  EXPECT_EQ("Error creating CHtmlEditor", broken->notices[0]);
  delete broken;
}

// The composer as the menu command opens it: the HTML editor under its bar, a typed paragraph
// made bold from the bar, a quick table, and the HTML that goes out in GBK.
TEST_F(InfoSendTest, ComposingInTheHtmlEditor) {
  // This is the real composer, not the test subclass, and it is not stored in the fixture's
  // pointer, so the test destroys it at its end.
  CInfoSend* pSend = ShowInfoSendDialog(nullptr);
  ASSERT_NE(nullptr, pSend);
  pSend->ShowWindow(SW_SHOW);
  Deliver(pSend, TextAnswer(pSend->GetRequesterKey(), kColumnsText));
  CHtmlEditor* pEditor = pSend->GetEditor()->GetHtmlEditor();
  ASSERT_NE(nullptr, pEditor);
  // The editor gets ready while messages are pumped, so the loop waits for both the ready flag and
  // the end of a pending reload. It gives up after 300 rounds, at least three seconds, and the
  // assertion below then reports it.
  for (int i = 0; i < 300 && (!pEditor->m_bReady || pEditor->m_bReloadPending); ++i) {
    PumpUntilIdle(50);
    Sleep(10);
  }
  ASSERT_TRUE(pEditor->m_bReady);
  CHyperToolBar* pBar = pSend->GetToolBar();
  EXPECT_EQ(pEditor, pBar->GetEditor());
  EXPECT_TRUE(pBar->IsWindowVisible());
  CRect rcBar, rcEditor;
  pBar->GetWindowRect(&rcBar);
  pEditor->GetWindowRect(&rcEditor);
  EXPECT_LE(rcBar.bottom, rcEditor.top) << "the bar sits above the editor";
  EXPECT_TRUE(pBar->IsButtonChecked(HYPERBAR_EDIT_MODE)) << "the editor's notices reach the bar";
  // The window objects lent for a moment go at idle time; the editor's placeholder, which the
  // bar shows the address in, is none of them.
  AfxUnlockTempMaps(TRUE);
  pBar->OnEditorNotify(HTMLEDITOR_NOTIFY_REFRESHED);

  ::SetFocus(pEditor->m_wndServer.GetSafeHwnd());
  InjectText("今日行情");
  PumpUntilIdle();
  // Bold works on the selection, so the text has to be selected before the bar's command is sent.
  pEditor->ExecCommand(IDM_SELECTALL, VARIANT{}, TRUE);
  pSend->SendMessage(WM_COMMAND, HYPERBAR_BOLD, 0);
  // Collapses the selection to the end of the line; with the text still selected, the table could
  // take its place.
  InjectKeyPress(VK_END);
  PumpUntilIdle();
  ASSERT_TRUE(pEditor->GetDocument().InsertTable(2, 2));
  PumpUntilIdle();
  QSaveWindowImage(pSend->GetSafeHwnd(), (testing::TempDir() + "info-send-editor.png").c_str());
  // The bar's glyphs are drawn: its bold button is not one flat colour.
  CRect rcBold;
  pBar->GetItemRect(5, &rcBold);
  pBar->ClientToScreen(&rcBold);
  HDC screen = ::GetDC(nullptr);
  std::set<COLORREF> colours;
  for (int x = rcBold.left; x < rcBold.right; ++x) colours.insert(::GetPixel(screen, x, rcBold.CenterPoint().y));
  ::ReleaseDC(nullptr, screen);
  EXPECT_GE(colours.size(), 2u);

  pSend->m_comboTitle.SetWindowText("Title");
  pSend->m_comboColumn.SetCurSel(0);
  pSend->SendMessage(WM_COMMAND, IDOK, 0);
  const auto submits = Sent(0x0C06);
  ASSERT_EQ(1u, submits.size());
  // The record is copied by its length, so find() searches past the zero bytes of the header. A C
  // string would stop at the first of them.
  const std::string record(submits[0].bytes.begin(), submits[0].bytes.end());
  const size_t html = record.find("<HTML>");
  ASSERT_NE(std::string::npos, html) << "the whole document goes out";
  const std::string body = record.substr(html, record.find("</HTML>") - html);
  EXPECT_NE(std::string::npos, body.find(Gbk("<B>今日行情"))) << body;
  EXPECT_NE(std::string::npos, body.find("<BODY topMargin=2 leftMargin=3>")) << "the bar's base settings";
  EXPECT_NE(std::string::npos, body.find("<TD><P>&nbsp;</P></TD>")) << body;
  // The Chinese text has to leave as GBK bytes, which the search for the bold text confirms;
  // numeric entities would mean it was escaped on the way.
  EXPECT_EQ(std::string::npos, body.find("&#x")) << "no entity text in the program's code page";
  pSend->DestroyWindow();
  PumpUntilIdle();
}

TEST_F(InfoSendTest, NoDialogForAUserWithoutRights) {
  GetInfoUserRecord().m_dwFlags = 0;
  std::vector<std::string> prompts;
  // Here the notice is a real message box that runs its own loop, so the script answers it. The
  // click is posted, letting the script return before the box closes.
  ModalScript boxes({[&](HWND box) {
    prompts.push_back(ItemText(box, MSGBOXEX_IDTEXT));
    PostMessage(box, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(nullptr, ShowInfoSendDialog(nullptr));
  ASSERT_EQ(1u, prompts.size());
  EXPECT_EQ(Gbk("抱歉！！你没有权限发布信息！！请与管理员联系！！"), prompts[0]);
  EXPECT_EQ(0u, GetInfoUserRecord().m_dwFlags) << "no right is granted on the way";
  TestInfoSend* none = new TestInfoSend;
  EXPECT_FALSE(none->Open());
  delete none;
}

TEST_F(InfoSendTest, TitleAnswersKeepOnlyTheUsersItems) {
  struct Case {
    const char* name;
    std::vector<BYTE> record;
    bool kept;
  } cases[] = {
      {"own", Item("own", 20260101, 90000, 0), true},
      {"sub-kind 2", Item("mht", 20260101, 90000, 0, kPublisher, kDepartment, 127, 2), true},
      {"other publisher", Item("p", 20260101, 90000, 0, kPublisher + 1), false},
      {"other department", Item("d", 20260101, 90000, 0, kPublisher, 7), false},
      {"other kind", Item("k", 20260101, 90000, 0, kPublisher, kDepartment, 5), false},
      {"other sub-kind", Item("s", 20260101, 90000, 0, kPublisher, kDepartment, 127, 1), false},
  };
  for (const Case& c : cases) {
    // The leading record belongs to publisher 1 and is dropped in every case. A kept record
    // therefore reports position 1: positions count all records of the answer, not just the kept
    // ones.
    const std::vector<BYTE> answer = TitleAnswer(1, {Item("first", 0, 0, 0, 1), c.record});
    std::vector<InfoTitleRecordRef> kept;
    ASSERT_TRUE(ReadInfoTitleAnswer(answer.data(), int(answer.size()), kPublisher, kDepartment, kept)) << c.name;
    ASSERT_EQ(c.kept ? 1u : 0u, kept.size()) << c.name;
    if (c.kept) {
      EXPECT_EQ(1, kept[0].lPosition) << c.name;
    }
  }
  std::vector<InfoTitleRecordRef> kept;
  // One record needs 16 + 256 = 272. The three lengths are one byte short of that, less than the
  // 16 bytes before the records, and room for a second record that the answer does not hold; each
  // makes the whole answer fail.
  for (INT32 length : {16 + 255, 15, 16 + 512}) {
    const std::vector<BYTE> answer = TitleAnswer(1, {Item("own", 1, 1, 0)}, length);
    EXPECT_FALSE(ReadInfoTitleAnswer(answer.data(), int(answer.size()), kPublisher, kDepartment, kept)) << length;
  }
}

TEST_F(InfoSendTest, TheTitleListSortsByHeaderAndColoursByStatus) {
  Open();
  const INT32 key = dialog->GetRequesterKey();
  // The arrival order differs from the date order, so the sorted lists below cannot come out right
  // by chance. The statuses 1, 8 and 4 serve the colour and return line checks.
  Deliver(dialog, TitleAnswer(key, {Item("old", 20250101, 90000, 1), Item("new", 20260101, 90000, 8),
                                    Item("mid", 20251001, 90000, 4)}));
  // Another requester or an earlier sequence is not this dialog's answer.
  std::vector<BYTE> stale = TitleAnswer(key, {Item("x", 1, 1, 0)});
  // The cast lets the sequence wrap: one before 0 is 255.
  stale[2] = BYTE(GetPacketSequence() - 1);
  Deliver(dialog, stale);
  Deliver(dialog, TitleAnswer(key + 1, {Item("y", 1, 1, 0)}));
  auto titles = [&] {
    std::string s;
    for (int i = 0; i < dialog->m_listTitles.GetItemCount(); ++i) {
      const CString t = dialog->m_listTitles.GetItemText(i, 0);
      // The cell holds more than the title, so the last three characters are compared; that is why
      // these titles have three letters each.
      s += t.Right(3).GetString();
      s += ' ';
    }
    return s;
  };
  EXPECT_EQ("new mid old ", titles()) << "the dialog's own sort puts the newest first";
  dialog->OnTitleHeaderClick(0);
  EXPECT_EQ("old mid new ", titles()) << "first click ascending";
  dialog->OnTitleHeaderClick(0);
  EXPECT_EQ("new mid old ", titles()) << "second click descending";
  // Changing the column starts again with ascending order. The item with status 4 is the one row
  // with a text here, so it comes last, in row 2.
  dialog->OnTitleHeaderClick(3);
  EXPECT_EQ(Gbk("已作废"), std::string(dialog->m_listTitles.GetItemText(2, 3)))
      << "another column starts ascending: the empty validity texts first";
  EXPECT_EQ(Gbk("存在退回资讯  [个数:1]"), std::string(dialog->GetReturnLineText()));
  // A COLORREF holds red in its lowest byte, so 0x0000FF is red, the same colour as the row with
  // status 8.
  EXPECT_EQ(COLORREF(0x0000FF), dialog->GetReturnLineColour());

  struct Colour {
    INT32 status;
    COLORREF colour;
  } colours[] = {{0, 0xFF7F3F}, {4, 0x00C8C8}, {5, 0x00C8C8}, {1, 0x64FF00}, {9, 0x64FF00}, {8, 0x0000FF}, {2, 0xFF7F00}};
  for (const Colour& c : colours) {
    const std::vector<BYTE> r = Item("c", 1, 1, c.status);
    // The entry belongs to the caller and is freed at the end of the round. The vector holds just
    // the pointer, so the return line has to be read before that.
    InfoIndexEntry* pEntry = CreateInfoIndexEntry(r.data(), 0);
    EXPECT_EQ(c.colour, InfoRowColour(pEntry)) << c.status;
    std::vector<InfoIndexEntry*> one{pEntry};
    COLORREF line = 0;
    // Status 8 alone counts as returned; the others give the text for none.
    EXPECT_EQ(c.status == 8 ? Gbk("存在退回资讯  [个数:1]") : Gbk("没有退回资讯."),
              std::string(InfoReturnLine(one, &line)));
    DeleteInfoIndexEntry(pEntry);
  }
  // Without an entry the row gets the same colour as status 2 in the table above.
  EXPECT_EQ(COLORREF(0xFF7F00), InfoRowColour(nullptr));
}

TEST_F(InfoSendTest, VoidingSendsTheRecordWithItsPositionAndRefusesSettledItems) {
  Open();
  const INT32 key = dialog->GetRequesterKey();
  // The foreign record at position 0 is dropped, so "open" is row 0 of the list but place 1 in its
  // answer. The void record has to carry the second number.
  Deliver(dialog, TitleAnswer(key, {Item("other", 20250101, 1, 0, 5), Item("open", 20260101, 1, 0),
                                    Item("approved", 20250101, 1, 1)}));
  ASSERT_EQ(2, dialog->m_listTitles.GetItemCount());
  dialog->m_listTitles.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  sent.clear();
  dialog->VoidInfo();
  auto voids = Sent(0x0C08);
  ASSERT_EQ(1u, voids.size());
  const std::vector<BYTE>& r = voids[0].bytes;
  // Eight bytes of positions and the 256-byte title record make 264. That is already a multiple of
  // 8, so the whole record is 20 + 264 = 284 bytes without padding.
  EXPECT_EQ(264, Int(r.data() + 4));
  EXPECT_EQ(284u, r.size());
  EXPECT_EQ(0, Int(r.data() + 20));
  EXPECT_EQ(1, Int(r.data() + 24)) << "the record's place in its answer";
  // The record goes back with its status changed from 0 to 4. It starts at 28, after the 20-byte
  // header and the eight bytes of positions.
  EXPECT_EQ(4, Int(r.data() + 28 + 203));
  EXPECT_EQ("open", std::string(reinterpret_cast<const char*>(r.data() + 28 + 11)));
  // The list shows the new state at once, before any answer has been delivered.
  EXPECT_EQ(Gbk("已作废"), std::string(dialog->m_listTitles.GetItemText(0, 3)));

  // The first row is deselected so that the approved one, status 1, is the only candidate for the
  // second call.
  dialog->m_listTitles.SetItemState(0, 0, LVIS_SELECTED);
  dialog->m_listTitles.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  sent.clear();
  dialog->VoidInfo();
  EXPECT_TRUE(Sent(0x0C08).empty());
  ASSERT_FALSE(dialog->notices.empty());
  EXPECT_EQ(Gbk("不能修改该资讯!!"), dialog->notices.back());
}

TEST_F(InfoSendTest, RefreshSendsOneBundleOfAllColumns) {
  Open();
  sent.clear();
  const BYTE before = GetPacketSequence();
  dialog->SendMessage(WM_COMMAND, IDC_SEND_REFRESH, 0);
  ASSERT_EQ(1u, sent.size());
  const SentRecord& b = sent[0];
  EXPECT_EQ(0x8FFE, b.Type()) << "one bundle";
  EXPECT_EQ(0, b.bytes[3]);
  ASSERT_EQ(3, Word(b.bytes.data() + 16));
  // After the count at 16 come the lengths of the inner records, two bytes each. Three of them
  // take six bytes, so the first record starts at 24 and the bundle ends at 24 + 3 * 420 = 1284.
  size_t at = 18 + 6;
  const char* const columns[] = {";101;", ";102;", ";201;"};
  for (int i = 0; i < 3; ++i) {
    const WORD length = Word(b.bytes.data() + 18 + 2 * i);
    ASSERT_EQ(420, length);
    const BYTE* q = b.bytes.data() + at;
    EXPECT_EQ(0x0502, Word(q));
    // The whole refresh takes one new sequence number, shared by its three requests. A number for
    // each would make the dialog reject the answers to the earlier ones. The cast covers the wrap
    // from 255 to 0.
    EXPECT_EQ(BYTE(before + 1), q[2]);
    EXPECT_EQ(dialog->GetRequesterKey(), Int(q + 4));
    EXPECT_NE(nullptr, std::strstr(reinterpret_cast<const char*>(q + 36), columns[i])) << i;
    at += length;
  }
  EXPECT_EQ(at, b.bytes.size());
}

TEST(InfoSendHistory, SeparatorSplitsOnlyWholeAndTheNewestTwentyStay) {
  CStringArray titles;
  ASSERT_TRUE(PushTitleHistory(titles, "A,B"));
  ASSERT_TRUE(PushTitleHistory(titles, " What? Yes. "));
  const CString stored = FormatTitleHistory(titles);
  // Each title stands in quotes behind the separator ;,?. with one more at the end, newest first.
  // The commas, question marks and full stops inside the titles do not split them, as only the
  // four characters together count.
  EXPECT_EQ(";,?.\"What? Yes.\";,?.\"A,B\";,?.", std::string(stored));
  CStringArray back;
  ParseTitleHistory(stored, back);
  ASSERT_EQ(2, back.GetSize());
  EXPECT_EQ("What? Yes.", std::string(back[0]));
  EXPECT_EQ("A,B", std::string(back[1]));

  // A title of blanks alone is empty once trimmed and is refused.
  EXPECT_FALSE(PushTitleHistory(titles, "  "));
  // With the two from above, 22 titles are pushed; the two oldest drop out and t0 is the last one
  // left.
  for (int i = 0; i < 20; ++i) PushTitleHistory(titles, CString("t") + std::to_string(i).c_str());
  ASSERT_EQ(20, titles.GetSize());
  EXPECT_EQ("t19", std::string(titles[0]));
  EXPECT_EQ("t0", std::string(titles[19])) << "the 21st title pushed the oldest out";
  PushTitleHistory(titles, "t5");
  EXPECT_EQ("t5", std::string(titles[0]));
  EXPECT_EQ(20, titles.GetSize()) << "an equal title moves to the front";
  // The text now holds 21 titles and a doubled separator at the front. Neither an empty title nor
  // the surplus "x" may raise the count above 20.
  ParseTitleHistory(CString(";,?.") + FormatTitleHistory(titles) + "\"x\";,?.", back);
  EXPECT_EQ(20, back.GetSize()) << "never more than 20 read back";
}

TEST_F(InfoSendTest, TheTitleHistoryIsStoredWhenTheTitleLosesFocus) {
  Open();
  dialog->m_comboTitle.SetWindowText(" A,B ");
  // Builds the notification the combo box would send its parent: control id in the low word, code
  // in the high word. The handler runs without any real change of focus.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_TITLE, CBN_KILLFOCUS), LPARAM(dialog->m_comboTitle.m_hWnd));
  const std::string ini = Installation::Read("Setting/ZindleStar.ini");
  EXPECT_NE(std::string::npos, ini.find("SaveTitle=;,?.\"A,B\";,?.")) << ini;
  // Destroying the window ends this dialog alone: it leaves the answer registry, the program goes on.
  const int nWindows = GetDataWindowCount();
  dialog->DestroyWindow();
  EXPECT_EQ(nWindows - 1, GetDataWindowCount());
  // A new dialog has to read the title from the settings file, as nothing else carries it over. It
  // also replaces the pointer TearDown will use.
  dialog = new TestInfoSend;
  ASSERT_TRUE(dialog->Open());
  ASSERT_EQ(1, dialog->m_comboTitle.GetCount());
  CString first;
  dialog->m_comboTitle.GetLBText(0, first);
  EXPECT_EQ("A,B", std::string(first));
}

TEST_F(InfoSendTest, AttachmentRules) {
  Open();
  // All attachments share 4194304 bytes. After these 10, 4194294 are left, the figure the refusal
  // below quotes.
  ASSERT_TRUE(dialog->AddAttachmentFile(File("one.txt", 10).c_str()));
  // One byte more than the space left is refused with the message; exactly the space is taken.
  EXPECT_FALSE(dialog->AddAttachmentFile(File("big.bin", 4194304 - 10 + 1).c_str()));
  ASSERT_EQ(1u, dialog->notices.size());
  EXPECT_EQ(Gbk("上传附件（big.bin）4194295字节大于剩余附件空间4194294字节！"), dialog->notices[0]);
  EXPECT_TRUE(dialog->AddAttachmentFile(File("big.bin", 4194304 - 10).c_str()));
  EXPECT_EQ(4194304, dialog->GetUsedBytes());
  dialog->RemoveAllAttachments();

  struct Case {
    std::string name;
    size_t size;
    bool added;
  } cases[] = {{"run.EXE", 3, false}, {"x.Bat", 3, false}, {"c.com", 3, false}, {"empty.txt", 0, false},
               {"ok.txt", 3, true},   {"OK.TXT", 3, false}};
  // The order matters: "OK.TXT" is refused because "ok.txt" was added just before, so names are
  // compared without regard to case. The barred extensions are too, and an empty file is not
  // taken.
  for (const Case& c : cases) EXPECT_EQ(c.added, bool(dialog->AddAttachmentFile(File(c.name, c.size).c_str()))) << c.name;
  EXPECT_EQ(1, dialog->m_listAttachments.GetItemCount());
  dialog->RemoveAllAttachments();

  const std::string longName = std::string(96, 'n') + ".txt";
  ASSERT_TRUE(dialog->AddAttachmentFile(File(longName, 1).c_str()));
  const auto* pLong = static_cast<const InfoAttachment*>(dialog->GetAttachments()[0]);
  // A 100-byte name is cut to the 80 bytes of the field and fills it, so it is read with an
  // explicit length and not as a terminated string.
  EXPECT_EQ(std::string(80, 'n'), std::string(pLong->m_szName, 80));
  EXPECT_EQ(std::string(80, 'n') + "    [0.001 KB]", std::string(dialog->m_listAttachments.GetItemText(0, 0)));
  dialog->RemoveAllAttachments();

  // Four attachments are the limit, so the fourth still goes in and the add command then refuses
  // the fifth. The notices are cleared before that because earlier refusals left theirs.
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) ASSERT_TRUE(dialog->AddAttachmentFile(File(name, 2).c_str()));
  dialog->notices.clear();
  ASSERT_TRUE(dialog->AddAttachmentFile(File("4.txt", 2).c_str()));
  dialog->pick = File("5.txt", 2);
  dialog->SendMessage(WM_COMMAND, IDC_SEND_ADD, 0);
  ASSERT_EQ(1u, dialog->notices.size());
  EXPECT_EQ(Gbk("不能超过4个附件！！"), dialog->notices[0]);
  // Rows 3 and 0 go in turn, which leaves "2.txt" and "3.txt" in rows 0 and 1.
  dialog->m_listAttachments.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  dialog->SendMessage(WM_COMMAND, IDC_SEND_REMOVE, 0);
  dialog->m_listAttachments.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  dialog->SendMessage(WM_COMMAND, IDC_SEND_REMOVE, 0);
  ASSERT_EQ(2, dialog->m_listAttachments.GetItemCount());
  // The item data is the index into the attachment array, so removing an element has to renumber
  // the rows after it. With the old index 1, the first row would open "3.txt".
  const INT_PTR first = INT_PTR(dialog->m_listAttachments.GetItemData(0));
  EXPECT_EQ("2.txt", std::string(static_cast<const InfoAttachment*>(dialog->GetAttachments()[first])->m_szName))
      << "the first row now opens the former second attachment";
  EXPECT_EQ(4, dialog->GetUsedBytes());
}

TEST_F(InfoSendTest, LoadingAnItemFetchesItsBodyTagsAndAttachments) {
  Open();
  const INT32 key = dialog->GetRequesterKey();
  std::vector<BYTE> record = Item(Gbk("[盘中提示] Loaded"), 20260101, 1, 8, kPublisher, kDepartment, 127, 0, 71);
  const INT32 second = 72;
  std::memcpy(record.data() + 215, &second, 4);
  const DWORD grade = 0x04000000;
  std::memcpy(record.data() + 207, &grade, 4);
  Deliver(dialog, TitleAnswer(key, {record}));
  ASSERT_EQ(1, dialog->m_listTitles.GetItemCount());
  sent.clear();
  // Selecting the row is what makes the dialog fill the form and ask for the item's text.
  dialog->m_listTitles.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  auto texts = Sent(0x0503);
  ASSERT_EQ(1u, texts.size());
  EXPECT_NE(nullptr, std::strstr(reinterpret_cast<const char*>(texts[0].bytes.data() + 36), ";101;"));
  EXPECT_STREQ("101\\sub-1.txt", reinterpret_cast<const char*>(texts[0].bytes.data() + 228));
  CString title;
  dialog->m_comboTitle.GetWindowText(title);
  EXPECT_EQ("Loaded", std::string(title));
  // The grade is matched by the item data of the combo box, not by its position.
  EXPECT_EQ(grade, DWORD(dialog->m_comboGrade.GetItemData(dialog->m_comboGrade.GetCurSel())));

  const std::string returnName = Gbk("资讯退回信息.txt");
  // Same layout as a submitted body: the HTML, the tags, a line end, then for each attachment an
  // 80-byte name with its own line end.
  std::string body = "<P>text</P>" + TagBytes(2, "keep", "this") + TagBytes(1, Gbk("编辑"), "Wang") + "\r\n";
  for (const std::string& name : {returnName, std::string("b.pdf")}) body += name + std::string(80 - name.size(), '\0') + "\r\n";
  sent.clear();
  Deliver(dialog, DataAnswer(0x0503, key, body));
  EXPECT_EQ("<P>text</P>", std::string(dialog->GetEditor()->GetDocument()));
  EXPECT_EQ(2, dialog->GetTag(2).m_cKind);
  EXPECT_EQ("keep", std::string(dialog->GetTag(2).m_szText1, 4));
  EXPECT_EQ(1, dialog->GetTag(1).m_cKind);
  CString author;
  dialog->m_editAuthor.GetWindowText(author);
  EXPECT_EQ("Wang", std::string(author));
  EXPECT_EQ(1, dialog->m_comboRole.GetCurSel());
  ASSERT_EQ(2, dialog->m_listAttachments.GetItemCount());
  // The name is known from the body, but the content has not arrived, so the size shows as zero
  // until the fetch is answered.
  EXPECT_EQ(returnName + "    [0.000 KB]", std::string(dialog->m_listAttachments.GetItemText(0, 0)));

  // The attachments are fetched one after the other, each by its place in the item.
  auto fetches = Sent(0x0507);
  ASSERT_EQ(1u, fetches.size());
  // The request names the attachment by its index in the item, "101\0" and then "101\1". The
  // second one leaves after the first has been answered.
  EXPECT_STREQ("101\\0", reinterpret_cast<const char*>(fetches[0].bytes.data() + 228));
  // The content of the return notice is also shown in the notice field. Its nine bytes count
  // towards the space used: 9 + 4 = 13 after the second file.
  Deliver(dialog, DataAnswer(0x0507, key, "sent back"));
  CString notice;
  dialog->m_editNotice.GetWindowText(notice);
  EXPECT_EQ("sent back", std::string(notice));
  fetches = Sent(0x0507);
  ASSERT_EQ(2u, fetches.size());
  EXPECT_STREQ("101\\1", reinterpret_cast<const char*>(fetches[1].bytes.data() + 228));
  Deliver(dialog, DataAnswer(0x0507, key, "%PDF"));
  EXPECT_EQ("b.pdf    [0.004 KB]", std::string(dialog->m_listAttachments.GetItemText(1, 0)));
  EXPECT_EQ(13, dialog->GetUsedBytes());
  EXPECT_EQ(2u, Sent(0x0507).size()) << "the chain ends after the item's last attachment";

  // A resubmission sends the loaded kind-2 tag back unchanged and leaves the return notice out.
  sent.clear();
  SelectColumn(0);
  dialog->SendMessage(WM_COMMAND, IDOK, 0);
  auto submits = Sent(0x0C06);
  ASSERT_EQ(1u, submits.size());
  const BYTE* p = submits[0].bytes.data() + 20;
  // The kind-2 tag goes in front of the kind-1 tag, as in the loaded body. The author tag comes
  // out identical because loading filled the role and the name of the form.
  const std::string expected = "<P>text</P>" + TagBytes(2, "keep", "this") + TagBytes(1, Gbk("编辑"), "Wang") + "\r\n";
  // One name block of 82 bytes, for "b.pdf". The return notice is in the list but adds nothing, so
  // the first size is the four bytes of the other file.
  EXPECT_EQ(INT32(expected.size() + 82), Int(p + 260));
  EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(p + 284), expected.size()));
  EXPECT_EQ(4, Int(p + 264));
}

TEST(InfoSendBodies, TagsAreReadBackToFrontAndShortBodiesAreNotScanned) {
  // The second case appends one byte to this tag, one short of the full line end. Nothing is cut
  // off then, and the tag bytes stay in the body.
  const std::string tag1 = TagBytes(1, "r", "n");
  const std::string tag2 = TagBytes(2, "a", "b");
  struct Case {
    const char* name;
    std::string data;
    int kinds;  // 1: the kind-1 tag found, 2: the kind-2 one, 3 both
    std::string body;
  } cases[] = {
      {"kind 2 then kind 1", "<P>x</P>" + tag2 + tag1 + "\r\n", 3, "<P>x</P>"},
      {"under 72 bytes", tag1 + "\r", 0, tag1 + "\r"},
      {"no tags", "plain", 0, "plain"},
  };
  for (const Case& c : cases) {
    InfoTagRecord t1, t2;
    // Parsing fills a tag record when it finds the tag, so both start from the reset state; the
    // kind then tells whether one was found.
    ResetInfoTagRecord(t1);
    ResetInfoTagRecord(t2);
    CString body;
    ASSERT_TRUE(ParseInfoContent(nullptr, reinterpret_cast<const BYTE*>(c.data.data()), int(c.data.size()), body,
                                 nullptr, &t1, &t2))
        << c.name;
    EXPECT_EQ((c.kinds & 1) != 0, t1.m_cKind == 1) << c.name;
    EXPECT_EQ((c.kinds & 2) != 0, t2.m_cKind == 2) << c.name;
    // Compared by length, because in the case without a scan the body still holds raw tag bytes,
    // zeros included.
    EXPECT_EQ(c.body, std::string(body.GetString(), size_t(body.GetLength()))) << c.name;
  }
}

TEST(InfoSendStamps, LocalTimeWithSecondsAddedToTheMoment) {
  // A plain TEST has no fixture to set the zone, so it is set here and the test does not depend on
  // another having run first.
  setenv("TZ", "CST-8", 1);
  tzset();
  struct Case {
    time_t moment;
    INT32 date, time;
  } cases[] = {{kMoment, 20260101, 75958}, {kMoment + 3, 20260101, 80001}, {kMoment - 8 * 3600 + 1, 20251231, 235959}};
  // The first time is 07:59:58, written 75958. Three seconds more carry into the next hour, 80001,
  // and the last case is the final second of the previous local day, 20251231 and 235959.
  for (const Case& c : cases) {
    INT32 date = 0, time = 0;
    InfoSendLocalStamp(c.moment, date, time);
    EXPECT_EQ(c.date, date) << c.moment;
    EXPECT_EQ(c.time, time) << c.moment;
  }
  EXPECT_EQ(INT32(kMoment + 2), InfoSendAttachmentId(kMoment, 2));
}

TEST(InfoSendRecords, TheRequestRecordRoundsUpToWholeUnits) {
  const BYTE payload[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<BYTE> r = BuildInfoSendRecord(0x0C08, payload, 9);
  // Nine bytes round up to 16 behind the 20-byte header, while the length field keeps 9. The seven
  // bytes from offset 29 on must be zero.
  ASSERT_EQ(16u + 20u, r.size());
  EXPECT_EQ(0x0C08, Word(r.data()));
  EXPECT_EQ(9, Int(r.data() + 4));
  EXPECT_EQ(0, Int(r.data() + 8));
  EXPECT_EQ(0xFFFF, Word(r.data() + 16));
  EXPECT_EQ(0, std::memcmp(r.data() + 20, payload, 9));
  EXPECT_EQ(std::vector<BYTE>(7, 0), std::vector<BYTE>(r.begin() + 29, r.end()));
  // Without data or with a length of zero there is no record at all, not a bare header.
  EXPECT_TRUE(BuildInfoSendRecord(0x0C06, payload, 0).empty());
  EXPECT_TRUE(BuildInfoSendRecord(0x0C06, nullptr, 9).empty());
}

// Compose, submit, list, void and list again against quelbo-sim: every record the composer
// sent on the connection goes on to the simulator over a client connection and each answer
// is handed to the composer as the page frame does, until neither side has more.
TEST_F(InfoSendTest, AgainstTheSimulatorAnItemIsSubmittedListedAndVoided) {
  SimProcess sim({"--answer", "accept"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("simuser", "x"));
  ByteBuffer login;
  // Takes the login's own answer off the connection, so that it is not handed to the composer as
  // the answer to its first record.
  ASSERT_TRUE(client.ReadInflated(login));
  // Carries records and answers back and forth until a round has neither. Answers can make the
  // composer send more, such as the next attachment request, which the following round picks up;
  // 20 rounds bound the exchange. A failed ASSERT in here leaves just the lambda, not the test.
  auto deliver = [&] {
    for (int round = 0; round < 20; ++round) {
      const std::vector<SentRecord> records = sent.All();
      // Cleared before the answers are delivered: clearing later would drop the records the
      // composer sends in response.
      sent.clear();
      std::vector<std::vector<BYTE>> answers;
      for (const SentRecord& r : records) {
        ASSERT_TRUE(client.Send(ByteBuffer(r.bytes.begin(), r.bytes.end())));
        ByteBuffer answer;
        while (client.ReadInflated(answer, 400)) answers.emplace_back(answer.begin(), answer.end());
      }
      for (const std::vector<BYTE>& answer : answers) Deliver(dialog, answer);
      if (records.empty() && answers.empty()) return;
    }
  };
  // Opened by hand and not through Open(), which would deliver the fixed column list; here the
  // columns have to come from the simulator.
  dialog = new TestInfoSend;
  ASSERT_TRUE(dialog->Open());
  deliver();
  ASSERT_EQ(4, dialog->m_comboColumn.GetCount()) << "the simulator's columns";
  ASSERT_EQ(1, dialog->m_comboDepartment.GetCount());
  EXPECT_EQ(3, dialog->GetRankMap().GetCount());

  dialog->now = std::time(nullptr);
  dialog->m_comboTitle.SetWindowText("Simulated");
  SelectColumn(1);
  dialog->GetEditor()->SetDocument("<P>from the test</P>");
  dialog->m_comboRole.SetCurSel(0);
  dialog->m_editAuthor.SetWindowText("Zhao");
  ASSERT_TRUE(dialog->AddAttachmentFile(File("note.txt", 6, 'n').c_str()));
  dialog->SendMessage(WM_COMMAND, IDOK, 0);
  deliver();
  EXPECT_EQ(0, dialog->m_listAttachments.GetItemCount()) << "the acknowledgement cleared the form";

  dialog->SendMessage(WM_COMMAND, IDC_SEND_REFRESH, 0);
  deliver();
  ASSERT_EQ(1, dialog->m_listTitles.GetItemCount());
  EXPECT_NE(std::string::npos, std::string(dialog->m_listTitles.GetItemText(0, 0)).find(Gbk("[个股快讯] Simulated")));
  EXPECT_EQ(Gbk("未审核"), std::string(dialog->m_listTitles.GetItemText(0, 1)));
  // An empty validity text is the starting point for the last check, where it has to have changed.
  EXPECT_EQ("", std::string(dialog->m_listTitles.GetItemText(0, 3)));

  // The item loads back with its author and its attachment.
  dialog->m_listTitles.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  deliver();
  deliver();
  EXPECT_EQ("<P>from the test</P>", std::string(dialog->GetEditor()->GetDocument()));
  CString author;
  dialog->m_editAuthor.GetWindowText(author);
  EXPECT_EQ("Zhao", std::string(author));
  ASSERT_EQ(1, dialog->m_listAttachments.GetItemCount());
  EXPECT_EQ("note.txt    [0.006 KB]", std::string(dialog->m_listAttachments.GetItemText(0, 0)));

  // The row is still selected from loading the item, and the void applies to it.
  dialog->VoidInfo();
  deliver();
  // The void alone already changes the local list, so the list is fetched again to show the state
  // the simulator kept. One row still means the same item, not a second one.
  dialog->SendMessage(WM_COMMAND, IDC_SEND_REFRESH, 0);
  deliver();
  ASSERT_EQ(1, dialog->m_listTitles.GetItemCount());
  EXPECT_EQ(Gbk("已作废"), std::string(dialog->m_listTitles.GetItemText(0, 3))) << "the server's state follows";
  dialog->ShowWindow(SW_SHOW);
  ::RedrawWindow(dialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The picture is for looking at; no check depends on it. The redraw before it paints the window
  // and its children at once, so the image does not catch them half drawn.
  QSaveWindowImage(dialog->GetSafeHwnd(), (testing::TempDir() + "info-send-voided.png").c_str());
}

}  // namespace info_send_test
