// The document class of every page template.
#pragma once

#include "app/startup/app/KPDoc.h"

class CQuelboDoc : public CKPDoc {
  DECLARE_DYNCREATE(CQuelboDoc)
 public:
  CQuelboDoc();
  ~CQuelboDoc() override;

  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;
  // Refuses (FALSE, nothing written) for the default quote page (template id -1) unless its
  // page view shows a technical-analysis page (page types 4 and 5).
  BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
};
