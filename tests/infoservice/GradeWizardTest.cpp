// The grade wizard and the info-column dialog driven as a user does, with the answers of a
// fake info service; and the wizard against quelbo-sim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ModalScript.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/prompts/UserAgreement.h"
#include "chartlib/info/InfoUserRecord.h"
#include "core/connections/QevComm.h"
#include "chartlib/display/ProfileHelpers.h"
#include "commlib/wire/WireRecords.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/tables/TextTableRecords.h"
#include "frames/KPChildFrame.h"
#include "info/service/DlgWqZiXunInfo.h"
#include "info/service/InfoServiceRequests.h"
#include "info/service/InfoUserAnswer.h"
#include "views/info/ViewInfo.h"
#include "info/service/ZiXunUserGrade.h"
#include "info/service/res/InfoServiceIds.h"
#include "platform/win/Paint.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/reports_analysis/SimQuotesConnection.h"

namespace {

// Lets the canned answers below be written with commas: every comma becomes \x01, the separator
// ReadLogLine splits at. A value in such an answer therefore cannot hold a comma of its own.
std::string WizardFields(std::string s) {
  for (char& c : s)
    if (c == ',') c = '\x01';
  return s;
}

// One request that reached the simulator: its function and its text's fields (a business
// text: the text as its one field).
struct SentRequest {
  SHORT function = 0;
  std::vector<std::string> fields;
};

// A text-table line of the simulator's request log: "... fn=F text=T", T with \r, \n and a
// backslash escaped.
// escaped.
bool ReadLogLine(const std::string& line, SentRequest& request) {
  // 0C0A is the type of a text-table request; lines of other records are skipped here and so are
  // not counted by the tests.
  if (line.rfind("0C0A ", 0) != 0) return false;
  const size_t fn = line.find(" fn="), text = line.find(" text=");
  if (fn == std::string::npos || text == std::string::npos) return false;
  // The name lies between " fn=" (4 characters) and " text=". For " fn=20012 text=" the two
  // positions are 9 apart, and 9 - 4 leaves the five digits.
  const std::string function = line.substr(fn + 4, text - fn - 4);
  std::string raw;
  // Undoes the log's escaping: \r and \n become the control characters, and any other escaped
  // character stands for itself, which covers the doubled backslash. A lone backslash at the very
  // end of the line is kept as it is.
  for (size_t i = text + 6; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      raw += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    } else {
      raw += line[i];
    }
  }
  // Sent() passes the same object for line after line, so the fields of the previous request must
  // be cleared here or they would pile up.
  request = {};
  // A business text is not split, and its function stays 0, so Count and Last can never find it by
  // an info-service number.
  if (function == "business") {
    request.fields.push_back(raw);
    return true;
  }
  request.function = SHORT(std::atoi(function.c_str()));
  // A field counts once its closing \x01 is seen: "a\x01b\x01" gives two fields. Whatever follows
  // the last separator is dropped.
  size_t start = 0;
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '\x01') {
      request.fields.push_back(raw.substr(start, i - start));
      start = i + 1;
    }
  return true;
}

