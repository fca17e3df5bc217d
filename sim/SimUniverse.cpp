#include "sim/SimUniverse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// A text into a zero-padded field, cut at its size.
void CopyName(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Fixed four-byte units (two GBK characters) taken from a pool string.
std::vector<std::string> Units(const char* pool) {
  std::vector<std::string> out;
  for (size_t i = 0, n = std::strlen(pool); i + 4 <= n; i += 4) out.emplace_back(pool + i, 4);
  return out;
}

const char kPlaces[] = "\xBB\xAA\xCF\xC4\xD6\xD0\xD0\xC5\xB6\xAB\xB7\xBD\xB3\xA4\xBD\xAD\xBA\xA3\xCD\xA8\xC4\xCF\xB7\xBD\xBD\xF0\xB5\xD8\xCC\xEC\xBA\xE7\xCD\xF2\xCD\xA8\xBA\xEA\xB4\xEF\xD0\xC2\xBB\xAA\xB9\xE2\xC3\xF7\xB9\xFA\xCC\xA9\xD5\xD0\xC9\xCC\xD0\xCB\xD2\xB5\xC3\xF1\xC9\xFA\xC6\xD6\xBD\xAD\xBD\xF2\xB1\xF5\xBB\xAA\xC1\xAA\xD6\xD0\xD4\xAD\xCE\xF7\xB2\xBF\xB1\xB1\xB7\xBD\xBD\xAD\xC4\xCF\xBA\xFE\xC4\xCF\xB9\xE3\xD6\xDD\xC9\xEE\xBB\xAA\xD4\xC1\xBA\xA3\xC3\xF6\xB6\xAB\xB4\xA8\xCD\xB6\xC0\xB6\xCC\xEC\xBD\xF0\xC9\xBD\xD2\xF8\xBA\xD3\xBA\xE3\xCD\xA8\xD3\xC0\xB0\xB2\xC1\xFA\xCD\xB7\xCC\xA9\xC9\xBD\xBB\xC6\xBA\xD3\xCC\xAB\xBC\xAB\xB7\xEF\xBB\xCB\xB0\xD7\xD4\xC6\xB1\xA6\xB8\xD6\xCA\xD7\xB4\xB4\xD1\xC7\xCC\xA9\xCC\xEC\xBD\xF2\xB4\xF3\xD6\xDA\xC9\xEA\xC4\xDC\xC9\xCF\xCA\xB5\xCD\xE2\xB8\xDF\xBD\xF5\xBD\xAD\xD5\xF1\xBB\xAA\xD0\xC2\xB6\xBC\xB0\xB2\xBB\xD5\xD7\xCF\xBD\xF0";  // 华夏中信东方长江海通南方金地天虹万通宏达新华光明国泰招商兴业民生浦江津滨华联中原西部北方江南湖南广州深华粤海闽东川投蓝天金山银河恒通永安龙头泰山黄河太极凤凰白云宝钢首创亚泰天津大众申能上实外高锦江振华新都安徽紫金
const char kTrades[] = "\xD2\xF8\xD0\xD0\xD6\xA4\xC8\xAF\xBF\xC6\xBC\xBC\xB5\xE7\xD7\xD3\xD2\xBD\xD2\xA9\xC4\xDC\xD4\xB4\xB5\xD8\xB2\xFA\xBF\xD8\xB9\xC9\xB9\xC9\xB7\xDD\xD6\xD8\xB9\xA4\xBB\xAF\xB9\xA4\xB8\xD6\xCC\xFA\xC6\xFB\xB3\xB5\xB4\xAB\xC3\xBD\xB5\xE7\xC1\xA6\xCB\xAE\xCE\xF1\xCE\xEF\xC1\xF7\xCA\xB3\xC6\xB7\xB7\xC4\xD6\xAF\xBD\xA8\xC9\xE8\xBB\xFA\xD0\xB5\xB2\xC4\xC1\xCF\xCD\xA8\xD0\xC5\xC8\xED\xBC\xFE\xC2\xC3\xD3\xCE\xBA\xBD\xBF\xD5\xB8\xDB\xBF\xDA\xC5\xA9\xD2\xB5\xBF\xF3\xD2\xB5\xBB\xB7\xB1\xA3";  // 银行证券科技电子医药能源地产控股股份重工化工钢铁汽车传媒电力水务物流食品纺织建设机械材料通信软件旅游航空港口农业矿业环保
const char kHongKong[] = "\xBC\xAF\xCD\xC5\xD6\xC3\xD2\xB5\xB9\xFA\xBC\xCA\xBF\xD8\xB9\xC9\xCA\xB5\xD2\xB5\xB5\xE7\xD1\xB6\xB5\xD8\xB2\xFA\xD2\xF8\xD0\xD0\xBA\xBD\xD4\xCB\xB5\xE7\xC1\xA6\xC4\xDC\xD4\xB4\xBE\xC6\xB5\xEA\xB7\xA2\xD5\xB9\xCD\xB6\xD7\xCA";  // 集团置业国际控股实业电讯地产银行航运电力能源酒店发展投资

class UniverseBuilder {
 public:
  UniverseBuilder(unsigned seed, INT32 date) : m_seed(seed), m_date(date) { Build(); }
  std::vector<SimInitMarket> Take() { return std::move(m_markets); }
  INT32 Date() const { return m_date; }

 private:
  std::mt19937 Rng(WORD type) const { return std::mt19937(m_seed * 65537u + type); }
  static int Pick(std::mt19937& r, int lo, int hi) { return lo + (int)(r() % (unsigned)(hi - lo + 1)); }

  // n distinct numbers of a range, ascending, as codes of `width` digits after a prefix.
  static std::vector<std::string> Codes(std::mt19937& r, const char* prefix, int lo, int hi, int n, int width) {
    std::vector<int> all;
    for (int i = lo; i <= hi; ++i) all.push_back(i);
    std::shuffle(all.begin(), all.end(), r);
    all.resize(std::min<size_t>(all.size(), (size_t)n));
    std::sort(all.begin(), all.end());
    std::vector<std::string> out;
    char buf[16];
    for (int v : all) {
      std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, v);
      out.emplace_back(buf);
    }
    return out;
  }
  // n distinct names made of a first and a second unit (none for an empty pool), in random
  // order.
  static std::vector<std::string> Names(std::mt19937& r, const char* first, const char* second, size_t n) {
    std::vector<std::string> all, tails = Units(second);
    if (tails.empty()) tails.emplace_back();
    for (const std::string& a : Units(first))
      for (const std::string& b : tails) all.push_back(a + b);
    std::shuffle(all.begin(), all.end(), r);
    all.resize(std::min(all.size(), n));
    return all;
  }

  SimSubType Sub(WORD type, const char* name, std::vector<TradePeriod> periods, SHORT priceUnit, SHORT decimals) {
    SimSubType s{};
    CopyName(s.record.m_szName, sizeof s.record.m_szName, name);
    s.record.m_wType = type;
    s.record.m_nPriceUnit = priceUnit;
    s.record.m_nDecimals = decimals;
    s.record.m_nAmountUnit = 1;
    int minutes = 0;
    for (size_t i = 0; i < periods.size() && i < MARKET_TRADE_PERIODS; ++i) {
      s.record.m_Periods[i] = periods[i];
      minutes += periods[i].m_nClose - periods[i].m_nOpen;
    }
    s.record.m_nTradeMinutes = (SHORT)minutes;
    return s;
  }
  // Securities of codes and names paired in order, closes between lo and hi price units.
  void Fill(SimSubType& s, const std::vector<std::string>& codes, const std::vector<std::string>& names, int lo,
            int hi) {
    std::mt19937 r = Rng((WORD)(s.record.m_wType ^ 0x5A5A));
    for (size_t i = 0; i < codes.size() && i < names.size(); ++i)
      s.securities.push_back({codes[i], names[i], Pick(r, lo, hi), (UINT32)Pick(r, 10000, 20000000)});
  }
  // Securities that trade near known levels (exchange rates, world indexes and commodities):
  // each starts within 3 % of its own level, in the sub-type's price unit.
  void FillNear(SimSubType& s, const std::vector<std::string>& codes, const std::vector<std::string>& names,
                const std::vector<double>& levels) {
    std::mt19937 r = Rng((WORD)(s.record.m_wType ^ 0x5A5A));
    const double unit = s.record.m_nPriceUnit > 0 ? s.record.m_nPriceUnit : 1;
    for (size_t i = 0; i < codes.size() && i < names.size() && i < levels.size(); ++i) {
      const double spread = 1.0 + (Pick(r, 0, 600) - 300) / 10000.0;
      const int close = std::max(1, static_cast<int>(std::lround(levels[i] * spread * unit)));
      s.securities.push_back({codes[i], names[i], close, (UINT32)Pick(r, 10000, 20000000)});
    }
  }
  // The sub-types' securities follow one another in the market's array.
  void Add(const char* name, WORD type, std::vector<SimSubType> subTypes) {
    int first = 0;
    for (SimSubType& s : subTypes) {
      s.record.m_nFirstIndex = (SHORT)first;
      s.record.m_nStockCount = (SHORT)s.securities.size();
      first += (int)s.securities.size();
    }
    m_markets.push_back({name, type, std::move(subTypes)});
  }

  void BuildExchange(bool shanghai);
  void BuildBlocks();
  void BuildHongKong();
  void BuildFutures();
  void BuildOverseas();
  void BuildForex();
  void Build() {
    BuildExchange(true);
    BuildExchange(false);
    BuildBlocks();
    BuildHongKong();
    BuildFutures();
    BuildOverseas();
    BuildForex();
  }

  unsigned m_seed;
  INT32 m_date;
  std::vector<SimInitMarket> m_markets;
};

