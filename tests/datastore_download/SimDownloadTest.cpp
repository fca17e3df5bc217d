/*
 * Starts a simulator process, downloads K-line bars from it through the request builders and
 * answer readers, and checks the files that the local store then holds. Every test sets up its
 * home folder, starts the simulator, checks the port, logs in and takes the login answer off the
 * connection before it sends anything else, because the next read would otherwise return that
 * answer. Exchange sends a request and stores what comes back, while SimFileRecords goes round the
 * connection and reads the stored file. What the two share is therefore the data folder on disk,
 * not an object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "DownloadTestServer.h"
#include "SimClient.h"
#include "SimProcess.h"
#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/platform.h"

namespace {

struct Download {
  std::vector<std::string> saved;  // codes whose files were written
  std::vector<WORD> subCodes;
  std::string notice;
};

// Sends one request and stores every answer until the end answer.
Download Exchange(SimClient& client, const DownloadRequestSpec& spec) {
  Download d;
  EXPECT_TRUE(client.Send(BuildDownloadRequest(spec)));
  ByteBuffer r;
  // The loop ends at the end answer or when a read fails. A connection that breaks early gives no
  // error here; it shows only as missing entries in saved and subCodes.
  while (client.ReadInflated(r)) {
    // The type is the first two bytes, low byte first, so an answer must hold at least two bytes.
    const WORD type = WORD(r[0] | r[1] << 8);
    if (type == REQ_SERVER_NOTICE) {
      d.notice = ReadServerNoticeText(r.data(), r.size());
      continue;
    }
    if (type != REQ_DATA_DOWNLOAD) continue;
    const WORD sub = GetDownloadSubCode(r.data(), r.size());
    // Recorded before the check for the end, so a complete exchange has the end answer's code as
    // its last entry.
    d.subCodes.push_back(sub);
    if (sub == DOWNLOAD_ANSWER_DONE) break;
    DownloadKLineAnswer answer;
    // The order of the conditions matters: the answer is filled by the reader before the save uses
    // it, and an unreadable answer is never saved. An empty path from the save means that no file
    // was written, so the code is left out of saved. The code is cut at six characters because it
    // need not end in a null.
    if ((sub == DOWNLOAD_ANSWER_REPLACE || sub == DOWNLOAD_ANSWER_MERGE) &&
        ReadDownloadKLineAnswer(r.data(), r.size(), answer) &&
        !SaveDownloadedKLines(answer, sub == DOWNLOAD_ANSWER_MERGE).IsEmpty())
      d.saved.push_back(std::string(answer.m_Key.m_szCode, strnlen(answer.m_Key.m_szCode, 6)));
  }
  return d;
}

// Looks up the path the store uses for this key and period, reads the whole file and decodes it
// record by record. The result is empty if the file cannot be opened.
std::vector<KLineRecord> SimFileRecords(const StockKey& key, WORD period) {
  CString path;
  GetDataFilePath(path, &key, period, DATA_PATH_SUBFOLDER, CString(), nullptr);
  const LONGLONG length = GetDataFileLength(path);
  // The division drops an incomplete record at the end of the file.
  std::vector<KLineRecord> out(static_cast<size_t>(length / KLINE_RECORD_SIZE));
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return {};
  std::vector<BYTE> bytes(static_cast<size_t>(length));
  file->Read(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  // The file object belongs to the caller, so it is closed and then deleted here.
  delete file;
  ReadKLineRecords(bytes.data(), bytes.size(), out.data(), static_cast<int>(out.size()));
  return out;
}

}  // namespace

TEST(SimDownload, MarketListAndKLinesIntoTheStore) {
  TestHome();
  SimProcess sim({"--download-notice", "maintenance", "--download-deleted", "600009", "--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer login;
  ASSERT_TRUE(client.ReadInflated(login));

  ASSERT_TRUE(client.Send(BuildMarketListRequest(5)));
  ByteBuffer list;
  ASSERT_TRUE(client.ReadInflated(list));
  EXPECT_EQ(GetDownloadSubCode(list.data(), list.size()), DOWNLOAD_ANSWER_MARKETS);
  std::vector<DownloadMarketEntry> markets;
  ASSERT_TRUE(ReadDownloadMarketList(list.data(), list.size(), markets));
  // An assertion that stops the test, because the next line reads the first entry.
  ASSERT_GT(markets.size(), 10u) << "every market of the simulator";
  EXPECT_EQ(markets[0].m_wMarketType, 0x1100);

  // A whole market (Hong Kong's five indexes) and one security, all days: ten years of weekdays
  // up to the day before the simulator's date.
  DownloadRequestSpec spec;
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = KLINE_DATA_DAY;
  spec.m_dwStart = spec.m_dwEnd = DOWNLOAD_RANGE_ALL;
  spec.m_cFlags = 3;
  // A key without a code asks for the whole market, and a key with a code for one security, both
  // in the same request.
  spec.m_Keys = {Key(0x2300, nullptr), Key(0x1100, "1A0001")};
  const Download days = Exchange(client, spec);
  EXPECT_EQ(days.notice, "maintenance");
  EXPECT_EQ(days.saved, (std::vector<std::string>{"HSI", "HSCEI", "HSCCI", "HSF", "HSP", "1A0001"}));
  // Six bar answers match the six saved codes: five indexes and 1A0001. The 0x10 answer is
  // recorded but stores no file, and 0x1000 ends the exchange.
  EXPECT_EQ(days.subCodes, (std::vector<WORD>{1, 1, 1, 1, 1, 1, 0x10, 0x1000}));
  const std::vector<KLineRecord> day = SimFileRecords(Key(0x1100, "1A0001"), KLINE_DATA_DAY);
  // Ten years of 52 weeks with five weekdays each make 2,600 bars.
  ASSERT_EQ(day.size(), 2600u);
  EXPECT_EQ(day.back().m_dwTime, 20261210u);
  EXPECT_EQ(SimFileRecords(Key(0x2300, "HSI"), KLINE_DATA_DAY).size(), 2600u);

  // 1-minute bars of two days (times past 2^31).
  spec.m_dwPeriod = KLINE_DATA_MIN1;
  spec.m_dwStart = 3612090000u;
  // The last four digits are hour and minute, so the range runs from 0000 on one day to 2400 on
  // the next. The sum is 3612102400.
  spec.m_dwEnd = 3612100000u + 2400;
  spec.m_Keys = {Key(0x1200, "2A01")};
  const Download minutes = Exchange(client, spec);
  ASSERT_EQ(minutes.saved.size(), 1u);
  const std::vector<KLineRecord> min1 = SimFileRecords(Key(0x1200, "2A01"), KLINE_DATA_MIN1);
  // 240 one-minute bars for each of the two days, the first at 09:31 and the last at 15:00.
  ASSERT_EQ(min1.size(), 480u);
  EXPECT_EQ(min1.front().m_dwTime, 3612090931u);
  EXPECT_EQ(min1.back().m_dwTime, 3612101500u);
}

TEST(SimDownload, MergeAnswersJoinTheStoredBars) {
  TestHome();
  SimProcess sim({"--download-merge", "1", "--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer login;
  ASSERT_TRUE(client.ReadInflated(login));
  DownloadRequestSpec spec;
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = KLINE_DATA_MIN5;
  spec.m_Keys = {Key(0x1200, "2A02")};
  // Two days, then the two after: the second merge keeps the first.
  spec.m_dwStart = 3612070000u, spec.m_dwEnd = 3612082400u;
  EXPECT_EQ(Exchange(client, spec).saved.size(), 1u);
  spec.m_dwStart = 3612090000u, spec.m_dwEnd = 3612102400u;
  EXPECT_EQ(Exchange(client, spec).saved.size(), 1u);
  const std::vector<KLineRecord> bars = SimFileRecords(Key(0x1200, "2A02"), KLINE_DATA_MIN5);
  // 240 trading minutes give 48 five-minute bars a day. Had the second download replaced the file,
  // only 96 would be left.
  ASSERT_EQ(bars.size(), 4u * 48u);
  // Strictly rising times prove both the order and that no bar is stored twice.
  for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].m_dwTime, bars[i].m_dwTime) << i;
}

TEST(SimDownload, CorrectedBarsAreServedAfterwards) {
  TestHome();
  SimProcess sim({"--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer answer;
  ASSERT_TRUE(client.ReadInflated(answer));
  KLineRecord fixed{};
  fixed.m_dwTime = 20261204;
  fixed.m_lOpen = 1111, fixed.m_lHigh = 1222, fixed.m_lLow = 1000, fixed.m_lClose = 1200;
  fixed.m_lVolume = 77, fixed.m_lAmount = 123456;
  // An operation that is not a modify kind gives an empty request, so nothing could be sent by
  // mistake.
  EXPECT_TRUE(BuildModifyRequest(1, DOWNLOAD_OP_KLINES, Key(0x1100, "1A0002"), &fixed, 1, 0).empty())
      << "only the modify kinds";
  const std::vector<BYTE> request = BuildModifyRequest(9, DOWNLOAD_OP_MODIFY_DAY, Key(0x1100, "1A0002"), &fixed, 1, 0);
  // 70 bytes come before the bars, and the one bar passed in takes 40.
  ASSERT_EQ(70u + 40u, request.size());
  ASSERT_TRUE(client.Send(request));
  ASSERT_TRUE(client.ReadInflated(answer));
  // Waiting for this answer makes sure the correction is handled before the download asks for the
  // same security.
  EXPECT_EQ(DOWNLOAD_ANSWER_DONE, GetDownloadSubCode(answer.data(), answer.size()));

  DownloadRequestSpec spec;
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = KLINE_DATA_DAY;
  spec.m_dwStart = spec.m_dwEnd = DOWNLOAD_RANGE_ALL;
  spec.m_Keys = {Key(0x1100, "1A0002")};
  ASSERT_EQ(Exchange(client, spec).saved.size(), 1u);
  const std::vector<KLineRecord> day = SimFileRecords(Key(0x1100, "1A0002"), KLINE_DATA_DAY);
  ASSERT_EQ(day.size(), 2600u);
  // The last bar is Thursday the 10th, so the last four are the 7th to the 10th. Index 2,595 is
  // then Friday the 4th, as the weekend has no bars.
  const size_t at = day.size() - 5;  // the Friday before the last four weekdays
  EXPECT_EQ(20261204u, day[at].m_dwTime);
  EXPECT_EQ(1111, day[at].m_lOpen) << "the 4th of December as corrected";
  EXPECT_EQ(1200, day[at].m_lClose);
  EXPECT_EQ(77, day[at].m_lVolume);
  EXPECT_EQ(123456, day[at].m_lAmount);
  // The bar before must not carry the corrected price, which shows that the correction did not
  // spread.
  EXPECT_NE(1111, day[at - 1].m_lOpen);
}
