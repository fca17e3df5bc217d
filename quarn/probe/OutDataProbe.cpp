// A plug-in data library for the tests. Code 1 answers the input text's length; code 2
// copies the input text, upper-cased, into the context's buffer (a COutDataBuffer) through
// that buffer's own allocation; code 3 answers the input's data size. Other codes answer -1.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/files/OutDataBuffer.h"

extern "C" __attribute__((visibility("default"))) int GetOutData(COutDataBuffer* input, void* context,
                                                                 intptr_t code) {
  if (!input) return -1;
  const char* text = static_cast<const char*>(input->m_pData);
  switch (code) {
    case 1:
      return text ? int(std::strlen(text)) : 0;
    case 2: {
      auto* out = static_cast<COutDataBuffer*>(context);
      if (!out || !text) return 0;
      const size_t n = std::strlen(text) + 1;
      out->m_pData = out->m_pfnAlloc ? out->m_pfnAlloc(intptr_t(n), 0) : std::calloc(1, n);
      if (!out->m_pData) return 0;
      out->m_nSize = int32_t(n);
      out->m_bOwns = 1;
      for (size_t k = 0; k < n; ++k) static_cast<char*>(out->m_pData)[k] = char(std::toupper((unsigned char)text[k]));
      return 1;
    }
    case 3:
      return input->m_nSize;
    default:
      return -1;
  }
}
