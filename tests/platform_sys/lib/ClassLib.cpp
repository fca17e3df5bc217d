// A library that registers a run-time class of its own, for the class registry's unload test.
#include "platform/base/Object.h"

class CQuelboLibraryClass : public CObject {
  DECLARE_DYNAMIC(CQuelboLibraryClass)
};
IMPLEMENT_DYNAMIC(CQuelboLibraryClass, CObject)
