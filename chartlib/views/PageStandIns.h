// Stand-ins for the chart pages that the page factory installs besides the technical-analysis
// and the chart pages built so far. The pages themselves belong to the special-chart
// part of the program; until those are built, these keep what the factory hands them so that
// opening pages can be exercised. Each is a pane container with the constructor the factory
// uses.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "chartlib/panes/CutTechAnalysis.h"
#include "formula/batch/PageParams.h"

#include <new>

class CCutGannAnalysis : public CCutBase {
 public:
  CCutGannAnalysis(CViewObject* pView, const StockRecord* pStock);
  void SetPageParams(const PageParams* pParams);
  PageParams m_Params{};

  // A test switch: the next allocations fail.
  static void* operator new(size_t nSize, const std::nothrow_t&) noexcept;
  static void* operator new(size_t nSize) { return ::operator new(nSize); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static int s_nFailAllocations;
};