const std::vector<TradePeriod> kStockDay = {{570, 690}, {780, 900}};

void UniverseBuilder::BuildExchange(bool sh) {
  const WORD t = sh ? 0x1100 : 0x1200;
  std::mt19937 r = Rng(t);
  std::vector<SimSubType> subs;

  // Sub-types carry their exchange in the name (上证/深证), as the report tabs show them.
  const std::string ex = sh ? "\xC9\xCF\xD6\xA4" : "\xC9\xEE\xD6\xA4";  // 上证 深证
  SimSubType index = Sub(t, (ex + "\xD6\xB8\xCA\xFD").c_str(), kStockDay, 1000, 2);  // 指数
  const std::vector<std::string> shIndexCodes = {"1A0001", "1A0002", "1A0003", "1B0001", "1B0002", "1B0004", "1B0005", "1B0006", "1B0007"};
  const std::vector<std::string> shIndexNames = {"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", "A\xB9\xC9\xD6\xB8\xCA\xFD", "B\xB9\xC9\xD6\xB8\xCA\xFD", "\xB9\xA4\xD2\xB5\xD6\xB8\xCA\xFD", "\xC9\xCC\xD2\xB5\xD6\xB8\xCA\xFD", "\xB5\xD8\xB2\xFA\xD6\xB8\xCA\xFD", "\xB9\xAB\xD3\xC3\xD6\xB8\xCA\xFD", "\xD7\xDB\xBA\xCF\xD6\xB8\xCA\xFD", "\xC9\xCF\xD6\xA4""180"};  // 上证指数 A股指数 B股指数 工业指数 商业指数 地产指数 公用指数 综合指数 上证180
  const std::vector<std::string> szIndexCodes = {"2A01", "2A02", "2A03", "2C01", "2C02", "2C03", "2D01", "2C04", "2C05", "2C06"};
  const std::vector<std::string> szIndexNames = {"\xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8", "\xB3\xC9\xB7\xDD""A\xD6\xB8", "\xB3\xC9\xB7\xDD""B\xD6\xB8", "\xC9\xEE\xD6\xA4\xD7\xDB\xD6\xB8", "\xC9\xEE\xD6\xA4""A\xD6\xB8", "\xC9\xEE\xD6\xA4""B\xD6\xB8", "\xC9\xEE\xD6\xA4\xCA\xD0\xD6\xB5", "\xB9\xA4\xD2\xB5\xD6\xB8\xCA\xFD", "\xC9\xCC\xD2\xB5\xD6\xB8\xCA\xFD", "\xB5\xD8\xB2\xFA\xD6\xB8\xCA\xFD"};  // 深证成指 成份A指 成份B指 深证综指 深证A指 深证B指 深证市值 工业指数 商业指数 地产指数
  Fill(index, sh ? shIndexCodes : szIndexCodes, sh ? shIndexNames : szIndexNames, 800000, 5000000);
  subs.push_back(std::move(index));

  SimSubType a = Sub(t + 1, (ex + "A\xB9\xC9").c_str(), kStockDay, 1000, 2);  // A股
  std::vector<std::string> codes = sh ? Codes(r, "60", 0, 3999, 900, 4) : Codes(r, "00", 1, 2999, 1200, 4);
  Fill(a, codes, Names(r, kPlaces, kTrades, codes.size()), 2000, 80000);
  subs.push_back(std::move(a));

  SimSubType b = Sub(t + 2, (ex + "B\xB9\xC9").c_str(), kStockDay, 1000, 3);  // B股
  codes = sh ? Codes(r, "9009", 1, 99, 50, 2) : Codes(r, "200", 1, 999, 50, 3);
  std::vector<std::string> names = Names(r, kPlaces, "", codes.size());
  for (std::string& n : names) n += "B\xB9\xC9";  // B股
  Fill(b, codes, names, 300, 3000);
  subs.push_back(std::move(b));

  SimSubType bonds = Sub(t + 3, (ex + "\xD5\xAE\xC8\xAF").c_str(), kStockDay, 1000, 2);  // 债券
  codes = sh ? Codes(r, "010", 1, 999, 150, 3) : Codes(r, "10", 1, 9999, 120, 4);
  names.clear();
  for (size_t i = 0; i < codes.size(); ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d\xB9\xFA\xD5\xAE%02d", (int)(i / 20) % 10 + 1, (int)(i % 20) + 1);  // %02d国债%02d
    names.emplace_back(buf);
  }
  Fill(bonds, codes, names, 95000, 110000);
  subs.push_back(std::move(bonds));

  SimSubType funds = Sub(t + 4, (ex + "\xBB\xF9\xBD\xF0").c_str(), kStockDay, 1000, 3);  // 基金
  codes = sh ? Codes(r, "500", 1, 999, 100, 3) : Codes(r, "15", 0, 9999, 100, 4);
  Fill(funds, codes, Names(r, "\xBB\xF9\xBD\xF0", kPlaces, codes.size()), 500, 3000);  // 基金
  subs.push_back(std::move(funds));

  Add(sh ? "\xC9\xCF\xBA\xA3\xD6\xA4\xC8\xAF" : "\xC9\xEE\xDB\xDA\xD6\xA4\xC8\xAF", t, std::move(subs));  // 上海证券 深圳证券
}

