/*
 * Keeps a process-wide table from template id to document template, and finds or opens page frames
 * by such an id through the application's document manager. The table holds plain pointers and
 * does not own the templates.
 */
#include "app/startup/PageTemplateMap.h"

#include "app/startup/KPDocManager.h"
#include "app/startup/KPMultiDocTemplate.h"
#include "frames/KPChildFrame.h"

namespace {

using TemplateMap = CMap<int, int, CKPMultiDocTemplate*, CKPMultiDocTemplate*>;

TemplateMap& Templates() {
  // Built on first use, so registration does not depend on the order of static initialisation. The
  // 10 is the map's allocation block, not a limit.
  static TemplateMap map(10);
  return map;
}

}  // namespace

void RegisterDocTemplateId(int nId, CKPMultiDocTemplate* pTemplate) {
  if (!pTemplate) return;
  // Registering an id again replaces the earlier template.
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
  // A frame whose window is already destroyed is reported as null, like a failed open.
  return pFrame && ::IsWindow(pFrame->GetSafeHwnd()) ? pFrame : nullptr;
}
