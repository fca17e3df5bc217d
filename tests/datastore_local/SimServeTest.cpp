// The simulator serves from a store tree with the local request server's builders: its
// answers equal the local ones and hold the bytes the requests call for, and once kept by
// the store of received answers, a fresh store answers the same requests with the same bytes
// again.
#include <gtest/gtest.h>

#include <string>

#include "DatastoreTestUtil.h"
#include "LocalStoreFixture.h"
#include "SimClient.h"
#include "SimProcess.h"
#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/files/MarketInitFile.h"
#include "platform/platform.h"
#include "sim/SimServer.h"

namespace {

void WriteServedText(const CString& path, const std::string& text) {
  CreatePathFolders(path.Left(path.ReverseFind('\\') + 1), TRUE);
  CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
  file.Write(text.data(), static_cast<UINT>(text.size()));
  file.Close();
}

Bytes InfoRequest(WORD type, const char* path) {
  Bytes r = MakeRequest(type, 420, 50, Key(0));
  memset(r.data() + 20, 0, 400);
  strcpy(reinterpret_cast<char*>(r.data() + 36), "%s;kpinfo;News;infopath.ini");
  strcpy(reinterpret_cast<char*>(r.data() + 228), path);
  return r;
}

class SimServe : public LocalStore {};

TEST_F(SimServe, AnswersStoredFromTheSimulatorAreAnsweredAgainLocally) {
  const INT32 prices[] = {1100, 900, 1050, 1200, 1500};
  for (int i = 0; i < 5; ++i) SetEntry(i, i + 1, prices[i], i < 4 ? 1000 : 0);
  ASSERT_TRUE(SaveMarketInitFileOfMarket(m_pMarket));
  const CString news = GetPathOfType(PATH_INFO_DATA) + "kpinfo\\News\\";
  WriteServedText(news + "a.txt", "news of the day");
  WriteServedText(GetUsrDefInfoPath() + "mine.txt", "my own text");

  Bytes quotes = MakeRequest(0x0201, 20 + 8 * 3, 3, Key(0));
  Put<StockKey>(quotes, 28, Key(2));
  Put<StockKey>(quotes, 36, Key(4));
  const Bytes page = GainPageRequest();
  Bytes report = MakeRequest(0x0202, 32, 0, Key(0));
  Put<DWORD>(report, 20, 0x1000 | 0x8);
  Put<DWORD>(report, 24, 0);
  Put<WORD>(report, 28, 0x1101);
  const Bytes requests[] = {quotes, page, report, InfoRequest(0x0502, "x/a.txt"), InfoRequest(0x0504, "mine.txt")};

  SimProcess sim({"--store-dir", TestHome()});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login(kSimDefaultUser, kSimDefaultPassword));
  ByteBuffer login;
  ASSERT_TRUE(client.Read(login));

  std::vector<Bytes> served;
  for (const Bytes& request : requests) {
    SCOPED_TRACE(At<WORD>(request, 0));
    ASSERT_TRUE(client.Send(request));
    ByteBuffer answer;
    ASSERT_TRUE(client.ReadInflated(answer));
    const std::vector<Bytes> local = Answer(request);
    ASSERT_EQ(1u, local.size());
    EXPECT_EQ(local[0], answer);
    served.push_back(answer);
  }

  // Bytes known without the builders: the page sorted by price, the security without a
  // reference price last, and the masked report's rows of key, word 3 and bit 12's room.
  const Bytes& sorted = served[1];
  ASSERT_EQ(20u + 296 * 6, sorted.size());
  EXPECT_EQ(5, At<INT32>(sorted, 16));
  const int order[] = {3, 0, 2, 1, 4};
  for (int pos = 0; pos < 5; ++pos) EXPECT_EQ(Key(order[pos]), At<StockKey>(sorted, 20 + 144 * pos)) << pos;
  const Bytes& masked = served[2];
  ASSERT_EQ(28u + 5 * 16, masked.size());
  EXPECT_EQ(5 * 16, At<INT32>(masked, 24));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Key(i), At<StockKey>(masked, 28 + 16 * size_t(i))) << i;
    EXPECT_EQ(prices[i], At<INT32>(masked, 28 + 16 * size_t(i) + 8)) << i;
    EXPECT_EQ(0, At<INT32>(masked, 28 + 16 * size_t(i) + 12)) << i;
  }

  // A fresh store: empty entries, no info files.
  ASSERT_TRUE(SaveMarketInitFile(m_pMarket, TRUE));
  CFile::Remove(news + "a.txt");
  CFile::Remove(GetUsrDefInfoPath() + "mine.txt");
  EXPECT_NE(served[0], Answer(quotes).at(0));
  for (const Bytes& answer : served) StoreReceivedAnswer(answer.data(), static_cast<int>(answer.size()), 0);
  for (size_t i = 0; i < served.size(); ++i) {
    SCOPED_TRACE(At<WORD>(requests[i], 0));
    // Masked rows are kept for the stock sub-types 0 and 0xE only; these are sub-type 1.
    if (At<WORD>(requests[i], 0) == 0x0202) continue;
    const std::vector<Bytes> again = Answer(requests[i]);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(served[i], again[0]);
  }
}

}  // namespace