// The block market: one empty place 0, then in place 1 the index of every system block, named
// as the block and coded "BK%04d" in the blocks' order.
void UniverseBuilder::BuildBlocks() {
  SimSubType none = Sub(0x1400, "\xB0\xE5\xBF\xE9", kStockDay, 1000, 2);  // 板块
  SimSubType blocks = Sub(0x1401, "\xB0\xE5\xBF\xE9\xD6\xB8\xCA\xFD", kStockDay, 1000, 2);  // 板块指数
  std::vector<std::string> names, codes;
  char buf[16];
  for (const auto& block : SimSystemBlocks(m_markets)) {
    names.push_back(block.first);
    std::snprintf(buf, sizeof buf, "BK%04d", (int)names.size());
    codes.emplace_back(buf);
  }
  Fill(blocks, codes, names, 500000, 3000000);
  Add("\xB0\xE5\xBF\xE9\xD6\xB8\xCA\xFD", 0x1400, {none, blocks});  // 板块指数
}

void UniverseBuilder::BuildHongKong() {
  const std::vector<TradePeriod> day = {{570, 720}, {780, 960}};
  std::mt19937 r = Rng(0x2000);
  SimSubType main = Sub(0x2100, "\xD6\xF7\xB0\xE5", day, 1000, 3);  // 主板
  std::vector<std::string> codes = Codes(r, "0", 1, 3999, 400, 4);
  Fill(main, codes, Names(r, kPlaces, kHongKong, codes.size()), 500, 300000);
  // Warrants on main-board shares, named by their share and kind: 认购 (call) or 认沽 (put).
  // Their own generator keeps the other boards' codes as they were.
  SimSubType warrants = Sub(0x2103, "\xCE\xD1\xC2\xD6", day, 1000, 3);  // 窝轮
  std::mt19937 rw = Rng(0x2103);
  const std::vector<std::string> warrantCodes = Codes(rw, "1", 1, 9999, kSimHKWarrantCount, 4);
  std::vector<std::string> warrantNames;
  for (size_t i = 0; i < warrantCodes.size(); ++i) {
    const std::string& share = main.securities[SimHKWarrantUnderlying(i, main.securities.size())].name;
    warrantNames.push_back(share.substr(0, 4) + (SimHKWarrantIsCall(i) ? "\xC8\xCF\xB9\xBA" : "\xC8\xCF\xB9\xC1") +
                           char('A' + i % 26));
  }
  Fill(warrants, warrantCodes, warrantNames, 10, 2000);
  // The terminal finds a sub-type by the type's last digit: places 1 and 2 stay unnamed.
  Add("\xCF\xE3\xB8\xDB\xD6\xF7\xB0\xE5", 0x2100,
      {main, Sub(0x2101, "", day, 1000, 3), Sub(0x2102, "", day, 1000, 3), warrants});  // 香港主板

  SimSubType gem = Sub(0x2200, "\xB4\xB4\xD2\xB5\xB0\xE5", day, 1000, 3);  // 创业板
  codes = Codes(r, "08", 1, 399, 100, 3);
  Fill(gem, codes, Names(r, kPlaces, kTrades, codes.size()), 100, 5000);
  Add("\xCF\xE3\xB8\xDB\xB4\xB4\xD2\xB5\xB0\xE5", 0x2200, {gem});  // 香港创业板

  SimSubType index = Sub(0x2300, "\xD6\xB8\xCA\xFD", day, 100, 2);  // 指数
  FillNear(index, {"HSI", "HSCEI", "HSCCI", "HSF", "HSP"}, {"\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD", "\xB9\xFA\xC6\xF3\xD6\xB8\xCA\xFD", "\xBA\xEC\xB3\xEF\xD6\xB8\xCA\xFD", "\xBD\xF0\xC8\xDA\xB7\xD6\xC0\xE0", "\xB5\xD8\xB2\xFA\xB7\xD6\xC0\xE0"},  // 恒生指数 国企指数 红筹指数 金融分类 地产分类
       {20000, 7000, 3800, 30000, 25000});
  Add("\xCF\xE3\xB8\xDB\xD6\xB8\xCA\xFD", 0x2300, {index});  // 香港指数
}

