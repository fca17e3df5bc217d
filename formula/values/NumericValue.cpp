/*
 * Fills a numeric value's cells from a packed float record or from another numeric value; copying
 * goes through the getters, so cells unset in the source become stored zeros here.
 */
#include "formula/values/NumericValue.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CNumericValue, CValue)

void CNumericValue::SetFromTriple(const BYTE* record) {
  if (!record) return;
  float a, b, c;
  std::memcpy(&a, record, 4);
  std::memcpy(&b, record + 4, 4);
  std::memcpy(&c, record + 8, 4);
  m_number = c;
  m_second = b;
  m_third = a;
}

void CNumericValue::CopyNumbers(CValue* other) {
  if (!other || !other->TestFlags(NumericValueFlag)) return;
  auto* n = static_cast<CNumericValue*>(other);
  m_number = n->GetValue(nullptr);
  m_second = n->GetSecond();
  m_third = n->GetThird();
  m_fourth = n->GetFourth();
}
