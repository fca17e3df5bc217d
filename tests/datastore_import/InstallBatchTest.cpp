// Installing through batches of files writes exactly what saving each file alone writes.
#include <gtest/gtest.h>

#include "ImportTestUtil.h"
#include "StoreTestMarket.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "datastore/download/VkrFileReader.h"

using namespace importtest;

namespace {

CString StoredPath(const StockKey& key) {
  // The path is the one for normal day data with a period of 1, the same period the save request
  // below carries, so both ways of writing end up in the file that is read here.
  CString path;
  const WORD period = 1;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
  return path;
}

// A file that cannot be opened gives an empty string, so a missing file and an empty one look
// alike to the caller.
std::string ReadStored(const StockKey& key) {
  CFile file;
  if (!file.Open(StoredPath(key), CFile::modeRead | CFile::typeBinary)) return {};
  std::string bytes(size_t(file.GetLength()), '\0');
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// A .vkr file of `securities` Shenzhen blocks, security s with s % 7 + 1 days.
std::string Vkr(int securities) {
  std::string s = VkrHead();
  for (int n = 0; n < securities; ++n) {
    std::string bars;
    // The length cycles with the security: n = 0 gets one bar, n = 6 gets seven and n = 7 one
    // again. Neighbours thus differ in size and price, and bars put under the wrong security would
    // show in the comparison.
    for (int d = 0; d <= n % 7; ++d) bars += VkrBar(DWORD(20060101 + d), 500 + n + d, 10 + n);
    char code[16];
    snprintf(code, sizeof code, "%06d", 1 + n);
    s += VkrBlock(0x1201, code, bars);
  }
  return s + VkrEnd();
}

}  // namespace

TEST(InstallBatch, InstalledFilesAreByteForByteThoseOfSavingEachFileAlone) {
  // Hundreds of securities in one batch (a batch holds up to 1024 files: the job commits it
  // once, at the end).
  const int securities = 300;
  FreeAllMarketInfos();
  // The market has to hold the codes 000001 to 000300 that the file and the keys use.
  AddTestMarket(0x1200, securities, 1);
  const std::string dir = Dir("batch");
  Write(dir + "/all.vkr", Vkr(securities));
  std::vector<StockKey> keys(securities);
  for (int n = 0; n < securities; ++n) {
    char code[16];
    snprintf(code, sizeof code, "%06d", 1 + n);
    keys[size_t(n)].Set(0x1201, code);
    ::DeleteFile(StoredPath(keys[size_t(n)]));
  }
  // Each file saved alone from what the reader hands the job.
  std::vector<std::string> alone(securities);
  {
    CVkrFileReader reader;
    ASSERT_TRUE(reader.Open((dir + "/all.vkr").c_str(), 0));
    for (int n = 0; n < securities; ++n) {
      // The reader takes a request header followed directly by the keys; here the count is 1, so a
      // single key follows.
      BYTE request[sizeof(RequestHeader) + sizeof(StockKey)] = {};
      RequestHeader header{};
      header.m_wType = KLINE_DATA_DAY;
      header.m_nCount = 1;
      memcpy(request, &header, sizeof header);
      memcpy(request + sizeof header, &keys[size_t(n)], sizeof(StockKey));
      // A price unit that is not positive is replaced by 1 before it reaches the reader.
      int unit = GetPriceUnit(&keys[size_t(n)]);
      const DataSourceBlock* block = reader.Read(request, unit > 0 ? unit : 1);
      ASSERT_NE(block, nullptr);
      KLineRequestPart part{};
      part.m_nPeriod = 1;
      part.m_wDataType = KLINE_DATA_DAY;
      part.m_Key = keys[size_t(n)];
      std::vector<KLineRecord> records(size_t(block->m_nLength) / KLINE_RECORD_SIZE);
      memcpy(records.data(), block->m_pData, records.size() * KLINE_RECORD_SIZE);
      ASSERT_EQ(SaveAfterCloseData(&part, records.data(), int(records.size())), 1);
      // The bytes are kept in memory and the file is deleted afterwards, so the job starts without
      // stored days and cannot pass merely by leaving this file in place.
      alone[size_t(n)] = ReadStored(keys[size_t(n)]);
      ::DeleteFile(StoredPath(keys[size_t(n)]));
    }
  }
  ProgressSink sink;
  InstallJob job;
  job.m_wFlags = INSTALL_JOB_FILE;
  job.m_hWnd = sink.GetSafeHwnd();
  job.m_strPath = (dir + "/all.vkr").c_str();
  ASSERT_EQ(InstallDataJob(&job, 0), 1);
  for (int n = 0; n < securities; ++n) {
    // Without this check two missing files would both read as empty and compare equal.
    EXPECT_FALSE(alone[size_t(n)].empty()) << n;
    EXPECT_EQ(ReadStored(keys[size_t(n)]), alone[size_t(n)]) << n;
    // No file with the added ending .new may remain beside the stored one once the job has
    // returned.
    EXPECT_EQ(::GetFileAttributes(StoredPath(keys[size_t(n)]) + ".new"), INVALID_FILE_ATTRIBUTES) << n;
  }
  FreeAllMarketInfos();
}
