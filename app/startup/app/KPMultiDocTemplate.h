// The page template: a document/frame/view triple of one page kind, registered under its
// template command id (PageTemplateMap.h). It opens page files into page frames that carry
// their page record from the start.
#pragma once

#include "platform/platform.h"

class CKPChildFrame;
class CPageRecord;

class CKPMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CKPMultiDocTemplate)
 public:
  CKPMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
  ~CKPMultiDocTemplate() override;

  // The framework's own open (no page record, no automatic connection start).
  using CMultiDocTemplate::OpenDocumentFile;
  // Opens a page file (or a new untitled page for null) into a new page frame that gets the
  // record before its window exists; the frame then starts the automatic connection. A
  // missing or unreadable file opens nothing and says nothing.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible, const CPageRecord* pRecord);
  // Creates the frame class for the document, hands it the record (without re-titling) and
  // loads it with the template's resource; null when there is no frame class or loading fails.
  virtual CFrameWnd* CreatePageFrame(CDocument* pDoc, CFrameWnd* pOther, const CPageRecord* pRecord);
  // The document name and the untitled count + 1, or the framework's untitled text.
  void SetDefaultTitle(CDocument* pDocument) override;
  // Activates the open frame of the record's page, else opens its page file; the page frame
  // or null.
  virtual CKPChildFrame* OpenPage(const CPageRecord* pRecord);
  // Opens a new untitled page and answers the active page frame; the document goes to
  // *ppDocument when given.
  virtual CKPChildFrame* NewPage(CDocument** ppDocument);
};

// The message box of a page document that cannot be made (string 61700).
void ReportNoPageDocument();
