// Archives: the first byte picks what is read from the rest (string arrays and lists, object
// lists read as objects of any class, maps, a string, a DWORD array).
#include <cstdint>
#include <set>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {

// Objects read as the elements of a list are the reader's to free. An archive may name the
// same object twice (a back reference), even a list inside itself: each is freed once.
void Free(CObject* object) {
  std::set<CObject*> seen;
  std::vector<CObject*> pending{object};
  while (!pending.empty()) {
    CObject* next = pending.back();
    pending.pop_back();
    if (!next || !seen.insert(next).second) continue;
    if (auto* list = dynamic_cast<CObList*>(next))
      for (POSITION at = list->GetHeadPosition(); at;) pending.push_back(list->GetNext(at));
  }
  for (CObject* o : seen) {
    if (auto* list = dynamic_cast<CObList*>(o)) list->RemoveAll();
  }
  for (CObject* o : seen) delete o;
}

void Read(int kind, CArchive& ar) {
  switch (kind % 7) {
    case 0: {
      CStringArray a;
      a.Serialize(ar);
      break;
    }
    case 1: {
      CObject* object = ar.ReadObject(nullptr);
      Free(object);
      break;
    }
    case 2: {
      CMapStringToString m;
      m.Serialize(ar);
      break;
    }
    case 3: {
      CString s;
      ar >> s;
      break;
    }
    case 4: {
      CDWordArray a;
      a.Serialize(ar);
      break;
    }
    case 5: {
      CStringList l;
      l.Serialize(ar);
      break;
    }
    default: {
      CObList l;
      l.Serialize(ar);
      auto* root = new CObList;  // freed with the elements, which may name each other
      for (POSITION at = l.GetHeadPosition(); at;) root->AddTail(l.GetNext(at));
      l.RemoveAll();
      Free(root);
      break;
    }
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(archive)(const uint8_t* data, size_t size) {
  fuzz::Input in{data, size};
  const int kind = in.Byte();
  std::vector<BYTE> bytes(in.data, in.data + in.size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    Read(kind, ar);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
