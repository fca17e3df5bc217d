// The row-feed interface of the report tables: grids that are filled step by step from a
// formula list take their rows through it. The feed itself comes with the formula columns;
// until then a table carries the interface and an empty feed state.
#pragma once

class CRowFeed {
 public:
  virtual ~CRowFeed() = default;
};

// The state behind a table's row feed.
struct CRowFeedSource {};