// Twelve monthly contracts from the month of the trading date for each product.
void UniverseBuilder::BuildFutures() {
  struct Product {
    const char* code;
    const char* name;
    int lo, hi;
  };
  struct Exchange {
    const char* name;
    WORD type;
    bool shortYear;  // Zhengzhou writes the year with one digit
    std::vector<Product> products;
    std::vector<TradePeriod> periods;
    WORD subType = 0;  // the securities' market type when it is not the market's
  };
  const std::vector<TradePeriod> commodity = {{540, 615}, {630, 690}, {810, 900}};
  const std::vector<Exchange> exchanges = {
      {"\xB4\xF3\xC1\xAC\xC6\xDA\xBB\xF5", 0x4100, false,  // 大连期货
       {{"A", "\xB6\xB9\xD2\xBB", 2500, 4500}, {"M", "\xB6\xB9\xC6\xC9", 2000, 3500}, {"Y", "\xB6\xB9\xD3\xCD", 5000, 9000}, {"C", "\xD3\xF1\xC3\xD7", 1500, 2500}},  // 豆一 豆粕 豆油 玉米
       commodity},
      {"\xC9\xCF\xBA\xA3\xC6\xDA\xBB\xF5", 0x4200, false,  // 上海期货
       {{"CU", "\xBB\xA6\xCD\xAD", 40000, 70000}, {"AL", "\xBB\xA6\xC2\xC1", 13000, 20000}, {"RU", "\xCF\xF0\xBD\xBA", 12000, 25000}, {"FU", "\xC8\xBC\xD3\xCD", 3000, 5000}},  // 沪铜 沪铝 橡胶 燃油
       commodity},
      {"\xD6\xA3\xD6\xDD\xC6\xDA\xBB\xF5", 0x4300, true,  // 郑州期货
       {{"WS", "\xC7\xBF\xC2\xF3", 1700, 2300}, {"CF", "\xD6\xA3\xC3\xDE", 12000, 18000}, {"SR", "\xB0\xD7\xCC\xC7", 3500, 5500}},  // 强麦 郑棉 白糖
       commodity},
      // The stock-index futures quote a five-level book, the gold futures a three-level one.
      {"\xB9\xC9\xD6\xB8\xC6\xDA\xBB\xF5", 0x4500, false, {{"IF", "\xBB\xA6\xC9\xEE", 2500, 5000}}, {{555, 690}, {780, 915}}, 0x4501},  // 股指期货 沪深
      {"\xBB\xC6\xBD\xF0\xC6\xDA\xBB\xF5", 0x4400, false, {{"AU", "\xBB\xA6\xBD\xF0", 300, 600}}, commodity, 0x4401},  // 黄金期货 沪金
  };
  const int year = m_date / 10000, month = m_date / 100 % 100;
  for (const Exchange& e : exchanges) {
    std::vector<std::string> codes, names;
    for (const Product& p : e.products)
      for (int k = 0; k < 12; ++k) {
        const int m = (month - 1 + k) % 12 + 1, y = year + (month - 1 + k) / 12;
        char code[16], name[32];
        if (e.shortYear)
          std::snprintf(code, sizeof code, "%s%d%02d", p.code, y % 10, m);
        else
          std::snprintf(code, sizeof code, "%s%02d%02d", p.code, y % 100, m);
        std::snprintf(name, sizeof name, "%s%s", p.name, code + std::strlen(p.code));
        codes.emplace_back(code);
        names.emplace_back(name);
      }
    SimSubType s = Sub(e.subType ? e.subType : e.type, e.name, e.periods, 1, 0);
    std::mt19937 r = Rng(e.type);
    for (size_t i = 0; i < codes.size(); ++i) {
      const Product& p = e.products[i / 12];
      s.securities.push_back({codes[i], names[i], Pick(r, p.lo, p.hi), (UINT32)Pick(r, 1000, 500000)});
    }
    // The terminal finds a sub-type by the type's last digit: the contracts of sub-type 1 stand
    // in place 1, after an unnamed place 0.
    if (e.subType) Add(e.name, e.type, {Sub(e.type, "", e.periods, 1, 0), s});
    else Add(e.name, e.type, {s});
  }
}

