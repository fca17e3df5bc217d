#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DatastoreTestUtil.h"
#include "LocalStoreFixture.h"
#include "core/connections/QevComm.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalCommManager.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/local/LocalRequestServer.h"
#include "datastore/files/MassDataFile.h"
#include "platform/platform.h"

namespace {

void WriteFile(const CString& path, const Bytes& bytes) {
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr);
  file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
}

Bytes KLineRequest(int skip, int count) {
  Bytes r = MakeRequest(0x0401, 44, 3, Key(0));
  KLineRequestPart part{};
  part.m_nPeriod = 1;
  part.m_wSkip = static_cast<WORD>(skip);
  part.m_wCount = static_cast<WORD>(count);
  part.m_wDataType = KLINE_DATA_DAY;
  part.m_Key = Key(0);
  memcpy(r.data() + 20, &part, sizeof part);
  return r;
}

Bytes StoredAnswerRequest() {
  Bytes r = MakeRequest(0x0205, 28, 1, Key(0));
  Put<WORD>(r, 20, 0x1101);
  Put<SHORT>(r, 22, 1);
  Put<WORD>(r, 24, 1);
  Put<SHORT>(r, 26, 7);
  return r;
}

// Points whose every 4-byte field holds point * 100 + field.
Bytes Points(int n) {
  Bytes p(static_cast<size_t>(n) * 36);
  for (int i = 0; i < n; ++i)
    for (int f = 0; f < 9; ++f) Put<INT32>(p, static_cast<size_t>(i) * 36 + 4 * f, i * 100 + f);
  return p;
}

Bytes Ticks(int n) {
  Bytes t(static_cast<size_t>(n) * 24);
  for (int i = 0; i < n; ++i) Put<INT32>(t, static_cast<size_t>(i) * 24, 930 + i);
  return t;
}

}  // namespace

TEST_F(LocalStore, KLineAnswerHoldsEveryConvertedRecordAndRefusesASkip) {
  Bytes file(300 * 40, 0);
  for (int i = 0; i < 300; ++i) {
    Put<DWORD>(file, 40 * i, 20110101 + (i / 28) * 100 + i % 28);
    Put<INT32>(file, 40 * i + 16, 1000 + i);
  }
  CString path;
  const StockKey key = Key(0);
  WriteFile(GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr), file);
  EXPECT_TRUE(Answer(KLineRequest(1, 5)).empty());
  const auto answers = Answer(KLineRequest(0, 5));
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& a = answers[0];
  ASSERT_EQ(a.size(), 20u + 300 * 32);
  EXPECT_EQ(At<WORD>(a, 0), 0x0402);
  EXPECT_EQ(At<INT32>(a, 4), 77);
  EXPECT_EQ(At<INT32>(a, 16), 300);
  EXPECT_EQ(At<INT32>(a, 20 + 299 * 32 + 16), 1299);
  // With flag 0 only info and commentary requests are considered.
  EXPECT_TRUE(Answer(KLineRequest(0, 5), 0).empty());
}

TEST_F(LocalStore, StoredAnswerFilesByLength) {
  const CString path = GetOtherDataPath(0x1101, 0x0205) + "7";
  // Before the server has answered once there is no file: no answer, and no error line for
  // each of the requests a page repeats meanwhile.
  const std::string openFailed = Gbk("打开81文件:");
  const size_t linesBefore = CountOf(RunLogText(), openFailed);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Answer(StoredAnswerRequest()).empty());
  EXPECT_EQ(CountOf(RunLogText(), openFailed), linesBefore);
  Bytes file(24, 0xAB);
  WriteFile(path, file);
  auto answers = Answer(StoredAnswerRequest());
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].size(), 24u);
  EXPECT_EQ(At<WORD>(answers[0], 0), 0x0205);
  EXPECT_EQ(At<INT32>(answers[0], 4), 77);
  EXPECT_EQ(answers[0][16], 0xAB);
  // A length that is not the head and whole records is refused.
  WriteFile(path, Bytes(36, 1));
  EXPECT_TRUE(Answer(StoredAnswerRequest()).empty());
}

