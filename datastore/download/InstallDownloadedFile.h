// Installing the whole files that the servers deliver (answers 0x0501-0x0505): each is
// written into its folder and recorded in that folder's DownLoadCfg.cfg, then followed by
// what makes the program use it (the finance and ex-rights tables, the system blocks, the
// client version notice, a help file). Also the installation of received archives.
#pragma once

#include "platform/platform.h"

// Installs a file answer; FALSE when nothing was installed (short answer, refused path,
// unknown security, failed write).
BOOL InstallDownloadedFile(const BYTE* pAnswer, int nLength);
// The actions after a file of that name was written into the settings folder: the block
// conversion once both system-block files are there, the client-version notice.
void AfterFileInstalled(LPCSTR pszFileName);
// "curfinance.fin" and "exright.dat" into the tables in memory (and their settings-folder
// files); FALSE for another name or data that holds nothing.
BOOL InstallFinanceOrExRights(const BYTE* pData, int nLength, LPCSTR pszFileName);
// Forgets which system-block file has arrived: a half pair of a session that ends converts
// nothing later.
void ForgetSystemBlockArrivals();

// Unpacks a received archive into a folder (made when missing); an archive with an entry
// that would land outside it is refused whole. FALSE on failure.
BOOL InstallReceivedArchive(LPCSTR pszArchive, LPCSTR pszFolder);
