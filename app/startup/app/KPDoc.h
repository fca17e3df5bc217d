// The page document: the document of every page window. Its file is the page file
// <page name>.qte: the view count (16 bits), the format word, the state of every view in
// the document's view order (a split view's record holds its units), then the page frame's
// own state.
#pragma once

#include "platform/platform.h"

class CPageRecord;

// SavePageFile modes (only the low 16 bits of a mode count).
enum PageSaveMode {
  PAGE_SAVE_UNLESS_PROTECTED = 1,  // written when the record exists and is not protected
  PAGE_SAVE_ALWAYS = 2,            // written when the record exists, protected or not
  PAGE_SAVE_AND_CLOSE = 4,         // as 1, then the document closes when SaveModified agrees
};

// The format word written into page files. A page with analysis units or a multi-chart grid
// writes the later format of the page views (PAGE_FORMAT_UNIT_CONTENT), which also keeps
// what the units show; earlier files stay readable.
#define PAGE_FILE_FORMAT 4

class CKPDoc : public CDocument {
  DECLARE_DYNCREATE(CKPDoc)
 protected:
  CKPDoc();

 public:
  ~CKPDoc() override;

  void Serialize(CArchive& ar) override;
  // Reads a page file with the page-ready flag cleared. A damaged file (an exception while
  // reading) fails the open and is kept, with an error line in the run log.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  BOOL OnNewDocument() override;
  // Saves the page to its file in the page folder (PageSaveMode); TRUE when saved (mode 4:
  // always TRUE).
  virtual BOOL SavePageFile(const CPageRecord* pRecord, int nMode);

  // The views that have a record of their own, in the document's order: every view except
  // those inside another view of the document (the units of a split page).
  void GetRecordedViews(CPtrArray& views);

  // Cleared when a page file's view count does not match the document's views.
  BOOL m_bLoaded = TRUE;

 protected:
  afx_msg void OnPageClose();
  afx_msg void OnPageSave();
  afx_msg void OnPageSaveAs();
  // Remembers the document's path as the last opened page ("System", "LastOpenDoc").
  void RememberLastPage();

  DECLARE_MESSAGE_MAP()
};
