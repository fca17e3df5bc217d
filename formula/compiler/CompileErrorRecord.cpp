/*
 * Copies non-empty error texts to the heap and deletes them with the record.
 */
#include "formula/compiler/CompileErrorRecord.h"

CompileErrorRecord::CompileErrorRecord(int c, int p1, int p2, LPCSTR t1, LPCSTR t2)
    : code(c), position1(p1), position2(p2) {
  if (t1 && *t1) text1 = new CString(t1);
  if (t2 && *t2) text2 = new CString(t2);
}

CompileErrorRecord::~CompileErrorRecord() {
  delete text1;
  delete text2;
}