// The dialogs with their real peer: the program's quotes connection logged in to a simulator
// of its own and a page open, so that requests leave as they do in the program (through the
// active page frame, or straight on connection 1). What the simulator took is read from its
// request log. Its own answers are dropped unless a test follows them: the tests hand the
// dialogs answers of their choosing.
class InfoDialogTest : public HeadlessPageProgram {
 protected:
  InfoDialogTest() : HeadlessPageProgram(900, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    std::filesystem::create_directories(Installation::Path("Setting"));
    // Replaces the agreement box with a real modal dialog, so that the scripts can accept it with
    // IDOK or refuse it with IDCANCEL; its result goes back to the caller that asked.
    SetInfoAgreementBox([](CWnd* pParent, LPCSTR pszTitle, LPCSTR pszText) -> INT_PTR {
      CDlgAgreement dialog(pParent);
      return dialog.ShowModal(pszTitle, pszText);
    });
    // mkstemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. It also creates the file; the descriptor is closed at once because
    // just the name is needed.
    char path[] = "/tmp/quelbo-infoservice-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    m_log = path;
    m_connection = std::make_unique<SimQuotesConnection>(
        std::vector<std::string>{"--answer", "accept", "--request-log", m_log});
    ASSERT_TRUE(m_connection->Connect());
    // The template must be registered before a page is opened by its number. The open page gives
    // the requests an active frame to leave through.
    AddPageTemplate(kPageTemplate, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewInfo));
    ASSERT_NE(OpenPageByTemplate(kPageTemplate, TRUE), nullptr);
    PumpUntilIdle();
    // The requests and the wizard's choices are drawn from this record. The tests expect its
    // values again on the wire: u1 in the user query, 10000 in the grade query, grade 1 as the
    // current one. The first line of the grade text, C, is the grade the wizard proposes.
    InfoUserRecord& user = GetInfoUserRecord();
    user.Reset();
    user.m_strUserNo = "u1";
    user.m_strUserName = "name";
    user.m_nDepartment = 10000;
    user.m_strGradeNo = "1";
    user.m_strGradeText = "C\r\nB\r\n";
    user.m_bAssetsMethod = 1;
    user.m_bMemberMethod = 1;
  }
  void TearDown() override {
    // The handler may hold references to a test's local variables, which are gone by now, so it is
    // removed before closing the pages can let another notice through. The null check matters
    // because TearDown also runs after SetUp has stopped at a failed ASSERT.
    if (m_connection) m_connection->onNotice = nullptr;
    GetInfoUserRecord().Reset();
    CloseAllPages();
    m_connection.reset();
    if (!m_log.empty()) std::filesystem::remove(m_log);
    HeadlessPageProgram::TearDown();
  }

  // The info-service requests the simulator has taken, in order.
  std::vector<SentRequest> Sent() const {
    // Reads the whole log afresh on each call, so the result covers the test from its start and
    // counts grow from step to step.
    std::vector<SentRequest> out;
    std::ifstream log(m_log, std::ios::binary);
    SentRequest request;
    for (std::string line; std::getline(log, line);)
      if (ReadLogLine(line, request)) out.push_back(request);
    return out;
  }
  // Waits (without running the dialog's messages: a scripted step must not be entered again)
  // until the simulator has taken at least `atLeast` requests of the function, or 10 s passed.
  size_t Count(SHORT function, size_t atLeast = 0) {
    // With the default of 0 the first reading satisfies the condition and the count comes back at
    // once. After the deadline the smaller count is returned, without a failure of its own, so the
    // caller has to compare it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      size_t n = 0;
      // Each round replaces m_sent, which makes pointers handed out earlier by Last invalid.
      for (const SentRequest& s : m_sent = Sent()) n += s.function == function;
      if (n >= atLeast || std::chrono::steady_clock::now() > end) return n;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Gives the requests sent so far the time to arrive, so that none is still on its way.
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
  // For checks that nothing was sent: there is no arrival to wait for, so the pause comes first
  // and the count after it.
  size_t CountSettled(SHORT function) {
    Settle();
    return Count(function);
  }
  // The last request of the function once at least `atLeast` of them arrived; null if they
  // did not.
  const SentRequest* Last(SHORT function, size_t atLeast = 1) {
    // The pointer goes into m_sent and lasts until the next Count, CountSettled or Last. Passing
    // atLeast = 2 makes sure that a second request is examined and not the first one again.
    if (Count(function, atLeast) < atLeast) return nullptr;
    for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
      if (it->function == function) return &*it;
    return nullptr;
  }

  // Hands the dialog an answer of a function, as the page frame does.
  static void Answer(HWND dialog, INT32 key, SHORT function, const std::string& fields, INT32 returnCode = 0) {
    const std::vector<BYTE> block = MakeInfoServiceBlock(function, key, returnCode, WizardFields(fields));
    // The first two bytes are the record type 0x0C0A, low byte first. The dialog's key goes in
    // twice, at bytes 4 to 7 here and in the block itself; the other bytes stay zero.
    BYTE header[20] = {0x0A, 0x0C};
    std::memcpy(header + 4, &key, 4);
    const std::vector<BYTE> record = MakeTextTableAnswerRecord(header, MakeTextTableAnswerPayload(block, 77));
    // The notice merely points into the local record. That works because SendMessage returns after
    // the dialog has handled it; a posted message would outlive the data.
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = record.data();
    notify.total = DWORD(record.size());
    ::SendMessage(dialog, g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
  }

  // Answers the message box on top with the button, keeping its text.
  ModalScript::Step Box(int button) {
    // The text is read before the button is pressed, while the box still exists; 0xFFFF is the id
    // of a message box's text. The press is posted, so the box's own loop handles it once this
    // step has returned.
    return [this, button](HWND box) {
      prompts.push_back(ItemText(box, 0xFFFF));
      PostMessage(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    };
  }

  static constexpr int kPageTemplate = 28491;
  std::string m_log;
  std::unique_ptr<SimQuotesConnection> m_connection;
  // The last snapshot of the log, renewed by Count; Last returns pointers into it.
  std::vector<SentRequest> m_sent;
  // Texts of the boxes answered through Box, in the order they appeared. Agreement dialogs are
  // clicked directly and leave no entry, which matters when counting the indexes.
  std::vector<std::string> prompts;
};

// An answer table starts with the number of columns and of rows, then the column names, then the
// values row by row: here 15 names and 3 rows of 15. The fee 180 expected later is en_rank_fee2 of
// grade B.
const char* const kGrades =
    "15,3,l_depart_no,l_rank_no,c_index_type,l_rank_type,vc_rank_name,en_index_max,en_index_min,en_rank_fee,"
    "en_rank_fee1,en_rank_fee2,en_rank_fee3,l_rank_ts,vc_agreement,en_commision,l_level,"
    "10000,1,1,3,A,10,0,0,0,0,0,0,agree A,3,1,"
    "10000,2,1,3,B,50,10,40,100,180,300,0,agree B,2,2,"
    "10000,3,1,3,C,9999,50,120,300,500,900,0,agree C,1,3,";
// Both rows describe service 101, so the wizard's list shows one item. B has it with l_title 1, C
// with 2 and A has no row, which yields the three different marks checked below.
const char* const kGradeColumns =
    "10,2,l_depart_no,l_rank_no,vc_rank_name,l_service_no,l_title,vc_service_name,vc_kind_link,vc_service_site,"
    "vc_service_type,vc_service_content,"
    "10000,2,B,101,1,News,,A1,1,n,"
    "10000,3,C,101,2,News,,A1,1,n,";

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
// sent by hand; without it the dialog would not react to the new selection.
void Select(HWND dialog, int id, int index) {
  ::SendMessage(::GetDlgItem(dialog, id), CB_SETCURSEL, WPARAM(index), 0);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(dialog, id)));
}

