// Umbrella of the layer's system services: files and paths, ini files, the registry stand-in,
// dynamic libraries, threads and synchronisation, processes.
#pragma once

#include "platform/base/base.h"
#include "platform/sys/LastError.h"
#include "platform/sys/PathMap.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/Wait.h"
#include "platform/sys/Thread.h"
#include "platform/sys/Sync.h"
#include "platform/sys/SyncObject.h"
#include "platform/sys/SingleLock.h"
#include "platform/sys/MultiLock.h"
#include "platform/sys/FileApi.h"
#include "platform/sys/FindFile.h"
#include "platform/sys/CrtFile.h"
#include "platform/sys/SysInfo.h"
#include "platform/sys/Profile.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Module.h"
#include "platform/sys/Process.h"
#include "platform/sys/StdioFile.h"
#include "platform/sys/FileFind.h"
