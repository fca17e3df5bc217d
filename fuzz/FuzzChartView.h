// Helper of the fuzz targets whose chart objects take server answers: a view over a real
// window that redraws nothing, with a data provider as a page's view has, and the delivery of
// one record to an object.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/views/ViewObject.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockRecord.h"
#include "formula/values/AllocHooks.h"
#include "fuzz/FuzzAnswers.h"
#include "fuzz/FuzzMarket.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "studies/StudyViewObject.h"

namespace fuzz {

// The installation folder, the allocator of the formula values, the options and the pages'
// market of a stock and an index, as the chart objects need them.
inline void StartChartProgram() {
  Home();
  InstallDefaultAllocHooks();
  GetPublicData()->LoadOptionCatalogue();
  AddChartMarket();
}

class QuietView : public CStudyViewObject {
 public:
  QuietView() {
    SetDataProvider(&provider);
    wnd.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
  }
  void RedrawObject(CKPBase*) override {}
  HWND GetSafeHwnd() override { return wnd.GetSafeHwnd(); }
  CWnd* GetWindow() override { return &wnd; }
  int OnViewCommand(UINT, LPARAM) override { return 1; }
  UINT TrackObjectMenu(int, CKPBase*, UINT, CMenu*, POINT) override { return 0; }

  CWnd wnd;
  CDataProvider provider;
};

// Hands the record to the object as an answer; unless `asItStands`, the record is made the
// object's own first (the current sequence, the object as requester and its security). The
// thread's messages are taken afterwards.
inline void DeliverAnswer(CKPBase* object, CViewObject* view, const StockRecord* stock, bool asItStands,
                          const uint8_t* data, size_t size) {
  std::vector<BYTE> record(data, data + size);
  if (!asItStands) {
    if (record.size() > 2) record[2] = GetPacketSequence();
    const INT32 id = static_cast<INT32>(object->GetId());
    if (record.size() >= 8) std::memcpy(record.data() + 4, &id, 4);
    if (record.size() >= 16) std::memcpy(record.data() + 8, &stock->m_Key, 8);
  }
  const CommNotify notice = ReceivedNotice(record);
  object->OnAnswer(&notice, view);
}

}  // namespace fuzz
