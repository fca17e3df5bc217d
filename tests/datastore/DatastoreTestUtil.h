// Helpers shared by the local data store tests.
#pragma once

#include <string>

// GBK bytes of a UTF-8 text (the tests write their Chinese texts in UTF-8).
std::string Gbk(const char* utf8);
