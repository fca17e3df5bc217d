// The exports of the formula component, as the program's loader binds them by name. Each
// passes its arguments on to the component object; the entry points that are not built yet
// answer 0.
#include "quarn/kestrom/KestromComponent.h"

#define KESTROM_EXPORT extern "C" __attribute__((visibility("default")))

KESTROM_EXPORT void* QevOpenExpress(void* pFirst, void* pSecond) {
  try {
    return CKestromComponent::Get().OpenExpress(pFirst, pSecond);
  } catch (...) {
    return nullptr;
  }
}

KESTROM_EXPORT int QevOpenCompile(void* pFirst, void* pSecond, void* pThird) {
  return CKestromComponent::Get().OpenCompile(pFirst, pSecond, pThird);
}

KESTROM_EXPORT int QevCloseCompile(void* pArg) { return CKestromComponent::Get().CloseCompile(pArg); }

KESTROM_EXPORT int QevOnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  try {
    return CKestromComponent::Get().OnMessage(nMessage, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

KESTROM_EXPORT int KPShowExpression(void* /*pArg*/) { return 0; }

KESTROM_EXPORT int KPFindExpression(void* /*pArg*/) { return 0; }

KESTROM_EXPORT void SetControlColor(int nKind, const void* pColors) {
  CKestromComponent::Get().SetControlColor(nKind, pColors);
}
