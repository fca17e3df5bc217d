# The walk through every menu item (Journeys.EveryMenuItem, and Journeys.OtherFamilies, which
# reads its table), shared among entries that run side by side: each walks a part of the menus
# on a program of its own, in a folder of its own (a folder's run starts it anew). The main
# journeys entry leaves the walk to them.
set(QUELBO_MENU_WALK_FILTER "Journeys.EveryMenuItem:Journeys.OtherFamilies")
list(APPEND JOURNEYS_NAMED Journeys.EveryMenuItem Journeys.OtherFamilies)
# The 技术 menu's analysis reports, each with its prompts and its progress, walk apart from the
# rest of that menu, and so do its periods and its days of intraday pages, which a report greys
# and a chart page each turns to.
set(QUELBO_MENU_WALK_REPORTS "29896,29870,29897,29918,29913,29914,29915,29916")
set(QUELBO_MENU_WALK_PERIODS "29844,29845,29846,29847,29848,29849,29850,29851,29852,29858,29937,29938,29939,29940,29941,29942,29943,29944,29945")
# name, then the walk's part: the menus by their place on the bar (m: the other markets' items),
# the items it chooses only or leaves to another entry, and its measured seconds (COST, as the
# other entries').
set(QUELBO_MENU_WALK_PARTS
  "system|0|||115"
  "quotes|1|||72"
  "analysis_reports|2|${QUELBO_MENU_WALK_REPORTS}||66"
  "analysis|2||${QUELBO_MENU_WALK_REPORTS},${QUELBO_MENU_WALK_PERIODS}|55"
  "analysis_periods|2|${QUELBO_MENU_WALK_PERIODS}||76"
  "info_help|3,6|||80"
  "tools|4|||95"
  "windows|5|||42"
  "markets|m|||47")
foreach(part IN LISTS QUELBO_MENU_WALK_PARTS)
  string(REPLACE "|" ";" fields "${part}")
  list(GET fields 0 name)
  list(GET fields 1 titles)
  list(GET fields 2 only)
  list(GET fields 3 skip)
  list(GET fields 4 cost)
  set(test journeys_menus_${name})
  add_test(NAME ${test} COMMAND test_journeys --gtest_filter=${QUELBO_MENU_WALK_FILTER})
  # The lists' commas are no CMake list separators; each entry's environment is one list.
  set(environment
    "TZ=Asia/Shanghai" "ASAN_OPTIONS=detect_leaks=0"
    "QUELBO_JOURNEYS_MENU_TITLES=${titles}"
    "QUELBO_JOURNEYS_OUT=${CMAKE_BINARY_DIR}/journeys-menus-${name}-out")
  if(only)
    list(APPEND environment "QUELBO_JOURNEYS_MENU_ONLY=${only}")
  endif()
  if(skip)
    list(APPEND environment "QUELBO_JOURNEYS_MENU_SKIP=${skip}")
  endif()
  # The limit only stops a hang: each item's waits are bounded.
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1500 COST ${cost})
endforeach()