// Searches from the top for the whole text. A missing entry gives CB_ERR (-1), and Select with -1
// clears the choice.
int FindText(HWND dialog, int id, const char* text) {
  return int(::SendMessage(::GetDlgItem(dialog, id), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)));
}

TEST_F(InfoDialogTest, RequestsReachTheServerThroughThePageFrame) {
  // Three calls, two log lines: the query and the business text. Last waits for the first, and
  // Settle then gives the other, or an unwanted third, time to arrive.
  SendInfoServiceText(BuildReservationQuery(0), kFnReservationQuery, 5);
  SendInfoServiceText("", kFnReservationQuery, 5);
  SendBusinessText("Action=doagreement\r\n", 5);
  ASSERT_TRUE(Last(kFnReservationQuery));
  Settle();
  const std::vector<SentRequest> sent = Sent();
  ASSERT_EQ(2u, sent.size()) << "an empty text sends nothing";
  EXPECT_EQ("l_reservation_no", sent[0].fields.at(2));
  ASSERT_EQ(1u, sent[1].fields.size());
  EXPECT_EQ("Action=doagreement\r\n", sent[1].fields[0]);
}

TEST_F(InfoDialogTest, TheWizardLoadsGradesAndSendsOnlyAcceptedApplications) {
  // Set by the first step and used by the later ones through the reference capture; it stays valid
  // while RunModal runs. The script is built before the dialog, and its steps then run in order
  // against whichever window is on top: wizard, message box or agreement.
  CZiXunUserGrade* wizard = nullptr;
  ModalScript script({
      [&](HWND top) {
        wizard = static_cast<CZiXunUserGrade*>(CWnd::FromHandle(top));
        // The start asks for the grades, the user and (notice 5) the assets without a figure.
        ASSERT_TRUE(Last(20012));
        EXPECT_EQ("10000", Last(20012)->fields[8]);
        ASSERT_TRUE(Last(20056));
        EXPECT_EQ("u1", Last(20056)->fields[3]);
        ASSERT_TRUE(Last(20111)) << "the asset query of notice 5";
        EXPECT_EQ("-1.000000", Last(20111)->fields[7]);
        // The page stays at -1 with Next disabled until both answers are in. The grades alone just
        // trigger the query for the columns; the columns answer then brings up page 0.
        EXPECT_EQ(-1, wizard->m_nPage);
        EXPECT_FALSE(Enabled(top, IDC_GRADE_NEXT)) << "loading";
        Answer(top, wizard->m_lKey, 20012, kGrades);
        ASSERT_TRUE(Last(20037)) << "the grade columns follow the grades";
        Answer(top, wizard->m_lKey, 20037, kGradeColumns);
        EXPECT_EQ(0, wizard->m_nPage);
        EXPECT_TRUE(Enabled(top, IDC_GRADE_NEXT));
        EXPECT_EQ(1, wizard->m_listColumns.GetItemCount());
        EXPECT_EQ("\xA1\xF1", std::string(wizard->m_listColumns.GetItemText(0, 3))) << "C shows the content";
        EXPECT_EQ("\xA1\xF7", std::string(wizard->m_listColumns.GetItemText(0, 2))) << "B shows titles";
        EXPECT_EQ("\xA1\xF9", std::string(wizard->m_listColumns.GetItemText(0, 1))) << "A has none";
        Click(top, IDC_GRADE_NEXT);
        EXPECT_EQ(1, wizard->m_nPage);
        Select(top, IDC_GRADE_METHOD, FindText(top, IDC_GRADE_METHOD, "\xC8\xD5\xBE\xF9\xD7\xCA\xB2\xFA\xA3\xA8\xCD\xF2\xD4\xAA\xA3\xA9"));
        EXPECT_EQ(1, wizard->m_nMethod);
        Select(top, IDC_GRADE_PERIOD, 2);  // the period is not asked for the assets method
        Click(top, IDC_GRADE_NEXT);        // page 2: the question
      },
      Box(IDYES),
      [&](HWND agreement) { Click(agreement, IDOK); },
      [&](HWND top) {
        // The grade was never picked here: C is the first line of the user's grade text, and
        // kGrades gives it rank number 3. The service type is 0 + method 1 = 1.
        const SentRequest* s = Last(20030);
        ASSERT_TRUE(s);
        EXPECT_EQ("1", s->fields[14]) << "fee type of the assets method";
        EXPECT_EQ("3", s->fields[16]) << "application type";
        EXPECT_EQ("1", s->fields[17]) << "the current grade";
        EXPECT_EQ("3", s->fields[18]) << "the chosen grade: the top one of the grade text";
        EXPECT_EQ("2", s->fields[19]);
        EXPECT_EQ("1", s->fields[20]) << "service type 0 + the method";
        // The wizard is still on page 2 after the first application, so another can be made from
        // the same page. Grade B has rank number 2, and method 2 gives service type 0 + 2 = 2.
        Select(top, IDC_GRADE_METHOD, FindText(top, IDC_GRADE_METHOD, "\xBB\xE1\xD4\xB1\xC4\xA3\xCA\xBD\xA3\xA8\xD4\xAA\xA3\xA9"));
        Select(top, IDC_GRADE_PERIOD, 1);  // half a year
        Select(top, IDC_GRADE_COMBO, FindText(top, IDC_GRADE_COMBO, "B"));
        Click(top, IDC_GRADE_NEXT);
      },
      Box(IDYES),
      [&](HWND agreement) { Click(agreement, IDOK); },
      [&](HWND top) {
        const SentRequest* s = Last(20030, 2);
        ASSERT_TRUE(s);
        EXPECT_EQ("3", s->fields[14]) << "half a year";
        EXPECT_EQ("180", s->fields[15]) << "its fee";
        EXPECT_EQ("2", s->fields[18]);
        EXPECT_EQ("2", s->fields[20]);
        Click(top, IDC_GRADE_NEXT);
      },
      Box(IDNO),
      [&](HWND top) {
        EXPECT_EQ(2u, CountSettled(20030)) << "no sends nothing";
        EXPECT_EQ(2, wizard->m_nPage);
        Click(top, IDC_GRADE_NEXT);
      },
      Box(IDYES),
      [&](HWND agreement) { Click(agreement, IDCANCEL); },
      [&](HWND top) {
        EXPECT_EQ(2u, CountSettled(20030)) << "a refused agreement sends nothing";
        EXPECT_EQ(2, wizard->m_nPage);
        // A table of two columns and one row: error_no 0 and the text, which the wizard shows in
        // the box answered next.
        Answer(top, wizard->m_lKey, 20030, "2,1,error_no,error_info,0,accepted,");
      },
      Box(IDOK),
      [&](HWND top) { Click(top, IDCANCEL); },
      Box(IDNO),
      [&](HWND top) {
        EXPECT_TRUE(::IsWindow(top)) << "no keeps the wizard";
        Click(top, IDCANCEL);
      },
      Box(IDYES),
  });
  (void)script;
  CZiXunUserGrade dialog(nullptr);
  EXPECT_EQ(IDCANCEL, dialog.RunModal());
  ASSERT_GE(prompts.size(), 4u);
  EXPECT_NE(std::string::npos, prompts[0].find("C")) << "the question names the grade";
  // Entries 0 to 3 are the questions before the four tries to apply (yes, yes, no, yes); the
  // answer's text comes next, followed by the two questions on leaving.
  EXPECT_EQ("accepted", prompts[4]) << "the application's answer is shown";
}

