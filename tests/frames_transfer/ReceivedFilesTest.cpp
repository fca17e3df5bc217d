// Answers that carry files: where they land, what is refused, and what reaches the local
// data store and the notice windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/securities/DragData.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/tables/ExRightsData.h"
#include "core/info/NegativeIndexTables.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "frames/DataSide.h"
#include "chartlib/display/PublicData.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/ReceivedFiles.h"
#include "frames/comm/StartupTransfer.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "views/info/DlgPrompt.h"
#include "tests/core/Installation.h"
#include "tests/datastore_import/ZipArchive.h"

namespace {

using Bytes = std::vector<BYTE>;

void PutInt(Bytes& r, size_t offset, INT32 n) { std::memcpy(&r[offset], &n, 4); }
void PutText(Bytes& r, size_t offset, const std::string& s) { std::memcpy(&r[offset], s.data(), s.size()); }

// An answer of `type` with a file name field, a length field and the file bytes after a
// header of `dataOffset` bytes.
Bytes FileAnswer(WORD type, size_t nameOffset, const std::string& name, size_t lengthOffset, size_t dataOffset,
                 const std::string& file) {
  Bytes r(dataOffset, 0);
  std::memcpy(&r[0], &type, 2);
  PutText(r, nameOffset, name);
  PutInt(r, lengthOffset, static_cast<INT32>(file.size()));
  r.insert(r.end(), file.begin(), file.end());
  return r;
}
Bytes Transferred(const std::string& name, const std::string& file) { return FileAnswer(0x0505, 224, name, 416, 420, file); }
Bytes Plugin(const std::string& name, const std::string& file, INT32 version) {
  Bytes r = FileAnswer(0x0708, 24, name, 280, 284, file);
  PutInt(r, 20, version);
  return r;
}

// The setting "自动从本地盘读取数据" of the display options, which the user changes in the
// settings dialog; the program starts with it on.
OptionItem& LocalReadingSetting() {
  if (!GetPublicData()->FindCommandEntry(26209)) GetPublicData()->LoadOptionCatalogue();
  OptionItem* pItem = GetPublicData()->FindCommandEntry(26209);
  if (!pItem) std::abort();
  return *pItem;
}

class ReceivedFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"Setting", "ExternDll", "Block"}) std::filesystem::remove_all(Installation::Path(d));
    std::filesystem::create_directories(Installation::Path("Setting"));
    ForgetReceivedFileNotices();
    LocalReadingSetting().defaultValue = "1";
    // The program's connection to its local data store, as the first page frame opens it.
    if (!GetLocalDataHandle()) {
      QevConnectBlock block;
      BuildLocalConnectBlock(block, nullptr);
      GetLocalDataInterface()->Connect(&block);
    }
    ASSERT_NE(nullptr, GetLocalDataHandle());
  }
  // An answer offered to the local store as the page frames offer it (its length as the
  // store's check value).
  static int Store(const Bytes& answer) {
    return StoreAnswerLocally(answer.data(), static_cast<int>(answer.size()), static_cast<int>(answer.size()));
  }
  void TearDown() override {
    CloseNoticeWindows();
    if (CDlgAutoInfoPrompt* prompt = ShowAutoInfoPrompt(nullptr, FALSE)) prompt->DestroyWindow();
    LocalReadingSetting().defaultValue = "1";
  }
};

