// The selling price at which a purchase breaks even after commission on both the purchase and
// the sale; the stock calculator shows it.
#pragma once

// Shares, purchase price, commission rate as a fraction (0.003 for 3 per mille) and the least
// commission of one trade. 0 without shares or at a rate of 1 or more (nothing is left to sell
// at); otherwise the price at which the sale, after commission, returns the purchase and its
// commission, or, where the commission at the rate stays under the least one, the price that
// covers the least commission on both trades.
double CalcBreakEvenPrice(int nShares, float fPrice, float fRate, float fMinCommission);