TEST_F(InfoDialogTest, PromptSwitchAndContainerFigure) {
  // A stored 1 turns the prompt off and leaves the check box clear; 0 turns it on. The key is
  // deleted again at the end by writing a null value.
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  ::WritePrivateProfileString("GradeYendroPrompt", "YendroPrompt", "1", profile);
  OpenInfoGradeWizard(nullptr, TRUE);
  Settle();
  EXPECT_TRUE(Sent().empty()) << "switched off: the prompt does not open the wizard";
  ModalScript script({[&](HWND top) {
    // The start already sends an asset query, so the number so far is taken as the base; the
    // figure below must add one to it.
    const size_t assetQueries = CountSettled(20111);
    EXPECT_FALSE(Checked(top, IDC_GRADE_PROMPT));
    Click(top, IDC_GRADE_PROMPT);
    // The default 9 is neither of the two values the box writes, so a missing entry cannot pass
    // for a stored one.
    EXPECT_EQ(0, ::GetPrivateProfileInt("GradeYendroPrompt", "YendroPrompt", 9, profile));
    Click(top, IDC_GRADE_PROMPT);
    EXPECT_EQ(1, ::GetPrivateProfileInt("GradeYendroPrompt", "YendroPrompt", 9, profile));
    // Twelve packed bytes: the kind in 0 to 3 and the double in 4 to 11. A struct of the two could
    // be padded to 16 bytes, hence the copying piece by piece; the size goes along as wParam.
    BYTE figure[12];
    const INT32 kind = 54;
    const double assets = 25.5;
    std::memcpy(figure, &kind, 4);
    std::memcpy(figure + 4, &assets, 8);
    ::SendMessage(top, ::RegisterWindowMessage("DRUMVEX"), 12, reinterpret_cast<LPARAM>(figure));
    const SentRequest* s = Last(20111, assetQueries + 1);
    ASSERT_TRUE(s) << "the figure asks again";
    EXPECT_EQ("25.500000", s->fields[7]);
    // Ends the dialog directly, so the question asked on cancelling does not appear and needs no
    // Box step.
    static_cast<CDialog*>(CWnd::FromHandle(top))->EndDialog(IDCANCEL);
  }});
  CZiXunUserGrade dialog(nullptr);
  dialog.RunModal();
  ::WritePrivateProfileString("GradeYendroPrompt", nullptr, nullptr, profile);
}