// Sessions that run past midnight in local time: the first runs to 24:00, the next on.
void UniverseBuilder::BuildOverseas() {
  const std::vector<TradePeriod> night = {{1290, 1440}, {0, 300}};
  SimSubType index = Sub(0x5130, "\xC3\xC0\xD6\xDE\xD6\xB8\xCA\xFD", night, 100, 2);  // 美洲指数
  FillNear(index, {"DJI", "SPX", "NDX"}, {"\xB5\xC0\xC7\xED\xCB\xB9", "\xB1\xEA\xC6\xD5""500", "\xC4\xC9\xCB\xB9\xB4\xEF\xBF\xCB"}, {42000, 5800, 20500});  // 道琼斯 标普500 纳斯达克
  Add("\xC3\xC0\xD6\xDE\xD6\xB8\xCA\xFD", 0x5130, {index});  // 美洲指数

  SimSubType nymex = Sub(0x5400, "NYMEX", night, 100, 2);
  FillNear(nymex, {"CL", "NG", "HO"}, {"\xC5\xA6\xD4\xBC\xD4\xAD\xD3\xCD", "\xCC\xEC\xC8\xBB\xC6\xF8", "\xC8\xA1\xC5\xAF\xD3\xCD"}, {72, 3.2, 2.4});  // 纽约原油 天然气 取暖油
  Add("NYMEX", 0x5400, {nymex});

  // Silver deferred delivery, traded day and night, with a five-level book.
  SimSubType gold = Sub(0x5900, "\xBB\xC6\xBD\xF0\xD1\xD3\xC6\xDA", {{540, 690}, {810, 930}, {1260, 1440}}, 1, 0);  // 黄金延期
  Fill(gold, {"AGTD", "AGT+D"}, {"\xB0\xD7\xD2\xF8\xD1\xD3\xC6\xDA", "\xB0\xD7\xD2\xF8T+D"}, 3500, 6500);  // 白银延期 白银T+D
  Add("\xBB\xC6\xBD\xF0\xD1\xD3\xC6\xDA", 0x5900, {gold});  // 黄金延期

  SimSubType comex = Sub(0x5500, "COMEX", night, 100, 2);
  FillNear(comex, {"GC", "SI", "HG"}, {"\xC5\xA6\xD4\xBC\xBB\xC6\xBD\xF0", "\xC5\xA6\xD4\xBC\xB0\xD7\xD2\xF8", "\xC5\xA6\xD4\xBC\xCD\xAD"}, {2600, 30, 4.2});  // 纽约黄金 纽约白银 纽约铜
  Add("COMEX", 0x5500, {comex});
}