TEST_F(LocalStore, BundlesAnswerEveryPartOrNone) {
  SetEntry(0, 1, 1000);
  const Bytes quotes = MakeRequest(0x0201, 28, 1, Key(0));
  Bytes quotes2 = MakeRequest(0x0201, 44, 3, Key(0));
  memcpy(quotes2.data() + 28, quotes.data() + 20, 8);
  Bytes bundle(18 + 4 + 72, 0);
  Put<WORD>(bundle, 0, 0x8FFE);
  Put<SHORT>(bundle, 16, 2);
  Put<WORD>(bundle, 18, 28);
  Put<WORD>(bundle, 20, 44);
  memcpy(bundle.data() + 22, quotes.data(), 28);
  memcpy(bundle.data() + 50, quotes2.data(), 44);
  const auto answers = Answer(bundle);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(At<INT32>(answers[0], 16), 1);
  // Three keys were asked, two are known, one is empty: the count says how many follow.
  EXPECT_EQ(At<INT32>(answers[1], 16), 2);
  bundle.pop_back();
  EXPECT_TRUE(Answer(bundle).empty());
  EXPECT_EQ(BuildLocalPacketAnswers(bundle.data(), 93, 1, [](const void*, int) {}), 0);
}

TEST_F(LocalStore, IntradayAnswersFromTheMarketStore) {
  SetEntry(1, 3, 1000);
  ASSERT_TRUE(StoreIntradaySeries(Key(1), nullptr, nullptr, nullptr, 0, Points(241).data(), 241));
  ASSERT_TRUE(StoreIntradaySeries(Key(1), nullptr, nullptr, Ticks(25).data(), 25, nullptr, 0));

  auto a = Answer(MakeRequest(0x0702, 28, 1, Key(1)));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].size(), 100u + 241 * 16);
  EXPECT_EQ(At<WORD>(a[0], 96), 241);
  EXPECT_EQ(At<INT32>(a[0], 100 + 240 * 16 + 4), 24001);  // the minute points survived the ticks
  EXPECT_EQ(At<SHORT>(a[0], 100 + 240 * 16 + 8), SHORT(24006));
  EXPECT_TRUE(Answer(MakeRequest(0x0701, 28, 1, Key(1))).empty());

  struct Case {
    SHORT asked;
    int expect;
  } cases[] = {{30, 18}, {5, 5}};
  for (const Case& c : cases) {
    Bytes r = MakeRequest(0x0603, 36, 2, Key(1));
    Put<SHORT>(r, 28, c.asked);
    a = Answer(r);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(At<INT32>(a[0], 16), c.expect);
    EXPECT_EQ(At<INT32>(a[0], 20), 930 + 7);  // the newest 18 of 25 were kept
  }
}

// A minute answer for a security whose series holds ticks alone: nothing to carry over, the
// points are stored beside the ticks.
TEST_F(LocalStore, MinuteAnswerJoinsASeriesOfTicksAlone) {
  SetEntry(3, 3, 1000);
  ASSERT_TRUE(StoreIntradaySeries(Key(3), nullptr, nullptr, Ticks(5).data(), 5, nullptr, 0));
  Bytes answer = MakeRequest(0x0303, 20 + 2 * 8, 0, Key(3));
  Put<INT32>(answer, 16, 2);
  for (int i = 0; i < 2; ++i) {
    Put<INT32>(answer, 20 + 8 * i, 1000 + i);
    Put<INT32>(answer, 24 + 8 * i, 50 + i);
  }
  StoreReceivedAnswer(answer.data(), static_cast<int>(answer.size()), 0);

  auto a = Answer(MakeRequest(0x0706, 28, 1, Key(3)));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_GE(At<WORD>(a[0], 96), 2);
  EXPECT_EQ(At<INT32>(a[0], 100 + 16 + 8), 1001);  // the second minute's two fields
  EXPECT_EQ(At<INT32>(a[0], 100 + 16 + 12), 51);
  Bytes r = MakeRequest(0x0603, 36, 2, Key(3));
  Put<SHORT>(r, 28, 5);
  a = Answer(r);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(At<INT32>(a[0], 16), 5);  // the ticks stayed
}

