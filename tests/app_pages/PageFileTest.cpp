// The page file: what a page document writes, how it reads a file back into a page, and what
// is left when a file does not fit or is damaged.
#include <gtest/gtest.h>

#include <string>

#include "PageTestUtil.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/PageFrame.h"
#include "views/pagefiles/PageRecord.h"
#include "core/base/Paths.h"
#include "core/securities/PageParams.h"
#include "frames/DataSide.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The four bytes as they lie in memory, which is how an archive writes a DWORD: 0x46524D31 becomes
// 31 4D 52 46.
std::string Word32(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The view base's part of a view whose page kind and mode are 0 and whose page parameters
// are all zero.
std::string EmptyViewBasePart() {
  // The bytes come from a real archive rather than a literal, so the string and the page
  // parameters are encoded just as they are in a page file.
  CMemFile file;
  {
    // The archive lives in an inner scope because its destructor flushes the buffer; read any
    // earlier, the memory file could still lack bytes.
    CArchive ar(&file, CArchive::store);
    ar << INT32(0) << INT32(0);
    PageParams params;
    params.Clear();
    params.Serialize(ar);
    // No content class, no page object, no page id, no table, outside any link group.
    ar << CString() << BYTE(0) << INT32(-1) << BYTE(0) << WORD(0xFFFF);
  }
  file.SeekToBegin();
  std::string bytes(size_t(file.GetLength()), '\0');
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// The name also decides the file path, so tests that use different names keep their files apart.
CPageRecord Record(LPCSTR name, int nProtected = 0) {
  CPageRecord record;
  record.m_strName = name;
  record.m_bNoOverwrite = nProtected;
  return record;
}

class PageFile : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    m_pSplit = AddTemplate(kSplitTemplate);
  }
  // A new page with one view (or two), its states set.
  CDocument* NewPage(DWORD dwFirst, DWORD dwFrame) {
    CDocument* pDoc = m_pSplit->OpenDocumentFile(nullptr, TRUE, nullptr);
    // Queued work of the new page runs before its states are set, so it cannot disturb them
    // afterwards.
    PumpUntilIdle();
    ViewOf(pDoc)->m_dwState = dwFirst;
    FrameOf(pDoc)->m_dwFrameState = dwFrame;
    return pDoc;
  }
  CKPMultiDocTemplate* m_pSplit = nullptr;
};

TEST_F(PageFile, ATwoViewPageIsItsCountTheFormatTheViewsInOrderAndTheFrame) {
  CDocument* pDoc = NewPage(0x11111111, 0x46524D31);
  CStateView* pSecond = AddView(pDoc);
  ASSERT_NE(nullptr, pSecond);
  // A page view takes the frame's security when it is created; this one shows none.
  PageParams none;
  none.Clear();
  pSecond->SetPageParams(&none);
  pSecond->m_dwState = 0x22222222;
  // Cleared first, so that the value checked after the save must have been set by the save itself.
  // The reopening test does the same for reading.
  PageFormatVersion = 0;
  CPageRecord record = Record("TwoViews");
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_ALWAYS));
  EXPECT_EQ(PAGE_FILE_FORMAT, PageFormatVersion);
  const std::string view = EmptyViewBasePart();
  // The head is two 16-bit words, low byte first: 2 views, then format 4. The length 4 is passed
  // because the literal contains zero bytes, at which the string would otherwise end.
  EXPECT_EQ(std::string("\x02\x00\x04\x00", 4) + view + Word32(0x11111111) + view + Word32(0x22222222) +
                Word32(0x46524D31),
            ReadFileBytes(record.GetFilePath(".qte")));
}

