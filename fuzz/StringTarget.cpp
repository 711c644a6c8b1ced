// Texts from outside (replies, typed input, pages): the string extensions
// and the dictionary getters. On valid UTF-8 no operation cuts a character.
#include <nlohmann/json.hpp>

#include "Tool/Category/NSDictionary/NSDictionary+JSONExtern.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/NSString/NSString+Contains.h"
#include "Tool/Category/NSString/NSString+Emoji.h"
#include "Tool/Category/NSString/NSString+Help.h"
#include "Tool/Category/NSString/NSString+MIME.h"
#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "Tool/Category/NSString/NSString+Validators.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace fuzz {
namespace {

namespace text = fnd::text;

// True only for exactly 32 characters, each a digit or a lower-case a–f, so an upper-case digest
// fails the check.
bool isHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "-1,234.56": digits grouped by three, two decimals.
bool isMoney(const std::string& s) {
    // Trace of "-1,234.56": the last '.' is at 6 and 9 − 6 = 3, so it has two decimals. whole is
    // "1,234", and at k = 1 fromRight is 4, so that place must be a comma. "1234.56" fails because
    // its first digit sits where a comma belongs.
    size_t i = s.rfind('.');
    if (i == std::string::npos || s.size() - i != 3) return false;
    std::string whole = s.substr(s[0] == '-' ? 1 : 0, i - (s[0] == '-' ? 1 : 0));
    // Catches "-.50" and ".50", which have no whole part.
    if (whole.empty()) return false;
    for (size_t k = 0; k < whole.size(); ++k) {
        const size_t fromRight = whole.size() - k;
        const bool comma = fromRight % 4 == 0;
        if (comma ? whole[k] != ',' : !(whole[k] >= '0' && whole[k] <= '9')) return false;
    }
    // A group of three with a comma in front, such as ",123.45", passes the loop but is rejected
    // here.
    return whole.front() != ',';
}

// Only valid UTF-8 input binds the output. For invalid input any result is accepted.
void keepsCharacters(const std::string& input, const std::string& output, const char* what) {
    if (text::isValidUtf8(input)) check(text::isValidUtf8(output), what);
}

void setUp() { fnd::Log::setSink([](const std::string&) {}); }

void run(const uint8_t* data, size_t size) {
    Input in(data, size);
    // This one byte drives both the split point and the numbers given to substring and
    // truncateGraphemes.
    const uint8_t choice = in.byte();
    const std::string s = in.rest();

    check(isHex32(ext::toMD5(s)) && isHex32(ext::md5HexDigest(s)), "MD5 texts are 32 hex digits");
    check(isMoney(ext::doWithMoney(s)), "a money text");
    keepsCharacters(s, ext::reverseString(s), "reverseString");
    keepsCharacters(s, ext::insertComma(s), "insertComma");
    keepsCharacters(s, ext::showSecurePhone(s), "showSecurePhone");
    keepsCharacters(s, ext::hidenName(s), "hidenName");
    keepsCharacters(s, ext::hidenIdCardNumber(s), "hidenIdCardNumber");
    keepsCharacters(s, ext::encryptedTel(s), "encryptedTel");
    keepsCharacters(s, ext::changStringWith(s), "changStringWith");
    keepsCharacters(s, ext::removeEmoji(s), "removeEmoji");
    keepsCharacters(s, ext::filterHTML(s), "filterHTML");
    keepsCharacters(s, ext::filterTheForeAndAftWhitespaceAndLineBreaks(s), "trim");
    if (!s.empty()) {
        keepsCharacters(s, ext::lowercaseFirstCharacter(s), "lowercaseFirstCharacter");
        keepsCharacters(s, ext::uppercaseFirstCharacter(s), "uppercaseFirstCharacter");
    }
    // These calls have no result checked. They run only so that a crash on odd text shows up.
    ext::isValidateTelPhoneNum(s);
    ext::isIdCardNumberCorrect(s);
    ext::checkNullString(s);
    ext::stringContainsEmoji(s);
    ext::isContainChinese(s);
    ext::isContainBlank(s);
    ext::makeUnicodeToString(s);
    ext::wordsCount(s);
    ext::convertToInt(s);
    ext::getCharacterFormStr(s);
    ext::StringToInt(s);
    ext::isEmpty(s);
    ext::parseByte2HexString(s.c_str());
    ext::byteLenth(s);
    ext::getTipsValue(s);
    ext::MIMEType(s);
    ext::MIMETypeForExtension(s);
    ext::isValidDecimalNumber(s);
    ext::validateNumber(s);
    ext::validatecharcate(s);
    ext::isMobileNumber(s);
    ext::validateEmail(s);
    ext::validateNick(s);
    ext::validatePassW(s);
    ext::isValidChinese(s);
    ext::isValidateName(s);

    // The split always lies in [0, size]. For example, size 5 and choice 13 give 13 % 6 = 1.
    const size_t split = s.empty() ? 0 : choice % (s.size() + 1);
    ext::containsaString(s.substr(0, split), s.substr(split));
    ext::containsCharacterSet(s.substr(0, split), s.substr(split));
    keepsCharacters(s, text::substring(s, choice, split), "substring");
    keepsCharacters(s, text::truncateGraphemes(s, choice), "truncateGraphemes");
    keepsCharacters(s, text::removeControlAndFormat(s), "removeControlAndFormat");
    // This check is unconditional: even invalid input must come back from UTF-16 as valid UTF-8.
    check(text::isValidUtf8(text::fromUtf16(text::toUtf16(s))), "UTF-16 and back");

    // Parsing with exceptions off turns invalid text into a discarded value instead of throwing.
    // The getters therefore also see values that are not objects.
    const nlohmann::json dict = nlohmann::json::parse(s, nullptr, false);
    // The empty key is among them so that the getters meet "" as a key.
    for (const std::string key : {"a", "", "resultCode", "data"}) {
        ext::stringForKey(dict, key);
        ext::stringIntForKey(dict, key);
        ext::stringFloatForKey(dict, key);
        ext::stringDoubleValueForKey(dict, key);
        ext::dictionaryForKey(dict, key);
        ext::arrayForKey(dict, key);
        // find is only valid on an object, and returnValidBOOLValue only gets a member that
        // exists.
        if (dict.is_object())
            if (auto it = dict.find(key); it != dict.end()) ext::returnValidBOOLValue(*it);
    }
}

} // namespace

extern const Target kStringTarget{"string", setUp, run, nullptr};

} // namespace fuzz