TEST_F(LocalStore, TickAnswersWithoutATickFile) {
  SetEntry(2, 5, 1000);
  auto a = Answer(MakeRequest(0x0606, 28, 1, Key(2)));
  // The header-only answer comes first; the entry shows trading, so a second follows.
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].size(), 68u);
  EXPECT_EQ(At<INT32>(a[0], 4), 77);
  EXPECT_EQ(At<INT32>(a[0], 16), 0);
  EXPECT_EQ(At<INT32>(a[1], 16), 5);
  EXPECT_EQ(At<INT32>(a[1], 28), At<INT32>(a[1], 28));
  a = Answer(MakeRequest(0x0305, 28, 1, Key(2)));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 156u);
  EXPECT_EQ(At<INT32>(a[0], 152), 0);
  a = Answer(MakeRequest(0x0606, 28, 1, Key(3)));  // no entry values: only the first answer
  EXPECT_EQ(a.size(), 1u);
}

TEST_F(LocalStore, SortedPageAndMaskedReport) {
  // Securities 0-3 have a reference price, 4 has none.
  const INT32 prices[] = {1100, 900, 1050, 1200, 1500};
  for (int i = 0; i < 5; ++i) SetEntry(i, i + 1, prices[i], i < 4 ? 1000 : 0);
  auto a = Answer(GainPageRequest());
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].size(), 20u + 296 * 6);
  EXPECT_EQ(At<INT32>(a[0], 16), 5);
  const int order[] = {3, 0, 2, 1, 4};
  for (int pos = 0; pos < 5; ++pos) EXPECT_EQ(At<StockKey>(a[0], 20 + 144 * pos), Key(order[pos])) << pos;
  EXPECT_EQ(At<INT32>(a[0], 20 + 144 * 4 + 32), 0);  // no value: only the key

  Bytes m = MakeRequest(0x0202, 32, 0, Key(0));
  Put<DWORD>(m, 20, 0x1000 | 0x8);
  Put<DWORD>(m, 24, 0);
  Put<WORD>(m, 28, 0x1101);
  a = Answer(m);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].size(), 28u + 5 * 16);
  EXPECT_EQ(At<INT32>(a[0], 24), 5 * 16);
  EXPECT_EQ(At<StockKey>(a[0], 28), Key(0));
  EXPECT_EQ(At<INT32>(a[0], 28 + 8), 1100);  // word 3
  EXPECT_EQ(At<INT32>(a[0], 28 + 12), 0);    // bit 12 takes its room, zero
}