TEST(ContactChecks, PhonesAndMails) {
  struct Case {
    const char* text;
    // The minimum length goes with noPrefix: at 11 with FALSE, 13345678901 passes and 12345678901
    // does not, although both have 11 digits. Hyphens and spaces are accepted, a letter is not,
    // and an empty text fails even with a minimum of 0.
    int minimum;
    BOOL noPrefix;
    BOOL ok;
  } phones[] = {
      {"12345678901", 11, FALSE, FALSE}, {"13345678901", 11, FALSE, TRUE}, {"133-4567 8901", 11, FALSE, TRUE},
      {"1912345678", 11, FALSE, FALSE},  {"1234567", 7, TRUE, TRUE},       {"123456", 7, TRUE, FALSE},
      {"123a567", 7, TRUE, FALSE},       {"", 0, TRUE, FALSE},             {"010-1234567", 7, TRUE, TRUE},
  };
  for (const Case& c : phones) EXPECT_EQ(c.ok, CheckPhoneText(c.text, c.minimum, c.noPrefix)) << c.text;
  struct Mail {
    const char* text;
    BOOL ok;
  } mails[] = {
      {"a@b.cn", FALSE}, {"ab@c.de", TRUE}, {"ab@c.d@e", FALSE}, {"ab@cde", FALSE}, {"", FALSE},
  };
  for (const Mail& m : mails) EXPECT_EQ(m.ok, CheckMailText(m.text, 100)) << m.text;
  EXPECT_FALSE(CheckMailText("ab@c.de", 7)) << "as long as the maximum";
}

