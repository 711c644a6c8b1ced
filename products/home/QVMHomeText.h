#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/AttributedString.h"

// The text rules of the home rows: rate sizes that set the figure apart from
// its "%" sign, the colour of a fund's return by its sign, and the reads of a
// product summary as the server sent it.
namespace home {

using Summary = std::shared_ptr<const nlohmann::json>;
// A key of a summary that may be missing: text as received ("" for none),
// and a decimal (0 for none; numeric text read by its leading number).
std::string summaryText(const Summary& summary, const char* key);
double summaryNumber(const Summary& summary, const char* key);

// The one-decimal rule in single precision: "%.1f" when the value or ten
// times the value is whole, else "%.2f" (5 → "5.0", 5.25 → "5.25").
std::string formatFloat(float value);

// The figure in one size and its last character (the sign) in another.
gfx::AttributedString figureAndSign(const std::string& text, double figure, double sign);
// Card style: everything in 20 pt but the last character, in 16 pt.
gfx::AttributedString changePercentStyle(const std::string& text);
// "8.2%": 22 pt, the last character 12 pt.
gfx::AttributedString profitPercentText(const std::string& text);
// "8+1.5%": before the first "+" 22 pt, the "+" and the extra rate 14 pt,
// the last character 12 pt. Without a "+", as profitPercentText.
gfx::AttributedString addProfitPercentText(const std::string& text);

// The platform's integerValue of a number: cut toward zero (NaN: 0).
long long integerValue(double number);

// Below 0, exactly 0, above 0.
constexpr uint32_t kFallColor = 0x27A500;
constexpr uint32_t kFlatColor = 0x404D5B;
constexpr uint32_t kRiseColor = 0xFC6368;
uint32_t colorOfRate(double value);

} // namespace home
