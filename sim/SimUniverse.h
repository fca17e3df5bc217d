// The simulator's universe: the markets of every group (Shanghai, Shenzhen, blocks, Hong
// Kong, futures, overseas, foreign exchange) with their sub-types, trading sessions and a
// few thousand securities with GBK names and codes, the same for the same seed. The market
// initialisation serves it and the market day (SimMarketDay.h) trades it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/securities/MarketSubType.h"
#include "core/securities/StockKey.h"

struct SimSecurity {
  std::string code;  // at most 6 characters
  std::string name;  // GBK, at most 16 bytes
  INT32 close;       // the previous close, in the sub-type's price units
  UINT32 volume;     // the average volume of a day
};

struct SimSubType {
  MarketSubType record;
  std::vector<SimSecurity> securities;
};

struct SimInitMarket {
  const char* name;  // GBK
  WORD type;
  std::vector<SimSubType> subTypes;
};

class CSimUniverse {
 public:
  CSimUniverse(unsigned seed, INT32 date);

  const std::vector<SimInitMarket>& Markets() const { return m_markets; }
  unsigned Seed() const { return m_seed; }
  INT32 Date() const { return m_date; }

  struct Listing {
    const SimInitMarket* market = nullptr;
    const SimSubType* subType = nullptr;
    const SimSecurity* security = nullptr;
  };
  // The security of a key (the sub-type's full type word and the code, blank-padded or
  // cut at a zero byte); false when the universe does not list it.
  bool Find(const StockKey& key, Listing& listing) const;
  // Every security of the universe, market by market, sub-type by sub-type.
  std::vector<StockKey> AllKeys() const;
  // The first security of a sub-type (its full type word); a zero key when there is none.
  StockKey FirstKeyOfType(WORD type) const;
  // The next trading day: its date and each security's previous close (by the sub-type's full
  // type word and the code; a security not named keeps its close).
  void StartDay(INT32 date, const std::map<std::pair<WORD, std::string>, INT32>& closes);

 private:
  unsigned m_seed;
  INT32 m_date;
  std::vector<SimInitMarket> m_markets;
  std::map<std::pair<WORD, std::string>, Listing> m_index;
};

// The Hong Kong warrants (sub-type 0x2103): the i-th is written on the main-board share at
// the index SimHKWarrantUnderlying gives, a call for even i, a put for odd i.
constexpr int kSimHKWarrantCount = 40;
inline size_t SimHKWarrantUnderlying(size_t i, size_t nShares) { return nShares ? (i * 7) % nShares : 0; }
inline bool SimHKWarrantIsCall(size_t i) { return i % 2 == 0; }

// The code of a key as the universe writes it: trailing blanks and what follows a zero byte cut.
std::string SimCodeOfKey(const StockKey& key);

// The system blocks of the markets: one block per trade that ends the names of the A shares of
// both exchanges (the name's last two characters), its members those shares in market order;
// by name, in GBK byte order. The block transfer hands them out as block files, and the block
// market lists one block index per block under the same name, so that the terminal finds a
// block's index by the block's name.
std::map<std::string, std::vector<StockKey>> SimSystemBlocks(const std::vector<SimInitMarket>& markets);