void UniverseBuilder::BuildForex() {
  const std::vector<TradePeriod> allDay = {{0, 1440}};
  SimSubType basic = Sub(0x8100, "\xBB\xF9\xB1\xBE\xBB\xE3\xC2\xCA", allDay, 10000, 4);  // 基本汇率
  FillNear(basic, {"USDJPY", "EURUSD", "GBPUSD", "USDCHF", "AUDUSD", "USDCAD", "USDHKD", "NZDUSD"},
       {"\xC3\xC0\xD4\xAA\xC8\xD5\xD4\xAA", "\xC5\xB7\xD4\xAA\xC3\xC0\xD4\xAA", "\xD3\xA2\xB0\xF7\xC3\xC0\xD4\xAA", "\xC3\xC0\xD4\xAA\xC8\xF0\xC0\xC9", "\xB0\xC4\xD4\xAA\xC3\xC0\xD4\xAA", "\xC3\xC0\xD4\xAA\xBC\xD3\xD4\xAA", "\xC3\xC0\xD4\xAA\xB8\xDB\xB1\xD2", "\xC5\xA6\xD4\xAA\xC3\xC0\xD4\xAA"},
           {150.0, 1.08, 1.27, 0.88, 0.66, 1.36, 7.80, 0.60});  // 美元日元 欧元美元 英镑美元 美元瑞郎 澳元美元 美元加元 美元港币 纽元美元
  Add("\xBB\xF9\xB1\xBE\xBB\xE3\xC2\xCA", 0x8100, {basic});  // 基本汇率

  SimSubType cross = Sub(0x8200, "\xBD\xBB\xB2\xE6\xBB\xE3\xC2\xCA", allDay, 10000, 4);  // 交叉汇率
  FillNear(cross, {"EURJPY", "GBPJPY", "EURGBP", "AUDJPY", "EURCHF", "CHFJPY"},
       {"\xC5\xB7\xD4\xAA\xC8\xD5\xD4\xAA", "\xD3\xA2\xB0\xF7\xC8\xD5\xD4\xAA", "\xC5\xB7\xD4\xAA\xD3\xA2\xB0\xF7", "\xB0\xC4\xD4\xAA\xC8\xD5\xD4\xAA", "\xC5\xB7\xD4\xAA\xC8\xF0\xC0\xC9", "\xC8\xF0\xC0\xC9\xC8\xD5\xD4\xAA"},
           {162.0, 190.0, 0.85, 99.0, 0.95, 170.0});  // 欧元日元 英镑日元 欧元英镑 澳元日元 欧元瑞郎 瑞郎日元
  Add("\xBD\xBB\xB2\xE6\xBB\xE3\xC2\xCA", 0x8200, {cross});  // 交叉汇率
}

}  // namespace