TEST_F(InfoDialogTest, FeedbackIsCheckedCleanedAndAnswered) {
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", "YJFK_OPEN", "0", profile);
  CDlgWqZiXunInfo* dialog = nullptr;
  ModalScript script({
      [&](HWND top) {
        dialog = static_cast<CDlgWqZiXunInfo*>(CWnd::FromHandle(top));
        EXPECT_FALSE(Visible(top, IDC_ZXINFO_HELP)) << "the help is off";
        ASSERT_TRUE(Last(20054)) << "straight to connection 1";
        // Eight columns and two rows. The sites A and A1 make News the child of Group in the tree;
        // selecting it puts its content into the text box and later sends its number 101.
        Answer(top, dialog->m_lKey, 20054,
               "8,2,l_service_no,vc_service_site,vc_service_name,vc_service_type,vc_service_content,l_color,l_crc_zx,"
               "l_title,1,A,Group,1,g,0,3,1,101,A1,News,1,about news,0,3,1,");
        HTREEITEM group = dialog->m_tree.GetRootItem();
        ASSERT_TRUE(group);
        dialog->m_tree.SelectItem(dialog->m_tree.GetChildItem(group));
        EXPECT_NE(std::string::npos, ItemText(top, IDC_ZXINFO_TEXT).find("about news"));
        SetText(top, IDC_ZXINFO_NAME, "123456");  // the fixed phone: too short
        SetText(top, IDC_ZXINFO_PHONE, "13912345678");
        SetText(top, IDC_ZXINFO_MAIL, "ab@c.de;");
        SetText(top, IDC_ZXINFO_TEXT, "good, and; better");
        Click(top, IDOK);
        EXPECT_EQ(0u, CountSettled(20098));
      },
      Box(IDOK),
      [&](HWND top) {
        // Just the rejected field is corrected; the phone, mail and text entered before are still
        // in the dialog.
        SetText(top, IDC_ZXINFO_NAME, "1234567");
        Click(top, IDOK);
        const SentRequest* s = Last(20098);
        ASSERT_TRUE(s);
        EXPECT_EQ("101", s->fields[11]);
        EXPECT_EQ("good  and  better", s->fields[12]) << "no comma or semicolon reaches the wire";
        // The literal is split because a hex escape takes in every hex digit that follows:
        // unsplit, \xAC would swallow the digits of the phone number. The two-byte separator
        // between the phones is not the plain comma that gets replaced.
        EXPECT_EQ("1234567\xA3\xAC" "13912345678", s->fields[13]);
        EXPECT_EQ("ab@c.de", s->fields[14]) << "the semicolon removed after the check";
        // Ends in two commas so that the empty error_info is still a closed field, as a field
        // counts by its separator.
        Answer(top, dialog->m_lKey, 20098, "2,1,error_no,error_info,0,,");
      },
      Box(IDOK),
      [&](HWND top) { Click(top, IDCANCEL); },
  });
  CDlgWqZiXunInfo info(nullptr);
  // The mode has to be set before DoModal, as the dialog sends its first query while starting:
  // 20054 and then 20098 in mode 3, 20105 and then 20100 in mode 2.
  info.m_nMode = 3;
  info.DoModal();
  ASSERT_EQ(2u, prompts.size());
  EXPECT_NE(std::string::npos, prompts[0].find("\xB9\xCC\xB6\xA8\xB5\xE7\xBB\xB0")) << "the fixed phone first";
  EXPECT_EQ("\xD2\xE2\xBC\xFB\xD2\xD1\xCC\xE1\xBD\xBB", prompts[1]) << "an empty error_info: the success text";
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", nullptr, nullptr, profile);
}

