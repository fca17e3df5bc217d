/*
 * Keeps a linked list of run-time classes, through which objects are identified and created by
 * name. Each AFX_CLASSINIT object puts its class at the head during static initialisation, and the
 * list operations take the registry's lock. Type checks follow the separate base-class chain and
 * need no lock.
 */
#include "platform/base/Object.h"

#include <cstring>
#include <mutex>

#include "platform/base/ClassRegistry.h"

namespace {

struct Registry {
  std::mutex lock;
  CRuntimeClass* head = nullptr;
};

// A local static is built on first use, so classes can register from other source files whatever
// order their statics are initialised in.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  pNewClass->m_pNextClass = r.head;
  r.head = pNewClass;
}

std::vector<CRuntimeClass*> QTakeClassesIn(const std::vector<QAddressRange>& ranges) {
  std::vector<CRuntimeClass*> taken;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // link is the pointer leading to the current class, so removal needs no special case for the
  // head. Ranges are half-open, and taken classes keep their list order.
  for (CRuntimeClass** link = &r.head; *link;) {
    CRuntimeClass* c = *link;
    const auto at = reinterpret_cast<std::uintptr_t>(c);
    bool inside = false;
    for (const QAddressRange& range : ranges) inside = inside || (at >= range.first && at < range.second);
    if (!inside) {
      link = &c->m_pNextClass;
      continue;
    }
    *link = c->m_pNextClass;
    c->m_pNextClass = nullptr;
    taken.push_back(c);
  }
  return taken;
}

void QPutClassesBack(const std::vector<CRuntimeClass*>& classes) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Pushing at the head from last to first restores the taken order: A, B goes back as A, B, ahead
  // of whatever is registered now.
  for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
    (*it)->m_pNextClass = r.head;
    r.head = *it;
  }
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // The most recently added class wins when names are equal.
  for (CRuntimeClass* c = r.head; c; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void CObject::Serialize(CArchive&) {}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return (pObject && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}
