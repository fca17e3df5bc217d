// The install job: sources of every kind, archives, failures and stops.
#include <gtest/gtest.h>

#include "ImportTestUtil.h"
#include "StoreTestMarket.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"

using namespace importtest;

namespace {

std::vector<KLineRecord> Stored(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  CString path;
  const WORD period = 1;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
  std::vector<KLineRecord> out;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return out;
  out.resize(size_t(file.GetLength() / sizeof(KLineRecord)));
  file.Read(out.data(), UINT(out.size() * sizeof(KLineRecord)));
  return out;
}
void ClearStored(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  CString path;
  const WORD period = 1;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
  ::DeleteFile(path);
}
std::string Vkr(const char* code, WORD type, int records) {
  std::string bars;
  for (int i = 0; i < records; ++i) bars += VkrBar(DWORD(20060101 + i), 500 + i, 10);
  return VkrHead() + VkrBlock(type, code, bars) + VkrEnd();
}

class InstallJobTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeAllMarketInfos();
    AddTestMarket(0x1100, 2, 600000);
    AddTestMarket(0x1200, 1, 1);
    for (const char* code : {"600000", "600001"}) ClearStored(0x1101, code);
    ClearStored(0x1201, "000001");
    dir = Dir("install");
  }
  void TearDown() override { FreeAllMarketInfos(); }
  int Run(const std::string& path, WORD flags = INSTALL_JOB_FILE) {
    InstallJob job;
    job.m_wFlags = flags;
    job.m_hWnd = sink.GetSafeHwnd();
    job.m_strPath = path.c_str();
    return InstallDataJob(&job, 0);
  }
  bool Logged(const char* utf8) const { return sink.log.Find(Gbk(utf8).c_str()) >= 0; }
  std::string dir;
  ProgressSink sink;
};

}  // namespace

TEST_F(InstallJobTest, DataFolderInstallsBothExchanges) {
  Write(dir + "/DATA/shase/DAY/600000.day", Records({Bar(20060105, 700, 3), Bar(20060106, 710, 4)}));
  Write(dir + "/DATA/sznse/DAY/000001.day", Records({Bar(20060105, 900, 5)}));
  EXPECT_EQ(1, Run(dir + "/DATA"));
  EXPECT_EQ(2u, Stored(0x1101, "600000").size());
  ASSERT_EQ(1u, Stored(0x1201, "000001").size());
  EXPECT_EQ(900, Stored(0x1201, "000001")[0].m_lOpen);
  EXPECT_EQ(1, sink.done);
  EXPECT_EQ(INSTALL_PROGRESS_START, sink.codes.front());
  EXPECT_TRUE(Logged("提示信息开始")) << static_cast<LPCSTR>(sink.log);
  EXPECT_TRUE(Logged("数据成功安装"));
  EXPECT_TRUE(Logged("提示信息终止"));
  EXPECT_EQ(0, sink.flag) << "the continue flag is cleared at the end";
  EXPECT_TRUE(GetInstallSourceFolder().IsEmpty());
}

TEST_F(InstallJobTest, ArchivesByNameOrSignatureAndEscapingEntries) {
  // data.bin is an archive by its signature; the text file in it has no reader.
  Write(dir + "/data.bin", MakeZip({{"a.vkr", Vkr("600001", 0x1100, 4)}, {"readme.txt", "hello"}}));
  EXPECT_EQ(1, Run(dir + "/data.bin"));
  EXPECT_EQ(4u, Stored(0x1101, "600001").size());
  EXPECT_TRUE(Logged("打开文件 ")) << "the text file is named in the log";

  // An archive with an entry outside its folder is not unpacked at all.
  ClearStored(0x1101, "600001");
  Write(dir + "/evil.zip", MakeZip({{"a.vkr", Vkr("600001", 0x1100, 4)}, {"../quelbo_install_escape_probe", "escaped"}}));
  EXPECT_EQ(-1, Run(dir + "/evil.zip"));
  EXPECT_TRUE(Stored(0x1101, "600001").empty());
  EXPECT_TRUE(Logged("无法识别的数据格式"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "quelbo_install_escape_probe"));
}

TEST_F(InstallJobTest, DadAmountsUnreadableSourcesStopsAndNoSecurities) {
  // A .dad day record with amount 1,234,567 is stored with amount 1,234.
  std::string dad = "HEAD";
  Put(dad, INT32(-1));
  dad += std::string("SH600000", 8) + std::string(20, '\0');
  Put(dad, INT32(1136476800));  // 2006-01-06 00:00 in Shanghai
  for (float v : {10.0f, 11.0f, 9.0f, 10.5f, 300.0f, 1234567.0f}) Put(dad, v);
  Put(dad, INT32(0));
  Write(dir + "/a.dad", dad);
  EXPECT_EQ(1, Run(dir + "/a.dad"));
  const auto stored = Stored(0x1101, "600000");
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ(20060106u, stored[0].m_dwTime);
  EXPECT_EQ(1234, stored[0].m_lAmount);

  // A source that no reader opens: its line, code 8, and the job still ends done.
  sink.codes.clear();
  Write(dir + "/broken.vkr", "not a vkr file at all");
  EXPECT_EQ(1, Run(dir + "/broken.vkr"));
  EXPECT_TRUE(Logged("初始化文件 "));
  EXPECT_NE(sink.codes.end(), std::find(sink.codes.begin(), sink.codes.end(), int(INSTALL_PROGRESS_FAILED)));

  // A file of another kind is listed, but no reader takes it.
  Write(dir + "/notes.txt", "x");
  EXPECT_EQ(1, Run(dir + "/notes.txt"));
  EXPECT_TRUE(Logged("打开文件 "));

  // A stop during the securities ends with -1.
  Write(dir + "/b.vkr", Vkr("600001", 0x1100, 2));
  ProgressSink stopper(2);
  InstallJob job;
  job.m_wFlags = INSTALL_JOB_FILE;
  job.m_hWnd = stopper.GetSafeHwnd();
  job.m_strPath = (dir + "/b.vkr").c_str();
  EXPECT_EQ(-1, InstallDataJob(&job, 0));
  EXPECT_EQ(-1, stopper.done);
  EXPECT_NE(-1, stopper.log.Find(Gbk("被用户强制终止").c_str()));

  // Without securities nothing can be written: that is no success.
  FreeAllMarketInfos();
  EXPECT_EQ(-1, Run(dir + "/b.vkr"));
  EXPECT_EQ(-1, sink.done);
  EXPECT_TRUE(Logged("证券列表为空"));
}

TEST_F(InstallJobTest, InstallThreadRunsListsOfPaths) {
  Write(dir + "/c.vkr", Vkr("600000", 0x1100, 3));
  Write(dir + "/d.vkr", Vkr("000001", 0x1200, 2));
  // The worker's notices would wait on this thread, which only waits for the worker.
  SetInstallProgressWindow(nullptr);
  InstallJob job;
  job.m_wFlags = INSTALL_JOB_LIST | INSTALL_JOB_NO_WAIT;
  job.m_paths.Add((dir + "/c.vkr").c_str());
  job.m_paths.Add((dir + "/d.vkr").c_str());
  ASSERT_TRUE(StartInstallThread(&job));
  EXPECT_EQ(0, job.m_wFlags & INSTALL_JOB_NO_WAIT);
  WaitForInstallThread();
  EXPECT_FALSE(IsInstallThreadRunning());
  EXPECT_EQ(3u, Stored(0x1101, "600000").size());
  EXPECT_EQ(2u, Stored(0x1201, "000001").size());
}
