/*
 * Home text helpers. They style rate strings by giving the leading figure, an optional "+extra"
 * part and the final character different system font sizes. They also read values from a summary
 * JSON with defaults for a null summary, truncate doubles to integers and pick a colour by sign.
 * Font ranges are built through the fnd::text helpers, so byte offsets in the std::string are
 * turned into indices of the attributed string.
 */
#include "products/home/QVMHomeText.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "shell/base/QVMBaseCell.h"

namespace home {

namespace {

constexpr double kCardFigure = 20;
constexpr double kCardSign = 16;
constexpr double kRowFigure = 22;
constexpr double kRowExtra = 14;
constexpr double kRowSign = 12;

constexpr auto span = fnd::text::utf16Range<gfx::Range>;

} // namespace

gfx::AttributedString figureAndSign(const std::string& text, double figure, double sign) {
    gfx::AttributedString styled(text);
    const size_t length = styled.length();
    // Empty text gets no fonts. Otherwise "8.2%" splits into "8.2" at the figure size and "%" at
    // the sign size.
    if (length == 0) return styled;
    const size_t last = fnd::text::lastCharacterStart(text);
    styled.addFont(span(0, last), gfx::Font::systemFont(figure));
    styled.addFont(span(last, length), gfx::Font::systemFont(sign));
    return styled;
}

std::string summaryText(const Summary& summary, const char* key) {
    return summary ? fnd::jsonString(*summary, key) : std::string();
}

double summaryNumber(const Summary& summary, const char* key) {
    return summary ? fnd::jsonDouble(*summary, key) : 0;
}

std::string formatFloat(float value) {
    return QVMBaseCell::formatFloat(value);
}

gfx::AttributedString changePercentStyle(const std::string& text) {
    return figureAndSign(text, kCardFigure, kCardSign);
}

gfx::AttributedString profitPercentText(const std::string& text) {
    return figureAndSign(text, kRowFigure, kRowSign);
}

gfx::AttributedString addProfitPercentText(const std::string& text) {
    // find returns a byte offset, so it is converted to an index in the attributed string before
    // any range is built.
    const size_t plusByte = text.find('+');
    if (plusByte == std::string::npos) return profitPercentText(text);
    gfx::AttributedString styled(text);
    const size_t length = styled.length();
    const size_t plus = fnd::text::utf16Index(text, plusByte);
    // For "8+1.5%": plus = 1, last = 5, length = 6, giving "8" at 22 pt, "+1.5" at 14 pt and "%"
    // at 12 pt. The max keeps the "+" inside the middle range even when it is the last character,
    // as in "8+".
    const size_t last = std::max(fnd::text::lastCharacterStart(text), plus + 1);
    styled.addFont(span(0, plus), gfx::Font::systemFont(kRowFigure));
    styled.addFont(span(plus, last), gfx::Font::systemFont(kRowExtra));
    styled.addFont(span(last, length), gfx::Font::systemFont(kRowSign));
    return styled;
}

long long integerValue(double number) {
    if (std::isnan(number)) return 0;
    // Clamping just inside long long's limits (about 9.22e18) keeps the cast in range. The
    // conversion then truncates toward zero, so -2.7 becomes -2.
    constexpr double kLimit = 9.2e18;
    return static_cast<long long>(std::clamp(number, -kLimit, kLimit));
}

uint32_t colorOfRate(double value) {
    if (value < 0) return kFallColor;
    return value == 0 ? kFlatColor : kRiseColor;
}

} // namespace home
