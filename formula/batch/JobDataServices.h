// The program's answers to the data services of CKPDataSource (the security record, the
// price unit and decimals, the local K-lines, the finance figures and the live quote).
//
// The calculation jobs run on their own threads while the user-interface thread keeps
// changing the program's tables (answers from the servers replace finance figures and
// quotes), so the figures a job needs are copied when the job starts: every security's
// record, units and finance figures, and the quotes of the stock range. The job's threads
// answer from that copy; the thread that installed the services answers from the tables
// themselves. The K-lines come from the local store through a reader per thread.
#pragma once

#include <vector>

#include "platform/platform.h"

class StockRecord;

// Installs the services (on the user-interface thread, once the markets are read).
void InstallJobDataServices();
// Whether the installed data services are these.
bool JobDataServicesInstalled();
// Copies the figures for the job about to start; `range` is the job's stock range, whose
// live quotes are copied too. Does nothing unless the services are installed.
void TakeJobDataSnapshot(const std::vector<StockRecord*>& range);
// The service routine itself (for tests that call it directly).
LRESULT JobDataService(WPARAM command, LPARAM arg);
