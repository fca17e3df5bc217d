// Umbrella of the layer's base area: types, strings, collections, time, code pages.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/Rect.h"
#include "platform/base/String.h"
#include "platform/base/Object.h"
#include "platform/base/Exception.h"
#include "platform/base/Array.h"
#include "platform/base/List.h"
#include "platform/base/Map.h"
#include "platform/base/CodePage.h"
#include "platform/sys/File.h"
#include "platform/sys/MemFile.h"
#include "platform/sys/Archive.h"
