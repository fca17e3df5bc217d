// Helpers shared by the local data store tests.
#pragma once

#include <string>

// GBK bytes of a UTF-8 text (the tests write their Chinese texts in UTF-8).
std::string Gbk(const char* utf8);

// The temporary installation that every test of this binary runs in (QUELBO_HOME),
// made before the first test. Its profile sets the data root to "行情数据" inside it.
const std::string& TestHome();
// The data root on disk (UTF-8), with a trailing '/'.
std::string TestDataRoot();