TEST_F(ReceivedFilesTest, PluginsAreSavedInTheSplitLayout) {
  // 10 bytes: 4 + 5 + 285 + 4 + 5 + 285, both parts the answer's first 285 bytes.
  const Bytes small = Plugin("p.dll", "0123456789", 0x55);
  ASSERT_TRUE(SaveFormulaFileAnswer(small.data(), static_cast<int>(small.size())));
  const std::string saved = Installation::Read("ExternDll/p.dll");
  const std::string head(reinterpret_cast<const char*>(small.data()), 285);
  EXPECT_EQ(std::string("\x05\0\0\0", 4) + "01234" + head + std::string("\x05\0\0\0", 4) + "56789" + head, saved);
  EXPECT_EQ(0x55u, ReadPluginFileHeader("p.dll")) << "the version goes back in the next request";

  // 1,000 bytes: the first part's name field holds the file's text up to its first zero.
  std::string big(1000, 'b');
  big.replace(0, 6, std::string("MZhd\0x", 6));
  const Bytes large = Plugin("q.dll", big, 0x66);
  ASSERT_TRUE(SaveFormulaFileAnswer(large.data(), static_cast<int>(large.size())));
  const std::string q = Installation::Read("ExternDll/q.dll");
  ASSERT_EQ(size_t(4 + 500 + 285 + 4 + 500 + 285), q.size());
  const std::string first = q.substr(504, 285);
  EXPECT_EQ(head.substr(0, 2), first.substr(0, 2));
  EXPECT_EQ(0x66u, ReadPluginFileHeader("q.dll"));
  EXPECT_EQ(std::string("MZhd") + std::string(252, '\0'), first.substr(24, 256));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(large.data()), 285), q.substr(q.size() - 285));
}

// A formula file that is not imported (here no formula file at all) holds the user's
// formulas still: it stays as received, and the run log says so.
TEST_F(ReceivedFilesTest, AFormulaFileThatIsNotImportedIsKept) {
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  const Bytes fun = Plugin("k.fun", "FORMULA", 1);
  EXPECT_FALSE(SaveFormulaFileAnswer(fun.data(), static_cast<int>(fun.size())));
  EXPECT_EQ("FORMULA", Installation::Read("ExternDll/k.fun"));
  const std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, log.find("\xB5\xBC\xC8\xEB\xCA\xA7\xB0\xDC")) << log;  // 导入失败
  EXPECT_NE(std::string::npos, log.find("k.fun")) << log;
}

TEST_F(ReceivedFilesTest, ServerNamesStayInsideTheirFolders) {
  const Bytes answers[] = {
      Plugin("..\\x", "abc", 1),
      Plugin("a/b.dll", "abc", 1),
      FileAnswer(0x0808, 224, "..\\evil.zip", 416, 420, "zip"),
  };
  for (const Bytes& a : answers) {
    SaveFormulaFileAnswer(a.data(), static_cast<int>(a.size()));
    HandleTransferredFileAnswer(a.data(), static_cast<int>(a.size()));
  }
  Bytes unknownType = FileAnswer(0x0808, 224, "x.zip", 416, 420, "zip");
  PutInt(unknownType, 28, 3);
  EXPECT_FALSE(HandleTransferredFileAnswer(unknownType.data(), static_cast<int>(unknownType.size())));
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("x")));
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("evil.zip")));
  EXPECT_TRUE(IsInstallationRelativePath("Setting\\Communication.ini"));
  for (const char* bad : {"..\\x", "Setting\\..\\..\\x", "\\etc\\x", "C:\\x", ""}) EXPECT_FALSE(IsInstallationRelativePath(bad)) << bad;
}

TEST_F(ReceivedFilesTest, ShortAnswersAreRefused) {
  // Each claims more file bytes than arrived, or stops inside its header.
  Bytes plugin = Plugin("p.dll", "0123456789", 1);
  plugin.resize(plugin.size() - 1);
  Bytes finance(20 + 168, 0);
  finance[0] = 0x01, finance[1] = 0x08;
  finance[16] = 2;  // two records, one arrived
  Bytes exright(40, 0);
  exright[0] = 0x03, exright[1] = 0x08;
  PutInt(exright, 16, 500);
  Bytes file = Transferred("a.ini", "abc");
  file.pop_back();
  Bytes blocks(300, 0);  // stops inside its header
  blocks[0] = 0x06, blocks[1] = 0x08;
  const Bytes cases[] = {plugin, Bytes(plugin.begin(), plugin.begin() + 100), finance, exright, file, blocks};
  for (const Bytes& a : cases) {
    SaveFormulaFileAnswer(a.data(), static_cast<int>(a.size()));
    HandleTransferredFileAnswer(a.data(), static_cast<int>(a.size()));
    HandleServerConfigAnswer(a.data(), static_cast<int>(a.size()));
    Store(a);
  }
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("ExternDll/p.dll")));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("ReceivedFiles"));
}

