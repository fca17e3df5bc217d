// Requests leaving through a page frame: server, local data interface or both; push
// subscriptions; the window data exchange.
#include <algorithm>

#include "chartlib/data/PageFrame.h"
#include "tests/frames/FrameTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/data/RequestBundle.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/PacketSequence.h"
#include "datastore/download/DataDownloadTempl.h"
#include "core/connections/DataWindowRegistry.h"
#include "tools/analysis/Stock2HKDlg.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/RequestSender.h"
#include "frames/comm/StartupTransfer.h"
#include "tests/platform_net/PumpUntil.h"
#include "core/connections/CommDataManager.h"

namespace frametest {
namespace {

class RequestTest : public ConnectedProgram {
 protected:
  void SetUp() override {
    ConnectedProgram::SetUp();
    answers.name = "answers";
    ASSERT_TRUE(answers.Create());
    RegisterDataWindow(&answers);
  }
  void TearDown() override {
    UnregisterDataWindow(&answers);
    AHPushList().RemoveAll();
    ConnectedProgram::TearDown();
  }
  std::vector<BYTE> Request(int kind) {
    std::vector<BYTE> r = Header(0x0301, 0, 28);
    r[3] = static_cast<BYTE>(kind << 2);
    return r;
  }
  // The index pair (0x0101), which the local store answers from its files (0x0A02) when it
  // is asked to answer from them, and not when asked for info alone.
  std::vector<BYTE> IndexPairRequest(int kind) {
    std::vector<BYTE> r = Request(kind);
    r[0] = 0x01;
    r[1] = 0x01;
    return r;
  }
  // The local store's answers that reached the windows.
  int LocalAnswers() const {
    return static_cast<int>(std::count_if(answers.seen.begin(), answers.seen.end(),
                                          [](const RecordingWindow::Seen& s) { return s.type == 0x0A02; }));
  }
  RecordingWindow answers;
};

TEST_F(RequestTest, ServerLocalOrBoth) {
  // The quotes connection is up and serves futures too; the futures connection has no handle.
  GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_wServedMarkets = 0x01 | 0x08;
  struct Case {
    const char* name;
    int kind;
    DWORD flags;
    int pageReady;
    const char* setting;  // 自动从本地盘读取数据
    int serverSends;
    int localSends;
    DWORD localMode;
  } cases[] = {
      {"server only", 1, 0, 1, "1", 1, 0, 0},
      {"server and local", 1, 0x1, 1, "1", 1, 1, 1},
      {"setting off", 1, 0x1, 1, "0", 1, 1, 0},
      {"no server", 1, 0x8, 1, "0", 0, 1, 1},
      {"another connection serves the kind", 2, 0, 1, "1", 1, 0, 0},
      {"exactly this kind", 2, 0x400, 1, "0", 0, 1, 1},
      {"info: nobody serves it", 3, 0, 1, "1", 0, 1, 1},
      {"a page is being opened", 1, 0x1, 0, "1", 0, 0, 0},
  };
  // The setting of the display options, which the user changes in the settings dialog.
  if (!GetPublicData()->FindCommandEntry(26209)) GetPublicData()->LoadOptionCatalogue();
  OptionItem* setting = GetPublicData()->FindCommandEntry(26209);
  ASSERT_NE(nullptr, setting);
  for (const auto& c : cases) {
    setting->defaultValue = c.setting;
    SetPageReadyFlag(c.pageReady);
    const int sends = state_->sends;
    const int local = LocalAnswers();
    const std::vector<BYTE> r = IndexPairRequest(c.kind);
    SendRequestPacket(r.data(), static_cast<int>(r.size()), c.flags, c.kind);
    EXPECT_EQ(c.serverSends, state_->sends - sends) << c.name;
    // Asked to answer from its files, the local store answers at once; asked for info alone
    // (the setting off), it leaves the index pair to the server.
    EXPECT_EQ(c.localSends && c.localMode ? 1 : 0, LocalAnswers() - local) << c.name;
  }
  SetPageReadyFlag(1);
  setting->defaultValue = "1";
}

TEST_F(RequestTest, TheDownloadWindowTakesTheQuotesTransfersFirstRequests) {
  TransferContext context;
  context.cSequence = NextPacketSequence(0);
  context.lRequester = GetFrameRequesterKey(frame);
  context.pServerTexts = &GetServerTextList();
  TransferLists first, second;
  const int nBuilt = BuildStartupRequests(context, LOGIN_QUOTES, 2, first, second);
  const int nFirst = static_cast<int>(first.requests.GetSize());
  ASSERT_GT(nFirst, 1);
  EXPECT_EQ(nFirst, nBuilt) << "the count of the first pair, which the download window may take alone";
  ASSERT_GT(second.requests.GetSize(), 0);

  // Without the download window everything leaves through the frame's connection.
  int sends = state_->sends;
  frame->StartInitTransfer(2, LOGIN_QUOTES);
  const int nAll = state_->sends - sends;
  EXPECT_GT(nAll, 0);

  CDataDownloadTempl window(nullptr, 0);  // exists, its window not yet made
  ASSERT_EQ(&window, GetHiddenDownloadWindow());
  sends = state_->sends;
  frame->StartInitTransfer(2, LOGIN_QUOTES);
  EXPECT_EQ(nFirst, window.GetPendingCount()) << "the first pair waits for the window's own connection";
  EXPECT_GT(state_->sends - sends, 0) << "the second pair still goes through the dispatcher";
}

TEST_F(RequestTest, KindFromTheRequestAndLocalAnswers) {
  // Kind 0 is read from the header; an unknown kind is not sent at all.
  int sends = state_->sends;
  std::vector<BYTE> r = Request(1);
  frame->SendRequestRouted(r.data(), static_cast<int>(r.size()), 0, 0);
  EXPECT_EQ(sends + 1, state_->sends);
  const int local = LocalAnswers();
  std::vector<BYTE> unknown = IndexPairRequest(0);  // no target, no key
  frame->SendRequestRouted(unknown.data(), static_cast<int>(unknown.size()), 0, 0);
  EXPECT_EQ(sends + 1, state_->sends);
  EXPECT_EQ(local, LocalAnswers()) << "nor to the local store";

  // The "QEV_ZiXun_Data_Request" and window data exchange roads.
  frame->SendMessage(g_nMsgZiXunDataRequest, r.size(), reinterpret_cast<LPARAM>(r.data()));
  EXPECT_EQ(sends + 2, state_->sends);
  WindowDataExchange exchange{0x10002, reinterpret_cast<LPARAM>(r.data()), static_cast<LPARAM>(r.size())};
  EXPECT_EQ(0, frame->SendMessage(g_nMsgWindowDataExchange, 0, reinterpret_cast<LPARAM>(&exchange)));
  EXPECT_EQ(sends + 3, state_->sends);
  exchange.dwCode = 0x20000;
  EXPECT_EQ(1, frame->SendMessage(g_nMsgWindowDataExchange, 0, reinterpret_cast<LPARAM>(&exchange)));
  EXPECT_EQ(0, frame->SendMessage(g_nMsgWindowDataExchange, 0, 0));
  EXPECT_EQ(sends + 3, state_->sends);

  CommNotify fromLocal{};
  fromLocal.handle = GetLocalDataHandle();
  EXPECT_TRUE(frame->IsLocalAnswer(&fromLocal));
  fromLocal.handle = handle;
  EXPECT_FALSE(frame->IsLocalAnswer(&fromLocal));
  EXPECT_FALSE(frame->IsLocalAnswer(nullptr));  // the quotes connection has its handle
  quotes->Disconnect();
  EXPECT_TRUE(frame->IsLocalAnswer(nullptr));
}

TEST_F(RequestTest, PushSubscriptionsPerConnectionKind) {
  CPtrArray requests;
  CDWordArray lengths;
  StockKey sh, sz, hk;
  sh.Set(0x1101, "600000");
  sz.Set(0x1201, "000001");
  hk.Set(0x2301, "00700");
  // The A/H price comparison table lists its Hong Kong security.
  StockRecord hkRecord;
  hkRecord.m_Key = hk;
  AHPushList().Add(&hkRecord);
  ShowInStrip({});
  EXPECT_EQ(0, BuildPushSubscriptions(requests, lengths));  // nothing watched: no table either

  ShowInStrip({sh, sz});
  ASSERT_EQ(2, BuildPushSubscriptions(requests, lengths));
  const struct {
    int kind;
    std::vector<StockKey> keys;
  } expected[] = {{CONNECTION_QUOTES, {sh, sz}}, {CONNECTION_HK, {hk}}};
  for (int i = 0; i < 2; ++i) {
    const auto* p = static_cast<const BYTE*>(requests[i]);
    const size_t n = expected[i].keys.size();
    ASSERT_EQ(28 + 8 * n, lengths[i]);
    RequestHeader h;
    std::memcpy(&h, p, sizeof h);
    EXPECT_EQ(0x0A02, h.m_wType);
    EXPECT_EQ(expected[i].kind, h.m_cRouting >> 2);
    EXPECT_EQ(static_cast<SHORT>(n), h.m_nCount);
    EXPECT_EQ(0, std::memcmp(p + 20, expected[i].keys.data(), 8 * n));
    EXPECT_EQ(expected[i].kind, GetConnectionIdOfRequest(&h, static_cast<int>(lengths[i])));
    delete[] p;
  }
}

// The record types of the bundles that left through the dispatcher's sender.
std::vector<WORD> BundledTypes(const std::vector<std::vector<BYTE>>& bundles) {
  std::vector<WORD> types;
  for (const std::vector<BYTE>& b : bundles) {
    RequestBundleHead head;
    if (b.size() < sizeof head) continue;
    std::memcpy(&head, b.data(), sizeof head);
    size_t entry = sizeof head + head.nCount * sizeof(WORD);
    for (WORD i = 0; i < head.nCount && entry + 2 <= b.size(); ++i) {
      WORD length, type;
      std::memcpy(&length, b.data() + sizeof head + i * sizeof(WORD), 2);
      std::memcpy(&type, b.data() + entry, 2);
      types.push_back(type);
      entry += length;
    }
  }
  return types;
}

// Once the markets are known the index strip subscribes again; a page's batch dispatched
// right after (the report asking for its market's rows) must not take the subscription's
// place, or the strip would wait for the next refresh for its first quotes.
TEST_F(RequestTest, TheStripsSubscriptionOutlivesAPageBatchRightAfterIt) {
  std::vector<std::vector<BYTE>> sent;
  SetRequestPacketSender([&sent](const void* p, int n, int, int) {
    sent.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return 1;
  });
  StockKey composite;
  composite.Set(0x1100, "1A0001");
  ShowInStrip({composite});
  frame->SendMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_PUSH_ONLY, 0);
  CPtrArray packets;
  CWordArray lengths;
  BYTE* page = NewRequestPacket(28);
  const std::vector<BYTE> quote = Request(CONNECTION_QUOTES);
  std::memcpy(page, quote.data(), 28);
  packets.Add(page);
  lengths.Add(28);
  DispatchDataRequests(7, &packets, &lengths, nullptr, 0);
  PumpUntil([] { return false; }, 400);
  SetRequestPacketSender([](const void* p, int n, int nFlags, int nKind) {
    SendRequestPacket(p, n, static_cast<DWORD>(nFlags), nKind);
    return 1;
  });
  const std::vector<WORD> types = BundledTypes(sent);
  EXPECT_EQ(1, std::count(types.begin(), types.end(), WORD(0x0A02)));
  EXPECT_EQ(1, std::count(types.begin(), types.end(), WORD(0x0301))) << "the page's batch goes too";
}

TEST_F(RequestTest, LoginDataOfTheConnections) {
  std::strcpy(quotes->Block().user, "alice");
  std::strcpy(quotes->Block().password, "secret");
  EXPECT_EQ(CString("alice"), GetLoginUserName(nullptr));
  EXPECT_EQ(CString("secret"), GetLoginPassword(quotes));
}

}  // namespace
}  // namespace frametest
