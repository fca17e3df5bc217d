// Answers that carry whole files (configuration files, blocks, plug-ins and formulas, the
// data files, the archives of the user folders, the server's configuration text) and the
// offering of answers to the local data store. Every count and length of an answer is checked
// against what arrived, and names from a server are accepted only inside their folder.
#pragma once

#include <vector>

#include "platform/platform.h"

// A name that stays inside its folder: no folder part, no drive, not "." or "..".
BOOL IsPlainFileName(LPCSTR pszName);
// A relative path that stays inside the installation folder ("Setting\a.ini").
BOOL IsInstallationRelativePath(LPCSTR pszPath);
// A file (not a folder) of that path exists.
BOOL IsExistingFile(LPCSTR pszPath);

// The date of the Shanghai market when the Shenzhen market carries the same, else 0.
INT32 CommonTradingDate();
// The date of the Shanghai market, 0 without one.
INT32 ShanghaiMarketDate();
// Records the Shanghai market's date as the last update of a received data file
// ("LastUpdated"). A file that arrives before the market record (the finance and ex-rights
// transfers can come first) waits: its date is written by the first WritePendingMarketDates
// that finds the market's date, so that a 0 never stands for a file that did arrive.
void WriteMarketDateWhenKnown(LPCSTR pszName);
void WritePendingMarketDates();

// Writes every key of a section of an in-memory ini text into a file.
void CopyIniSection(LPCSTR pszSection, LPCSTR pszTarget, const char* pText, int nLength);
// 0x0405: the server's configuration text into the file it names; 1.
int HandleServerConfigAnswer(const BYTE* pAnswer, int nLength);
// 0x0408 (requester key 27190): a block file into the Block folder; the page frame is then
// told to reload the block ("Compile Drag Data" 4101 with the block's name).
BOOL SaveBlockFileAnswer(const BYTE* pAnswer, int nLength, CWnd* pFrame);
// 0x0708: a plug-in into the ExternDll folder in its split layout, or a ".fun" imported by
// the formula component and then deleted; a ".fun" the component does not import stays in
// the ExternDll folder with an error line, and the answer gives FALSE.
BOOL SaveFormulaFileAnswer(const BYTE* pAnswer, int nLength);
// The split layout of a plug-in answer whose file has nFile bytes (the answer holds them).
std::vector<BYTE> BuildSplitPluginFile(const BYTE* pAnswer, int nFile);
// The bytes to the target path, or to Setting\temp.txt when it is empty; the path written,
// empty when nothing was written.
CString SaveAnswerFile(const BYTE* pBytes, int nLength, LPCSTR pszTarget);
// The data files and transferred files (0x0505, 0x0801, 0x0803, 0x0806, 0x0808, 0x0811,
// 0x0813); FALSE for another type or a refused answer.
BOOL HandleTransferredFileAnswer(const BYTE* pAnswer, int nLength);
// Offers an answer to the local data store (a store command, LocalCommManager.h, whose tag is
// the common trading date and whose option is nValue: the answer's length from the page
// frame); the store's result, or 0.
int StoreAnswerLocally(const BYTE* pAnswer, int nLength, int nValue);

// Forgets the notice-shown flag, the last prompt key and the files waiting for the market's
// date: the session that received them ends.
void ForgetReceivedFileNotices();