TEST_F(PageFile, ASavedPageReopensWithItsViewAndFrameState) {
  CDocument* pDoc = NewPage(0xCAFE0001, 0x46524D32);
  CPageRecord record = Record("RoundTrip");
  // The page is closed with the save, so the reopened one starts from new objects. Their words
  // begin at 0 and 0x5A5A0001, and the values checked below can only come from the file.
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  EXPECT_EQ(0, OpenPageCount());

  PageFormatVersion = 0;
  CDocument* pOpened = m_pSplit->OpenDocumentFile(record.GetFilePath(".qte"), TRUE, &record);
  PumpUntilIdle();
  ASSERT_NE(nullptr, pOpened);
  EXPECT_EQ(PAGE_FILE_FORMAT, PageFormatVersion);
  EXPECT_EQ(0xCAFE0001u, ViewOf(pOpened)->m_dwState);
  EXPECT_EQ(0x46524D32u, FrameOf(pOpened)->m_dwFrameState);
  EXPECT_EQ(record.GetFilePath(".qte"), pOpened->GetPathName());
  EXPECT_FALSE(pOpened->IsModified());
}

TEST_F(PageFile, AViewCountThatDoesNotFitReadsOnlyTheHeadKeepsTheFileAndIsNamedInTheRunLog) {
  CDocument* pDoc = NewPage(0x0BADF00D, 0x46524D33);
  AddView(pDoc);
  const CString path = Record("CountThree").GetFilePath(".qte");
  const std::string view = EmptyViewBasePart();
  // The file holds three whole views for a page that has two, so the count in its head already
  // rules it out.
  WriteFileBytes(path, std::string("\x03\x00\x04\x00", 4) + view + Word32(1) + view + Word32(2) + view + Word32(3));
  EXPECT_FALSE(pDoc->OnOpenDocument(path));
  // The read counter shows that the views were never asked to load, which the unchanged state word
  // alone would not prove.
  EXPECT_EQ(0, ViewOf(pDoc, 0)->m_nReads);
  EXPECT_EQ(0, ViewOf(pDoc, 1)->m_nReads);
  EXPECT_EQ(0x0BADF00Du, ViewOf(pDoc, 0)->m_dwState);
  EXPECT_TRUE(FileExists(path));
  EXPECT_NE(std::string::npos, ReadFileBytes(GetRunLogPath()).find("CountThree.qte"));

  // Through the template the page does not open at all.
  const int nOpen = OpenPageCount();
  CPageRecord record = Record("CountThree");
  EXPECT_EQ(nullptr, m_pSplit->OpenDocumentFile(path, TRUE, &record));
  PumpUntilIdle();
  // The page made at the start is still open, so the count is compared with the one before the
  // attempt and not with zero.
  EXPECT_EQ(nOpen, OpenPageCount());
  EXPECT_TRUE(FileExists(path));
}

TEST_F(PageFile, ADamagedPageFileFailsToOpenStaysOnDiskAndIsNamedInTheRunLog) {
  CDocument* pDoc = NewPage(0x12345678, 0x46524D34);
  CPageRecord record = Record("Damaged");
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  const CString path = record.GetFilePath(".qte");
  std::string bytes = ReadFileBytes(path);
  // Cut inside the view's own word.
  const std::string cut = bytes.substr(0, bytes.size() - 6);
  // The file ends with the view's word and the frame's word, four bytes each. Dropping six leaves
  // two bytes of the view's word, so the head and the view base's part are still whole when
  // reading fails.
  WriteFileBytes(path, cut);

  EXPECT_EQ(nullptr, m_pSplit->OpenDocumentFile(path, TRUE, &record));
  PumpUntilIdle();
  EXPECT_EQ(0, OpenPageCount());
  // The failed open must neither delete nor rewrite the file, so the cut bytes are compared in
  // full.
  EXPECT_EQ(cut, ReadFileBytes(path));
  EXPECT_NE(std::string::npos, ReadFileBytes(GetRunLogPath()).find("Damaged.qte"));
  EXPECT_EQ(1, IsPageReady());
}

