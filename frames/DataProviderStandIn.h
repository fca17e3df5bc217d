// The least data-provider interface the page frame needs until the chart library's own
// provider exists: the two request operations, on the security-code index base. The page
// frame's header takes the chart library's header instead as soon as there is one.
#pragma once

#include "core/CodeHashIndex.h"

class CDataProvider : public CCodeHashIndex {
 public:
  CDataProvider() = default;
  ~CDataProvider() override = default;

  // Chooses the connection kind from the request's header when none is given, then sends.
  virtual void SendRequestRouted(const void* pPacket, int nLength, int nFlags, int nKind) {
    (void)pPacket, (void)nLength, (void)nFlags, (void)nKind;
  }
  // Sends one request record on the connection of the kind.
  virtual void SendRequest(const void* pPacket, int nLength, int nFlags, int nKind) {
    (void)pPacket, (void)nLength, (void)nFlags, (void)nKind;
  }
};
