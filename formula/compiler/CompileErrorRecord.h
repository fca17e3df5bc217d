// One error of a compilation (or of an evaluation that reports its errors).
#pragma once

#include "platform/platform.h"

class CompileErrorRecord {
 public:
  int code;
  int position1;  // byte offsets in the source; -1 when unknown
  int position2;
  CString* text1 = nullptr;  // owned; null when empty
  CString* text2 = nullptr;

  CompileErrorRecord(int code, int position1, int position2, LPCSTR text1, LPCSTR text2);
  ~CompileErrorRecord();
  CompileErrorRecord(const CompileErrorRecord&) = delete;
  CompileErrorRecord& operator=(const CompileErrorRecord&) = delete;

  CString GetText1() const { return text1 ? *text1 : CString(); }
  CString GetText2() const { return text2 ? *text2 : CString(); }
};
