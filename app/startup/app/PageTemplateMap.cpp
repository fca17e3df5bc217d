#include "app/startup/app/PageTemplateMap.h"

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "frames/KPChildFrame.h"

namespace {

using TemplateMap = CMap<int, int, CKPMultiDocTemplate*, CKPMultiDocTemplate*>;

// Never destroyed: the application object and its document manager end after every
// function-local object, and still look templates up on their way out.
TemplateMap& Templates() {
  static auto* map = new TemplateMap(10);
  return *map;
}

}  // namespace

void RegisterDocTemplateId(int nId, CKPMultiDocTemplate* pTemplate) {
  if (!pTemplate) return;
  Templates().SetAt(nId, pTemplate);
}

CKPMultiDocTemplate* FindDocTemplate(int nId) {
  CKPMultiDocTemplate* pTemplate = nullptr;
  return Templates().Lookup(nId, pTemplate) ? pTemplate : nullptr;
}

void ClearDocTemplateMap() { Templates().RemoveAll(); }

CKPChildFrame* OpenPageByTemplate(int nId, BOOL bOpen, void* p, void* q, void*) {
  CKPChildFrame* pFrame = nullptr;
  try {
    CWinApp* pApp = AfxGetApp();
    auto* pManager = pApp ? dynamic_cast<CKPDocManager*>(pApp->m_pDocManager) : nullptr;
    if (pManager) pFrame = pManager->OpenPageById(nId, bOpen, p, q);
  } catch (...) {
    return nullptr;
  }
  return pFrame && ::IsWindow(pFrame->GetSafeHwnd()) ? pFrame : nullptr;
}