TEST_F(InfoDialogTest, ReservationPreselectsAndReportsTheServer) {
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", "YYKH_OPEN", "1", profile);
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", "YYKH_COLOR", "0X0000FF", profile);
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", "YYKH_INFO", "one\\r\\ntwo", profile);
  ModalScript script({
      [&](HWND top) {
        auto* dialog = static_cast<CDlgWqZiXunInfo*>(CWnd::FromHandle(top));
        // A COLORREF keeps red in its lowest byte, so the hexadecimal text 0X0000FF means red and
        // not blue.
        EXPECT_EQ(COLORREF(0x0000FF), dialog->m_crHelpText) << "red";
        // An ini value is a single line, so the break is stored as the four characters \r\n in
        // escaped form and the dialog turns them into a real one.
        EXPECT_EQ("one\r\ntwo", ItemText(top, IDC_ZXINFO_HELP));
        ASSERT_TRUE(Last(20105));
        Answer(top, dialog->m_lKey, 20105,
               "3,2,l_reservation_no,vc_reservation_name,vc_comments,301,Expert,call,302,IPO,remind,");
        HTREEITEM selected = dialog->m_tree.GetSelectedItem();
        ASSERT_TRUE(selected);
        // 302 is in the second row, so a plain choice of the first entry would fail here. The item
        // data holds the reservation number, which is sent on OK.
        EXPECT_EQ(302u, dialog->m_tree.GetItemData(selected)) << "the caller's reservation";
        SetText(top, IDC_ZXINFO_PHONE, "1234567");
        SetText(top, IDC_ZXINFO_MAIL, "ab@c.de,x");
        Click(top, IDOK);
        ASSERT_TRUE(Last(20100));
        EXPECT_EQ("302", Last(20100)->fields[11]);
        EXPECT_EQ("ab@c.de x", Last(20100)->fields[13]);
        // The return code is -1 and error_no is -2: a refusal, whose error_info must reach the
        // user unchanged.
        Answer(top, dialog->m_lKey, 20100, "2,1,error_no,error_info,-2,full,", -1);
      },
      Box(IDOK),
      [&](HWND top) { Click(top, IDCANCEL); },
  });
  CDlgWqZiXunInfo info(nullptr);
  info.m_nMode = 2;
  info.m_nReservation = 302;
  info.DoModal();
  ASSERT_EQ(1u, prompts.size());
  EXPECT_EQ("full", prompts[0]) << "the server's error text";
  ::WritePrivateProfileString("WQ_ZXINFO_HELP", nullptr, nullptr, profile);
}

}  // namespace

