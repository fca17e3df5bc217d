// The ticker's settings as a fresh installation's program holds them before it reads the
// profile: the record's defaults and no field list yet.
#pragma once

#include "info/web/DynNewsSettings.h"

inline void FreshDynNewsSettings() {
  GetDynNewsSettings() = DynNewsSettings::Defaults();
  GetDynNewsFields().clear();
}
