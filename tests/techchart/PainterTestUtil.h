// Helpers of the painter tests: a canvas with a DC that records the texts drawn on it, a
// figure whose neighbours the test controls, and a page of figure groups.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/objects/TitleTextItem.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/FormulaLineData.h"
#include "platform/platform.h"
#include "tests/TestDibSection.h"
#include "tests/platform_gdi/GdiFixture.h"

namespace paintertest {

struct DrawnText {
  std::string text;
  int x, y;
  COLORREF colour;
};

// A DC that remembers every text drawn through it.
class RecordingDC : public CDC {
 public:
  BOOL TextOut(int x, int y, LPCSTR text, int count) override {
    texts.push_back({std::string(text, count < 0 ? strlen(text) : (size_t)count), x, y, GetTextColor()});
    return CDC::TextOut(x, y, text, count);
  }
  using CDC::TextOut;
  const DrawnText* Find(const std::string& text) const {
    for (const DrawnText& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  std::vector<DrawnText> texts;
};

// A white canvas with a recording DC over it; pictures go to $QUELBO_SNAPSHOT_DIR.
class Canvas : public GdiCanvas {
 public:
  Canvas(int w, int h) {
    Make(w, h);
    cdc.Attach(dc);
  }
  ~Canvas() override {
    cdc.Detach();
    Free();
  }
  void TestBody() override {}
  using GdiCanvas::At;
  using GdiCanvas::Clear;
  using GdiCanvas::Count;
  using GdiCanvas::Row;
  using GdiCanvas::bits;
  void Snapshot(const char* name) const {
    if (const char* dir = getenv("QUELBO_SNAPSHOT_DIR"))
      QSaveBitmapPng(bitmap, (std::string(dir) + "/" + name + ".png").c_str());
  }
  RecordingDC cdc;
};

class FakeAnalysis : public CFigureAnalysisObject {
 public:
  DWORD GetStateBits() const override { return state; }
  DWORD GetKindFlags() const override { return kind; }
  int GetLineCount() const override { return (int)lines.size(); }
  FormulaLineData* GetLine(int i) const override { return lines[(size_t)i]; }
  DWORD state = 0;
  DWORD kind = 1;
  std::vector<FormulaLineData*> lines;
};

class FakeExtremeMark : public CFigureExtremeMark {
 public:
  BOOL AcceptsRecord(int index) const override { return index == value.index; }
  ValueAtIndex GetValue() const override { return value; }
  ValueAtIndex value;
};

class FakeSignal : public CFigureSignalObject {
 public:
  DWORD GetSignalFlags() const override { return flags; }
  int GetSignalCount() const override { return count; }
  void AddSignalFlags(DWORD bits) override { flags |= bits; }
  DWORD flags = 0;
  int count = 0;
};

// A figure whose style, signal, analysis and extreme-mark objects the test sets; a bar rises
// when its close is not below its open.
class Figure : public CKPMinuteFigure {
 public:
  explicit Figure(const RECT& rc) : CKPMinuteFigure(rc) {}
  CFigureSignalObject* GetSignalObject() override { return signal; }
  CFigureAnalysisObject* GetAnalysisObject() override { return analysis; }
  CFigureExtremeMark* GetExtremeMark(int which) override { return marks[which & 1]; }
  BOOL IsRisingAt(int i) override {
    return records && i >= 0 && i < (int)records->size() && (*records)[(size_t)i].m_lClose >= (*records)[(size_t)i].m_lOpen;
  }
  CFigureSignalObject* signal = nullptr;
  CFigureAnalysisObject* analysis = nullptr;
  CFigureExtremeMark* marks[2] = {nullptr, nullptr};
  const std::vector<KLineRecord>* records = nullptr;
};

// The catalogue loaded once, the grid options set as a chart shows them.
inline void LoadCatalogue() {
  InstallDefaultAllocHooks();  // series values of the formula lines
  static bool loaded = false;
  if (!loaded) GetPublicData()->LoadOptionCatalogue();
  loaded = true;
  GetPublicData()->SetOptionBits(DISPLAY_VGRID | DISPLAY_DOTTED_HGRID | DISPLAY_SOLID_HGRID, 0);
}

inline COLORREF NamedColour(const char* name) {
  const ColorItem* item = FindPainterColour(name);
  return item ? item->colour : 0xFFFFFFFF;
}

// A colour as the canvas stores it (0xRRGGBB).
inline uint32_t Px(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// A named item's colour as the canvas stores it.
inline uint32_t NamedPx(const char* name) { return Px(NamedColour(name)); }

// The shared image list as 140 pictures of 16 x 16, picture i in the canvas colour colourOf(i),
// installed for the object's lifetime.
struct TestPictures {
  explicit TestPictures(uint32_t (*colourOf)(int)) {
    images.Create(16, 16, ILC_COLOR24, 0, 0);
    void* bits = nullptr;
    HBITMAP strip = CreateTestDibSection(16 * 140, 16, &bits);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16 * 140; ++x) static_cast<uint32_t*>(bits)[y * 16 * 140 + x] = colourOf(x / 16);
    CBitmap bitmap;
    bitmap.Attach(strip);
    images.Add(&bitmap, (CBitmap*)nullptr);
    saved = GetPublicData()->m_pPictureList;
    GetPublicData()->m_pPictureList = &images;
  }
  ~TestPictures() { GetPublicData()->m_pPictureList = saved; }
  TestPictures(const TestPictures&) = delete;
  TestPictures& operator=(const TestPictures&) = delete;
  CImageList images;
  CImageList* saved = nullptr;
};

}  // namespace paintertest
