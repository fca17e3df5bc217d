// A stand-in of the outside news library for the tests: every GetOutData call appends one
// line to the file that QEVNEWS_STUB_LOG names ("size data-word code context-ok"), so a test
// sees the calls even though the page frees the library after each one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/files/OutDataBuffer.h"

extern "C" __attribute__((visibility("default"))) int GetOutData(COutDataBuffer* input, void* context,
                                                                 intptr_t code) {
  const char* path = std::getenv("QEVNEWS_STUB_LOG");
  if (!path || !input) return 0;
  FILE* f = std::fopen(path, "a");
  if (!f) return 0;
  const int word = input->m_pData ? *static_cast<const uint16_t*>(input->m_pData) : -1;
  const bool contextOk = context && *static_cast<COutDataBuffer**>(context) == input;
  std::fprintf(f, "%d %d %ld %d\n", int(input->m_nSize), word, long(code), contextOk ? 1 : 0);
  std::fclose(f);
  return 1;
}
