// A file name that does not exist yet, made from a proposed name, and the letter-pair
// text form of raw bytes (so that they can be kept in a text setting).
#pragma once

#include "platform/platform.h"

// The base name and extension (without its dot) of a file name; "临时" and "tmp" for an
// empty name or one with a character that a file name cannot hold.
void SplitTempName(const CString& name, CString& base, CString& extension);
// The name itself when no such file exists, else base + 1, 2, 3 ... + "." + extension.
CString MakeUniqueTempName(const CString& name);
// Two characters per byte read as signed: 'A' + b % 16, then 'A' + b / 16 (truncating).
CString EncodeLetterPairs(const BYTE* bytes, int length);
// EncodeLetterPairs of FE FE FE FE followed by the bytes.
CString EncodeMarkedText(const BYTE* bytes, int length);