TEST_F(PageFile, SaveModesWriteByTheRecordsProtection) {
  struct Case {
    int nProtected;
    int nMode;
    BOOL bResult;
    bool bWritten;
  } cases[] = {
      {0, PAGE_SAVE_UNLESS_PROTECTED, TRUE, true}, {1, PAGE_SAVE_UNLESS_PROTECTED, FALSE, false},
      {1, PAGE_SAVE_ALWAYS, TRUE, true},           {0, 3, FALSE, false},
      {1, 0x10000 | PAGE_SAVE_ALWAYS, TRUE, true}, {0, 0x10000, FALSE, false},
  };
  CDocument* pDoc = NewPage(7, 8);
  int n = 0;
  // Bit 0x10000 does not select a save by itself: beside PAGE_SAVE_ALWAYS even the protected
  // record is written, alone nothing is. Mode 3 writes nothing either.
  for (const Case& c : cases) {
    // Each row has its own file, Mode0 to Mode5, so a file left by an earlier row cannot pass for
    // this one. The counter has already moved on in the failure messages, where 1 stands for
    // Mode0.
    CPageRecord record = Record(("Mode" + std::to_string(n++)).c_str(), c.nProtected);
    EXPECT_EQ(c.bResult, static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, c.nMode)) << n;
    EXPECT_EQ(c.bWritten, FileExists(record.GetFilePath(".qte")) != FALSE) << n;
  }
  // Without a record there is no path to write to, and the save fails. PAGE_SAVE_AND_CLOSE, in the
  // next test, accepts a null record because it still closes the page.
  EXPECT_FALSE(static_cast<CKPDoc*>(pDoc)->SavePageFile(nullptr, PAGE_SAVE_ALWAYS));
}

TEST_F(PageFile, SaveAndCloseClosesTheProtectedPageWithoutWritingIt) {
  CDocument* pDoc = NewPage(7, 8);
  CPageRecord record = Record("Closing", 1);
  // TRUE here means that the page was closed, not that a file was written: the record is protected
  // and no file appears.
  EXPECT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  EXPECT_EQ(0, OpenPageCount());
  EXPECT_FALSE(FileExists(record.GetFilePath(".qte")));

  // The first document went with its page, so the null record needs a new one.
  pDoc = NewPage(7, 8);
  EXPECT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(nullptr, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  EXPECT_EQ(0, OpenPageCount());
}

TEST_F(PageFile, TheDefaultQuotePageIsSavedOnlyWhileItShowsATechnicalAnalysisPage) {
  CKPMultiDocTemplate* pQuote = AddTemplate(kQuoteTemplate);
  CPageRecord quote = Record("Quote");
  // The id is set before opening, and the assertion below checks that it has arrived in the
  // frame's own record.
  quote.m_nTemplateId = kQuoteTemplate;
  CDocument* pDoc = pQuote->OpenDocumentFile(nullptr, TRUE, &quote);
  ASSERT_NE(nullptr, pDoc);
  ASSERT_EQ(kQuoteTemplate, FrameOf(pDoc)->m_PageRecord.m_nTemplateId);
  PageParams params;
  params.Clear();
  // One page stays open and only its parameters change, so the type alone decides. Type 5 is saved
  // as QuoteType5, while type 6, just past the pair, gives FALSE and no file.
  for (int nType : {0, 4, 5, 6}) {
    params.type = nType;
    ViewOf(pDoc)->SetPageParams(&params);
    CPageRecord record = Record(("QuoteType" + std::to_string(nType)).c_str());
    const bool bSaved = nType == 4 || nType == 5;
    EXPECT_EQ(bSaved, static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_ALWAYS) != FALSE) << nType;
    EXPECT_EQ(bSaved, FileExists(record.GetFilePath(".qte")) != FALSE) << nType;
  }
  // Other pages are saved whatever they show.
  CDocument* pSplit = NewPage(1, 2);
  CPageRecord record = Record("SplitType0");
  EXPECT_TRUE(static_cast<CKPDoc*>(pSplit)->SavePageFile(&record, PAGE_SAVE_ALWAYS));
}

}  // namespace