namespace {

struct Received {
  std::vector<DWORD> codes, done;
  Bytes data;
};
Received* g_received = nullptr;
UINT g_message = 0;

LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == g_message && g_received != nullptr) {
    const auto* n = reinterpret_cast<const CommNotify*>(l);
    g_received->codes.push_back(n->code);
    g_received->done.push_back(n->done);
    g_received->data.assign(n->data, n->data + n->total);
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace

TEST_F(LocalStore, HandleInterfaceDeliversNoticesAndKeepsAnswers) {
  g_message = RegisterWindowMessage(kCommDataMessageName);
  WNDCLASS wc{};
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = "LocalAnswerRecorder";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "LocalAnswerRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  Received received;
  g_received = &received;

  CLocalCommManager manager;
  QEVHANDLE handle = nullptr;
  QevConnectBlock block{};
  block.owner = owner;
  block.handleSlot = &handle;
  ASSERT_EQ(manager.Connect(&block), 1);
  ASSERT_NE(handle, nullptr);

  // A stored answer comes back with this request's header.
  SetEntry(0, 4, 1000);
  Bytes answer = MakeRequest(0x0201, 20 + 144, 0, Key(0));
  Put<INT32>(answer, 16, 1);
  Put<StockKey>(answer, 20, Key(0));
  for (int k = 0; k < 6; ++k) Put<INT32>(answer, 28 + 4 * k, 500 + k);
  for (int k = 0; k < 28; ++k) Put<INT32>(answer, 52 + 4 * k, 9000 + k);
  LocalCommCommand store{LOCAL_COMMAND_STORE, 0, static_cast<DWORD>(answer.size()), answer.data(),
                         static_cast<DWORD>(answer.size())};
  EXPECT_EQ(manager.SendData(handle, &store, 4), 1);
  char error[8];
  EXPECT_EQ(manager.GetLastErrorText(error, sizeof error), 0);

  Bytes request = MakeRequest(0x0201, 28, 1, Key(0));
  LocalCommCommand ask{LOCAL_COMMAND_ANSWER, 0, 28, request.data(), 1};
  EXPECT_EQ(manager.SendData(handle, &ask, 4), 1);
  EXPECT_EQ(received.codes, (std::vector<DWORD>{COMM_START, COMM_COMPLETE}));
  ASSERT_EQ(received.done.size(), 2u);
  EXPECT_EQ(received.done[0], 0u);
  ASSERT_EQ(received.data.size(), 20u + 296 * 2);
  EXPECT_TRUE(std::equal(answer.begin() + 16, answer.end(), received.data.begin() + 16));

  // Refusals and their texts.
  store.m_dwOption = 3;
  EXPECT_EQ(manager.SendData(handle, &store, 4), 0);
  EXPECT_EQ(manager.GetLastErrorText(error, 4), 1);
  EXPECT_EQ(std::string(error), Gbk("一般性错误").substr(0, 3));
  int never = 0;
  EXPECT_EQ(manager.SendData(&never, &ask, 4), 0);
  ASSERT_EQ(manager.GetLastErrorText(error, sizeof error), 1);
  EXPECT_EQ(std::string(error), Gbk("非法的通讯句柄").substr(0, 7));
  EXPECT_EQ(manager.SendFile(handle, 0), 0);
  EXPECT_EQ(manager.Disconnect(handle), 1);
  EXPECT_EQ(manager.Disconnect(handle), 0);
  g_received = nullptr;
  DestroyWindow(owner);
}

TEST_F(LocalStore, QuoteItemsStopAtAMarketWhoseItemSizeIsUnknown) {
  // A stored item, then one of a market with no known real-time size, of an answer that claims
  // far more items than it holds: the item's length is unknown, so storing stops there at once
  // (no pass over the claimed count) with a line in the run log; the item before it is kept.
  Bytes answer = MakeRequest(0x0201, 20 + 144 + 32, 0, Key(0));
  Put<INT32>(answer, 16, 0x7FFFFFFF);
  Put<StockKey>(answer, 20, Key(0));
  for (int k = 0; k < 28; ++k) Put<INT32>(answer, 52 + 4 * k, 9000 + k);
  Put<StockKey>(answer, 164, Key(1, 0x7000));
  StoreReceivedAnswer(answer.data(), static_cast<int>(answer.size()), 0);
  BYTE entry[LOCAL_ENTRY_SIZE];
  ASSERT_TRUE(ReadLocalEntry(Key(0), entry));
  EXPECT_EQ(At<INT32>(Bytes(entry, entry + sizeof entry), 40), 9000);
  std::ifstream log(TestHome() + "/Setting/runlog.dat", std::ios::binary);
  const std::string logText((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logText.find(Gbk("未知市场7000的行情项")), std::string::npos);
}