TEST_F(ReceivedFilesTest, BlockFilesAreSavedAndReloaded) {
  struct Frame : CWnd {
    std::vector<std::string> drags;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == g_nMsgCompileDragData)
        drags.push_back(std::to_string(wParam) + ":" + reinterpret_cast<const DragData*>(lParam)->text);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "F", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  Bytes block = FileAnswer(0x0408, 16, "MINE", 48, 52, "600000\r\n");
  PutInt(block, 4, 27190);
  EXPECT_TRUE(SaveBlockFileAnswer(block.data(), static_cast<int>(block.size()), &frame));
  EXPECT_EQ(std::vector<std::string>{"4101:MINE"}, frame.drags);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(GetPathOfType(PATH_BLOCK) + "MINE.BLK"));

  PutInt(block, 4, 1);  // another requester's answer
  PutText(block, 16, "OTHER");
  EXPECT_FALSE(SaveBlockFileAnswer(block.data(), static_cast<int>(block.size()), &frame));
  EXPECT_EQ(1u, frame.drags.size());
  frame.DestroyWindow();
}

TEST_F(ReceivedFilesTest, ArchivesAndBlocksDateOnlyAfterTheirInstall) {
  // An archive that does not unpack, then one that does: its files go to the folder of the
  // answer's path type.
  const CString folder = GetPathOfType(28);
  ::DeleteFile(folder + "face.ini");
  for (const std::string& zip : {std::string("PK"), MakeStoredZip({{"face.ini", "[Face]\r\n"}})}) {
    const bool unpacks = zip.size() > 2;
    SCOPED_TRACE(unpacks ? "an archive" : "not an archive");
    Bytes archive = FileAnswer(0x0808, 224, "_selfFace.zip  ", 416, 420, zip);
    PutInt(archive, 16, 20240301);
    PutInt(archive, 28, 28);
    HandleTransferredFileAnswer(archive.data(), static_cast<int>(archive.size()));
    EXPECT_EQ(zip, Installation::Read("Setting/_selfFace.zip"));
    EXPECT_EQ(unpacks ? 20240301 : 0, ReadLastUpdated("_selfFace.zip"));
    EXPECT_EQ(unpacks, GetFileAttributes(folder + "face.ini") != INVALID_FILE_ATTRIBUTES);
  }
}

// The finance and ex-rights transfers can arrive before the market record: their dates wait
// for it instead of being stored as 0 (which would ask for the files again at every start).
TEST_F(ReceivedFilesTest, DataFilesAreDatedOnceTheMarketRecordIsKnown) {
  FreeAllMarketInfos();
  WriteLastUpdated("curfinance.fin", 20200101);
  Bytes finance(20 + 168, 0);
  finance[0] = 0x01, finance[1] = 0x08;
  finance[16] = 1;
  finance[20] = 0x01, finance[21] = 0x11;
  std::memcpy(&finance[22], "600000", 6);
  Bytes exRights(20 + 4, 0);
  exRights[0] = 0x03, exRights[1] = 0x08;
  PutInt(exRights, 16, 4);
  PutInt(exRights, 20, -1);
  EXPECT_TRUE(HandleTransferredFileAnswer(finance.data(), static_cast<int>(finance.size())));
  EXPECT_TRUE(HandleTransferredFileAnswer(exRights.data(), static_cast<int>(exRights.size())));
  WritePendingMarketDates();
  EXPECT_EQ(20200101, ReadLastUpdated("curfinance.fin")) << "not overwritten with 0";
  EXPECT_EQ(0, ReadLastUpdated("exright.dat"));

  auto* shanghai = new MarketInfo(0x1100);
  shanghai->m_wType = 0x1100;
  shanghai->m_dwDate = 20261211;
  ASSERT_TRUE(AddMarketInfo(shanghai));
  WritePendingMarketDates();
  EXPECT_EQ(20261211, ReadLastUpdated("curfinance.fin"));
  EXPECT_EQ(20261211, ReadLastUpdated("exright.dat"));
  // Later files take the known date at once.
  WriteLastUpdated("exright.dat", 0);
  EXPECT_TRUE(HandleTransferredFileAnswer(exRights.data(), static_cast<int>(exRights.size())));
  EXPECT_EQ(20261211, ReadLastUpdated("exright.dat"));
  FreeAllMarketInfos();
}

