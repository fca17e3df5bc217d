// CObject: the root of the class library's object hierarchy. Collections and the
// framework's classes derive from it; objects of it are not copied.
#pragma once

#include "platform/base/WinTypes.h"

class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};