namespace {

// The wizard against quelbo-sim: its requests leave through the page frame and each answer of
// the simulator is handed to the wizard as the page frame would.
TEST_F(InfoDialogTest, AgainstTheSimulatorTheWizardAppliesAndTheUserAnswerFills) {
  std::vector<std::vector<BYTE>> answers;
  m_connection->onNotice = [&](const CommNotify& n) {
    // Keeps just completed received records with at least the two bytes of the type. What passes
    // is copied, since decompressing changes the record in place and the notice's data is const.
    if (n.kind != COMM_RECEIVED || n.code != COMM_COMPLETE || !n.data || n.total < 2) return;
    ByteBuffer record(n.data, n.data + n.total);
    DecompressRecord(record);
    // The size is checked again because decompressing can change it. The type is read low byte
    // first, and after decompressing.
    if (record.size() >= 2 && WORD(record[0] | record[1] << 8) == TEXT_TABLE_REQUEST_TYPE)
      answers.emplace_back(record.begin(), record.end());
  };

  // The user answer fills the process-wide record, the simulator's own columns too.
  SendInfoServiceText(BuildUserInfoQuery("simuser"), 20056, 99);
  ASSERT_TRUE(PumpUntil([&] { return !answers.empty(); }, 20000));
  ASSERT_EQ(1u, answers.size());
  const BYTE* block = nullptr;
  size_t length = 0;
  // block is a pointer and not a copy, so this buffer and answers[0] both have to stay untouched
  // until the record has been filled.
  std::vector<BYTE> storage;
  ASSERT_EQ(1, FindInfoServiceBlock(answers[0].data(), int(answers[0].size()), block, length, storage));
  // Clears the values set by SetUp, so that what is checked below can come from the answer alone.
  GetInfoUserRecord().Reset();
  ASSERT_TRUE(FillInfoUserRecordFromAnswer(block, length));
  const InfoUserRecord& user = GetInfoUserRecord();
  EXPECT_EQ("simuser", std::string(user.m_strUserNo));
  EXPECT_EQ(10000, user.m_nDepartment);
  EXPECT_TRUE(user.m_bAssetsMethod && user.m_bMemberMethod);
  EXPECT_TRUE(user.HasColumnRight(101));
  EXPECT_FALSE(user.HasColumnRight(202));
  EXPECT_EQ(0x41800000u, user.m_dwFlags);
  EXPECT_FALSE(user.m_strWebHost.IsEmpty());
  // Empties the queue, so the wizard is not handed the user answer meant for key 99.
  answers.clear();

  // Hands the wizard the answers come so far (an answer may lead to further requests, whose
  // answers come later); true once the answer of `function` was among them.
  bool answered = false;
  auto deliver = [&](HWND top, SHORT function) {
    while (!answers.empty()) {
      // Copied and taken off the queue before it is sent: handling it may open a message box,
      // whose loop can run onNotice and add to answers in the meantime.
      std::vector<BYTE> answer = answers.front();
      answers.erase(answers.begin());
      const BYTE* found = nullptr;
      size_t size = 0;
      std::vector<BYTE> copy;
      if (FindInfoServiceBlock(answer.data(), int(answer.size()), found, size, copy) == 1 &&
          InfoServiceBlockFunction(found, size) == function)
        answered = true;
      CommNotify notify{};
      notify.code = COMM_COMPLETE;
      notify.data = answer.data();
      notify.total = DWORD(answer.size());
      ::SendMessage(top, g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
    }
    // Stays true from one call to the next, so the caller must reset answered before waiting for
    // another function.
    return answered;
  };
  ModalScript script({
      [&](HWND top) {
        auto* wizard = static_cast<CZiXunUserGrade*>(CWnd::FromHandle(top));
        // Instead of blocking, the step asks to be run again, which lets the message loop bring in
        // the next answers; the columns query goes out after the grades have been delivered.
        if (!deliver(top, 20037)) return script.Again();  // the grade columns follow the grades
        answered = false;
        EXPECT_EQ(0, wizard->m_nPage) << "the simulator's grades and columns are shown";
        EXPECT_EQ(3, wizard->m_comboGrade.GetCount());
        EXPECT_EQ(3, wizard->m_listFees.GetItemCount());
        EXPECT_GT(wizard->m_listColumns.GetItemCount(), 0);
        ::RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The redraw before this paints the window and its children at once, so the saved image
        // shows the filled lists and not a pending state.
        QSaveWindowImage(top, (testing::TempDir() + "grade-wizard-columns.png").c_str());
        Click(top, IDC_GRADE_NEXT);
        Select(top, IDC_GRADE_METHOD, FindText(top, IDC_GRADE_METHOD, "\xBB\xE1\xD4\xB1\xC4\xA3\xCA\xBD\xA3\xA8\xD4\xAA\xA3\xA9"));
        Click(top, IDC_GRADE_NEXT);
      },
      Box(IDYES),
      [&](HWND agreement) { Click(agreement, IDOK); },
      [&](HWND top) {
        if (!deliver(top, 20030)) return script.Again();  // the application's answer
        QSaveWindowImage(top, (testing::TempDir() + "grade-wizard-fees.png").c_str());
      },
      Box(IDOK),
      [&](HWND top) { static_cast<CDialog*>(CWnd::FromHandle(top))->EndDialog(IDCANCEL); },
  });
  CZiXunUserGrade wizard(nullptr);
  wizard.RunModal();
  // The question and the application's answer. EndDialog in the last step avoids the question on
  // leaving, which would have been a third entry.
  ASSERT_EQ(2u, prompts.size());
  // 申请已受理，等待审核
  EXPECT_EQ("\xC9\xEA\xC7\xEB\xD2\xD1\xCA\xDC\xC0\xED\xA3\xAC\xB5\xC8\xB4\xFD\xC9\xF3\xBA\xCB", prompts[1]);
}

}  // namespace
