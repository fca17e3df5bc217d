// Umbrella of the layer's system services: files and paths, ini files, the registry stand-in,
// dynamic libraries, threads and synchronisation, processes.
#pragma once

#include "platform/base/base.h"
#include "platform/sys/LastError.h"
#include "platform/sys/PathMap.h"