// The ex-rights records of a server answer keep their days, whether the server writes a
// day as YYYYMMDD or as the time value of its local midnight, in memory and in default.PWR.
TEST_F(ReceivedFilesTest, ExRightRecordsKeepTheirDays) {
  FreeAllMarketInfos();
  FreeExRightData(TRUE);
  LoadExRightData(nullptr);
  const StockKey key{0x1101, {'6', '0', '0', '0', '0', '3'}};
  const INT32 days[] = {static_cast<INT32>(DateNumberToTime(20240618)), 20090105, 20270105};
  Bytes answer(20, 0);
  answer[0] = 0x03, answer[1] = 0x08;
  Bytes group(16, 0);
  std::memcpy(group.data(), &key, sizeof key);
  for (INT32 day : days) {
    Bytes record(20, 0);
    PutInt(record, 0, day);
    const float bonus = 0.3f;
    std::memcpy(&record[4], &bonus, 4);
    group.insert(group.end(), record.begin(), record.end());
  }
  answer.insert(answer.end(), group.begin(), group.end());
  for (int i = 0; i < 2; ++i) answer.insert(answer.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  PutInt(answer, 16, static_cast<INT32>(answer.size() - 20));
  ASSERT_TRUE(HandleTransferredFileAnswer(answer.data(), static_cast<int>(answer.size())));

  auto dates = [&key] {
    ExRightList entries;
    CopyExRightData(&key, entries);
    std::vector<INT32> out;
    for (const ExRightEntry* e : entries) out.push_back(e->m_nDate);
    return out;
  };
  const std::vector<INT32> expected = {20240618, 20090105, 20270105};
  EXPECT_EQ(expected, dates());
  // default.PWR was written from the table: the next start reads the same days from it.
  FreeExRightData(FALSE);
  ASSERT_EQ(1, LoadExRightData(""));
  EXPECT_EQ(expected, dates());
  FreeExRightData(TRUE);
}

// A transferred value file is read again by the next load of the markets that use it.
TEST_F(ReceivedFilesTest, TransferredFilesMarkTheirValueTables) {
  Installation::Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\n1100=\r\n1200=Shen.ini\r\n2000=hk.ini\r\n");
  LoadNegativeIndexSettings();
  struct Case {
    WORD market;
    const char* file;
    const char* transferred;  // the answer's path; null: none arrives
  } cases[] = {
      {0x1100, "Setting/1100.ini", "Setting\\1100.ini"},
      {0x1200, "Setting/Shen.ini", "Setting\\SHEN.INI"},
      {0x2000, "Setting/hk.ini", nullptr},
  };
  for (const Case& c : cases) {
    Installation::Write(c.file, "[INFO]\r\n1=a=old\r\n");
    LoadNegativeIndexInfo(c.market, TRUE);
    Installation::Write(c.file, "[INFO]\r\n1=a=new\r\n");
    if (c.transferred) {
      const Bytes answer = Transferred(c.transferred, "[INFO]\r\n1=a=new\r\n");
      HandleTransferredFileAnswer(answer.data(), static_cast<int>(answer.size()));
    }
    LoadNegativeIndexInfo(c.market, TRUE);
    CString value;
    GetNegativeIndexValue(c.market, "1-a", value);
    EXPECT_EQ(c.transferred ? "new" : "old", std::string(value)) << c.file;
  }
  LoadNegativeIndexSettings();
}

TEST_F(ReceivedFilesTest, ServerConfigurationReplacedWhenForcedElseMerged) {
  Installation::Write("Setting/site.ini", "[A]\r\nkeep=1\r\nx=old\r\n");
  auto config = [](const std::string& text) {
    Bytes r = FileAnswer(0x0405, 20, "Setting\\site.ini", 276, 280, text);
    return r;
  };
  // 站点公共信息 / 当前版本号 / 强制使用服务器配置
  const std::string site = "[\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2]\r\n\xB5\xB1\xC7\xB0\xB0\xE6\xB1\xBE\xBA\xC5=7\r\n";
  const std::string force = "\xC7\xBF\xD6\xC6\xCA\xB9\xD3\xC3\xB7\xFE\xCE\xF1\xC6\xF7\xC5\xE4\xD6\xC3";
  const Bytes merge = config(site + force + "=0\r\n[A]\r\nx=new\r\n[B]\r\ny=2\r\n");
  EXPECT_EQ(1, HandleServerConfigAnswer(merge.data(), static_cast<int>(merge.size())));
  const CString file = GetPathOfType(PATH_SETTING) + "site.ini";
  char value[32];
  GetPrivateProfileString("A", "keep", "", value, sizeof value, file);
  EXPECT_STREQ("1", value);
  GetPrivateProfileString("A", "x", "", value, sizeof value, file);
  EXPECT_STREQ("new", value);
  GetPrivateProfileString("B", "y", "", value, sizeof value, file);
  EXPECT_STREQ("2", value);

  const std::string before = Installation::Read("Setting/site.ini");
  const std::string forcedText = site + force + "=1\r\n[C]\r\nz=3\r\n";
  const Bytes forced = config(forcedText);
  HandleServerConfigAnswer(forced.data(), static_cast<int>(forced.size()));
  EXPECT_EQ(forcedText, Installation::Read("Setting/site.ini"));
  EXPECT_EQ(before, Installation::Read("Setting/site.iniBak"));
}

TEST_F(ReceivedFilesTest, NoticeAndPromptFilesReachTheirWindowsOnce) {
  const Bytes notice = Transferred("Notice.cfg", std::string(100, 'n'));
  Store(notice);
  EXPECT_NE(nullptr, CDlgHtmlNews::s_pWindow) << "the latest notice opens";
  // The local store installs the file in the settings folder.
  EXPECT_EQ(std::string(100, 'n'), Installation::Read("Setting/Notice.cfg"));
  CloseNoticeWindows();
  std::filesystem::remove(Installation::Path("Setting/Notice.cfg"));
  Store(notice);
  EXPECT_EQ(nullptr, CDlgHtmlNews::s_pWindow) << "the second notice is only stored";
  EXPECT_EQ(std::string(100, 'n'), Installation::Read("Setting/Notice.cfg"));

  const Bytes prompt = Transferred("InfoPrompt.cfg", "k1;see www.example.cn");
  Store(prompt);
  CDlgAutoInfoPrompt* shown = ShowAutoInfoPrompt(nullptr, FALSE);
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ("see www.example.cn", std::string(static_cast<LPCSTR>(shown->GetLinkText())));
  shown->DestroyWindow();
  Store(prompt);
  EXPECT_EQ(nullptr, ShowAutoInfoPrompt(nullptr, FALSE)) << "the same prompt comes once";
  EXPECT_EQ("k1;see www.example.cn", Installation::Read("Setting/InfoPrompt.cfg"));
  const Bytes plain = Transferred("InfoPrompt.cfg", "k2;no link");
  Store(plain);
  EXPECT_EQ(nullptr, ShowAutoInfoPrompt(nullptr, FALSE)) << "a prompt without a link opens no window";
}

TEST_F(ReceivedFilesTest, LocalReadingOffKeepsOnlyTransferredFiles) {
  LocalReadingSetting().defaultValue = "0";
  Bytes quote(30, 0);
  quote[0] = 0x01, quote[1] = 0x03;
  const Bytes file = Transferred("a.ini", "abc");
  EXPECT_EQ(0, Store(quote));
  EXPECT_EQ(1, Store(file));
  EXPECT_EQ("abc", Installation::Read("Setting/a.ini")) << "installed by the local store";
  LocalReadingSetting().defaultValue = "1";
  EXPECT_EQ(1, Store(quote));
}

}  // namespace
