/*
 * Reduces a dated futures code to its product letters and month, by a rule chosen from the market
 * type. The result is built in a local copy, so the output is written only on success and may be
 * the same object as the input.
 */
#include "datastore/files/MonthContractKey.h"

#include <cstring>

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CodeLength(const char* code) {
  int n = 0;
  while (n < 6 && code[n] != 0) ++n;
  return n;
}

// Appends an 'A' after the last character of a code of 1 to 5 characters.
void AppendA(char* code) {
  int n = CodeLength(code);
  if (n >= 1 && n <= 5) code[n] = 'A';
}

}  // namespace

int GetMonthContractKey(const StockKey* pKey, StockKey* pOut) {
  if (pKey == nullptr || pOut == nullptr) return 0;
  const WORD type = pKey->m_wMarketType;
  if ((type & 0xF000) != 0x4000) return 0;
  const char* c = pKey->m_szCode;
  bool allLetters = true;
  for (int i = 0; i < 6; ++i) allLetters = allLetters && IsLetter(c[i]);
  if (allLetters) return 0;

  const int length = CodeLength(c);
  StockKey out = *pKey;
  char* o = out.m_szCode;
  // Zeroing ends short results properly; AppendA relies on it to find the end of the code.
  memset(o, 0, 6);
  o[0] = c[0];

  switch (type & 0xFFF0) {
    case 0x4100:  // Dalian: letter + yymm, or letters + yymm
      if (!IsLetter(c[0])) return 0;
      if (length < 4) {
        o[1] = c[1], o[2] = c[2], o[3] = c[3];
      } else {
        // M0905 becomes M05. A0905 becomes A05, but A0805 has the even year 08 and becomes A05A.
        o[1] = c[3], o[2] = c[4], o[3] = c[5];
        // Soy bean No. 1 contracts of even years are kept apart from the odd ones.
        if (c[0] == 'A' && IsDigit(c[1]) && IsDigit(c[2]) && ((c[1] - '0') * 10 + (c[2] - '0')) % 2 == 0) AppendA(o);
      }
      break;
    case 0x4400:
      if ((type & 0xF) == 1) return 0;
      [[fallthrough]];
    case 0x4200:  // Shanghai
    case 0x4500:
      if (!IsLetter(c[0]) && !IsLetter(c[1])) return 0;
      o[1] = c[1];
      if (length < 5) {
        o[2] = c[2], o[3] = c[3];
      } else {
        // CU0905 becomes CU05: the year digits at positions 2 and 3 are skipped.
        o[2] = c[4], o[3] = c[5];
      }
      break;
    case 0x4300:  // Zhengzhou: letters + ymm
      if (!IsLetter(c[0]) && !IsLetter(c[1])) return 0;
      o[1] = c[1];
      if (length < 5) {
        o[2] = c[2], o[3] = c[3];
      } else {
        // The year is a single digit here: WS905 becomes WS05, and WS805, with an even year,
        // becomes WS05A.
        o[2] = c[3], o[3] = c[4];
        if (((c[0] == 'W' && c[1] == 'S') || (c[0] == 'S' && c[1] == 'R')) && IsDigit(c[2]) && (c[2] - '0') % 2 == 0)
          AppendA(o);
      }
      break;
    case 0x4610:
    case 0x4620: {
      if (length < 2) return 0;
      memset(o, 0, 6);
      int n = 0;
      // Digits are dropped except in the last two places, whatever the number of letters: IF0905
      // becomes IF05.
      for (int i = 0; i < length; ++i) {
        if (!IsDigit(c[i]) || i >= length - 2) o[n++] = c[i];
      }
      break;
    }
    default:
      return 0;
  }
  *pOut = out;
  return 1;
}