CSimUniverse::CSimUniverse(unsigned seed, INT32 date) : m_seed(seed), m_date(date) {
  m_markets = UniverseBuilder(seed, date).Take();
  for (const SimInitMarket& m : m_markets)
    for (const SimSubType& s : m.subTypes)
      for (const SimSecurity& x : s.securities) m_index[{s.record.m_wType, x.code}] = Listing{&m, &s, &x};
}

void CSimUniverse::StartDay(INT32 date, const std::map<std::pair<WORD, std::string>, INT32>& closes) {
  m_date = date;
  for (SimInitMarket& m : m_markets)
    for (SimSubType& sub : m.subTypes)
      for (SimSecurity& x : sub.securities)
        if (const auto it = closes.find({sub.record.m_wType, x.code}); it != closes.end()) x.close = it->second;
}

std::map<std::string, std::vector<StockKey>> SimSystemBlocks(const std::vector<SimInitMarket>& markets) {
  std::map<std::string, std::vector<StockKey>> blocks;
  for (const SimInitMarket& m : markets)
    for (const SimSubType& sub : m.subTypes) {
      if ((sub.record.m_wType & 0xF0FF) != 0x1001) continue;  // the A shares of both exchanges
      for (const SimSecurity& x : sub.securities) {
        if (x.name.size() < 4) continue;
        StockKey key{};
        key.m_wMarketType = sub.record.m_wType;
        std::memset(key.m_szCode, ' ', sizeof key.m_szCode);
        std::memcpy(key.m_szCode, x.code.data(), std::min<size_t>(x.code.size(), sizeof key.m_szCode));
        blocks[x.name.substr(x.name.size() - 4)].push_back(key);
      }
    }
  return blocks;
}

std::string SimCodeOfKey(const StockKey& key) {
  std::string code(key.m_szCode, strnlen(key.m_szCode, sizeof key.m_szCode));
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

bool CSimUniverse::Find(const StockKey& key, Listing& listing) const {
  const auto it = m_index.find({key.m_wMarketType, SimCodeOfKey(key)});
  if (it == m_index.end()) return false;
  listing = it->second;
  return true;
}

StockKey CSimUniverse::FirstKeyOfType(WORD type) const {
  for (const StockKey& k : AllKeys())
    if (k.m_wMarketType == type) return k;
  return StockKey{};
}

std::vector<StockKey> CSimUniverse::AllKeys() const {
  std::vector<StockKey> keys;
  for (const SimInitMarket& m : m_markets)
    for (const SimSubType& s : m.subTypes)
      for (const SimSecurity& x : s.securities) {
        StockKey k{};
        k.m_wMarketType = s.record.m_wType;
        std::memset(k.m_szCode, ' ', sizeof k.m_szCode);
        std::memcpy(k.m_szCode, x.code.data(), std::min<size_t>(x.code.size(), sizeof k.m_szCode));
        keys.push_back(k);
      }
  return keys;
}
