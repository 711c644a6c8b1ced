/*
 * Tests Mapped models, which read server JSON through a per-type KeyMap that pairs server keys
 * with members, along with the Json helpers that parse and serialise without throwing. A subclass
 * with its own mapKeys replaces its parent's map unless it calls include, and one without mapKeys
 * reads with the parent's. Reading is tolerant: each value is converted to the field's type, wrong
 * shapes leave nested fields empty, absent keys keep fields as they were, and a throwing custom
 * conversion skips only its own key. toDictionary writes fields back under the same server keys.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/foundation/Model.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;
using nlohmann::json;

namespace {

struct TagModel : Mapped<TagModel> {
    std::string name;
    // A single string field; a number under "tag_name" is read as its text, as the nested tests
    // show.
    static void mapKeys(KeyMap<TagModel>& m) { m("tag_name", &TagModel::name); }
};

// Shaped like the app's root model: result code and message.
struct EnvelopeModel : Mapped<EnvelopeModel> {
    std::string resultCode;
    std::string resultMsg;
    static void mapKeys(KeyMap<EnvelopeModel>& m) {
        // The call operator returns the map, so keys chain and keep the order that keyMap().keys()
        // reports.
        m("retcode", &EnvelopeModel::resultCode)("resultMsg", &EnvelopeModel::resultMsg);
    }
};

struct PageModel : Mapped<PageModel> {
    TagModel head; // nested by value
    // Models held by value in a vector; array entries that are not objects are dropped rather than
    // kept as empty rows.
    std::vector<TagModel> rows;
    static void mapKeys(KeyMap<PageModel>& m) { m("head", &PageModel::head)("rows", &PageModel::rows); }
};

// Its map names "msg" for the parent's resultMsg but leaves out "retcode", so resultCode is never
// read through this type.
struct FundModel : Mapped<FundModel, EnvelopeModel> {
    std::string code;
    // The -1 starting values let a test tell an absent key, which keeps -1, from a value read as
    // zero.
    int count = -1;
    long long amount = -1;
    double rate = -1;
    bool open = true;
    // A json field keeps the server value unchanged, whatever its type.
    json extra;
    // Stays null when "tag" is absent or not an object.
    std::shared_ptr<TagModel> tag;
    std::vector<std::shared_ptr<TagModel>> tags;
    std::vector<std::string> names;
    static void mapKeys(KeyMap<FundModel>& m) {
        m("fund_code", &FundModel::code)("count", &FundModel::count)("amount", &FundModel::amount)(
            "rate", &FundModel::rate)("open", &FundModel::open)("extra", &FundModel::extra)("tag", &FundModel::tag)(
            "tags", &FundModel::tags)("names", &FundModel::names)("msg", &FundModel::resultMsg);
    }
};

// Keys that need a conversion of their own.
struct AdContainerModel : Mapped<AdContainerModel, EnvelopeModel> {
    std::vector<std::shared_ptr<TagModel>> ads;
    double createTime = 0;
    static void mapKeys(KeyMap<AdContainerModel>& m) {
        m("retcode", &AdContainerModel::resultCode)("msg", &AdContainerModel::resultMsg)
            .custom("data",
                    [](AdContainerModel& o, const json& v) {
                        // A "data" that is not an object passes null, which arrayFromJSON turns
                        // into an empty vector; the list is read from inside "data".
                        o.ads = TagModel::arrayFromJSON(v.is_object() ? v.value("list", json()) : json());
                    })
            .custom(
                "ctime", [](AdContainerModel& o, const json& v) { o.createTime = v.get<double>() / 1000.0; },
                [](const AdContainerModel& o, json& out) { out = o.createTime * 1000.0; });
    }
};

// No map of its own: reads with its parent's.
struct PlainFundModel : Mapped<PlainFundModel, FundModel> {};

// Keeps the parent's keys explicitly and adds one.
struct ExtendedModel : Mapped<ExtendedModel, EnvelopeModel> {
    std::string note;
    static void mapKeys(KeyMap<ExtendedModel>& m) {
        // include copies the parent's keys first, giving the order retcode, resultMsg, note.
        m.include(EnvelopeModel::keyMap())("note", &ExtendedModel::note);
    }
};

} // namespace

class ModelTest : public harness::HarvestTest {};

// The tolerance table: one server value per row, read into every kind of field.
TEST_F(ModelTest, ReadingIsTolerant) {
    struct Row {
        const char* value; // JSON text of the server value
        std::string text;
        int count;
        double rate;
        bool flag;
    };
    // Each row puts one value under five keys. Text is read into numbers by its leading number, so
    // "4.5%" gives 4 and 4.5 and " 7" gives 7, and -2.75 truncates to -2 as an int. "YES" is true
    // while "abc" is false, arrays, objects and null read as empty text, and numbers past int's
    // range clamp to 2147483647.
    const Row rows[] = {
        {"\"F001\"", "F001", 0, 0, false},
        {"12", "12", 12, 12, true},
        {"3.0", "3", 3, 3, true},
        {"0.1", "0.1", 0, 0.1, true},
        {"-2.75", "-2.75", -2, -2.75, true},
        {"\"42\"", "42", 42, 42, true},
        {"\"4.5%\"", "4.5%", 4, 4.5, true},
        {"\" 7\"", " 7", 7, 7, true},
        {"\"abc\"", "abc", 0, 0, false},
        {"\"YES\"", "YES", 0, 0, true},
        {"true", "1", 1, 1, true},
        {"false", "0", 0, 0, false},
        {"null", "", 0, 0, false},
        {"[1,2]", "", 0, 0, false},
        {"{\"a\":1}", "", 0, 0, false},
        {"1e300", "1e+300", 2147483647, 1e300, true},
        {"12345678901234", "12345678901234", 2147483647, 12345678901234.0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        const json v = json::parse(r.value);
        auto m = FundModel::fromJSON({{"fund_code", v}, {"count", v}, {"rate", v}, {"open", v}, {"extra", v}});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->code, r.text);
        EXPECT_EQ(m->count, r.count);
        EXPECT_DOUBLE_EQ(m->rate, r.rate);
        EXPECT_EQ(m->open, r.flag);
        EXPECT_EQ(m->extra, v);
        // jsonToString gives the same text the string field received, so 3.0 becomes "3" and true
        // becomes "1" in both.
        EXPECT_EQ(jsonToString(v).value_or(""), r.text);
    }
}

TEST_F(ModelTest, NestedModelsArraysAndWrongShapes) {
    // "9007199254740993" is 2^53 + 1, which a double cannot hold, so reading it exactly shows the
    // long long field is not filled through double.
    const json reply = json::parse(R"({
        "retcode": 0, "msg": "ok", "fund_code": 600001, "amount": "9007199254740993",
        "tag": {"tag_name": 5},
        "tags": [{"tag_name": "a"}, null, "junk", 3, {"tag_name": null}, {"other": 1}],
        "names": ["x", 2, null, 1.5, {}],
        "unknown": "ignored"
    })");
    auto m = FundModel::fromJSON(reply);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, "600001");
    EXPECT_EQ(m->amount, 9007199254740993LL);
    EXPECT_EQ(m->resultMsg, "ok");
    EXPECT_EQ(m->resultCode, ""); // the subclass's map replaces the parent's: "retcode" is not read
    ASSERT_TRUE(m->tag);
    EXPECT_EQ(m->tag->name, "5");
    // Of six entries, three are kept: every object becomes a model, even one with a null or
    // unknown key (giving an empty name), while null, a string and a number are dropped.
    ASSERT_EQ(m->tags.size(), 3u);
    EXPECT_EQ(m->tags[0]->name, "a");
    EXPECT_EQ(m->tags[1]->name, "");
    // Numbers become text, and null and the object are dropped.
    EXPECT_EQ(m->names, (std::vector<std::string>{"x", "2", "1.5"}));
    EXPECT_EQ(m->count, -1); // absent keys leave fields as they were

    // Wrong shapes for nested fields leave them empty.
    auto wrong = FundModel::fromJSON({{"tag", "x"}, {"tags", {{"tag_name", "not an array"}}}, {"names", 3}});
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->tag);
    EXPECT_TRUE(wrong->tags.empty());
    EXPECT_TRUE(wrong->names.empty());

    // Only objects make models; the array adapter skips anything else.
    for (const json& bad : {json(), json("x"), json(3), json::array()}) EXPECT_FALSE(FundModel::fromJSON(bad));
    // Non-object entries are skipped, and an object given in place of an array yields an empty
    // vector.
    EXPECT_EQ(TagModel::arrayFromJSON(json::parse(R"([{"tag_name":"a"}, 1, {"tag_name":"b"}])")).size(), 2u);
    EXPECT_TRUE(TagModel::arrayFromJSON(json::object()).empty());
}

TEST_F(ModelTest, NestedModelsByValue) {
    auto page = PageModel::fromJSON(json::parse(R"({"head":{"tag_name":"h"},"rows":[{"tag_name":1},"x",{}]})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->head.name, "h");
    ASSERT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->rows[0].name, "1");
    // The empty-object row writes back with an empty tag_name, and the number 1 comes back as "1"
    // because the field is a string.
    EXPECT_EQ(page->toDictionary(), json::parse(R"({"head":{"tag_name":"h"},"rows":[{"tag_name":"1"},{"tag_name":""}]})"));
    // A non-object under a by-value nested key resets that model to empty.
    page->update({{"head", "not an object"}});
    EXPECT_EQ(page->head.name, "");
}

TEST_F(ModelTest, KeyMapsOfSubclasses) {
    EXPECT_EQ(EnvelopeModel::keyMap().keys(), (std::vector<std::string>{"retcode", "resultMsg"}));
    // With no mapKeys of its own, PlainFundModel reports exactly its parent's keys.
    EXPECT_EQ(PlainFundModel::keyMap().keys(), FundModel::keyMap().keys());
    EXPECT_EQ(ExtendedModel::keyMap().keys(), (std::vector<std::string>{"retcode", "resultMsg", "note"}));

    auto e = ExtendedModel::fromJSON({{"retcode", -402}, {"resultMsg", "expired"}, {"note", 1}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->resultCode, "-402");
    EXPECT_EQ(e->note, "1");
    auto p = PlainFundModel::fromJSON({{"fund_code", "F1"}, {"retcode", 1}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->code, "F1");
    // "retcode" is ignored because FundModel's map, which PlainFundModel reads with, does not list
    // it.
    EXPECT_EQ(p->resultCode, "");

    // update() reads into an existing model; null clears, absence keeps.
    e->update({{"resultMsg", nullptr}});
    EXPECT_EQ(e->resultMsg, "");
    EXPECT_EQ(e->resultCode, "-402");
    // A non-object passed to update changes nothing.
    e->update(json("not an object"));
    EXPECT_EQ(e->resultCode, "-402");
}

TEST_F(ModelTest, CustomConversions) {
    auto m = AdContainerModel::fromJSON(json::parse(
        R"({"retcode":0,"msg":"ok","ctime":"not a number","data":{"list":[{"tag_name":"a"},{"tag_name":"b"}]}})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->resultCode, "0");
    EXPECT_EQ(m->ads.size(), 2u);
    EXPECT_EQ(m->createTime, 0); // the throwing conversion left it alone; the other keys were read
    m->update({{"ctime", 1796090400000.0}, {"data", "x"}});
    EXPECT_EQ(m->createTime, 1796090400.0);
    EXPECT_TRUE(m->ads.empty());
    // resultCode is written as the string "0". "data" has only a reader, so it is absent from the
    // output.
    EXPECT_EQ(m->toDictionary(), json::parse(R"({"retcode":"0","msg":"ok","ctime":1796090400000.0})"));
}

TEST_F(ModelTest, WritesBackUnderServerKeys) {
    auto m = FundModel::fromJSON(json::parse(R"({"fund_code":"F1","count":"3","tags":[{"tag_name":"a"}],"open":0})"));
    ASSERT_TRUE(m);
    const json out = m->toDictionary();
    EXPECT_EQ(out["fund_code"], "F1");
    // "3" read into an int writes back as the number 3, 0 read into a bool writes back as false,
    // and the null tag pointer writes null.
    EXPECT_EQ(out["count"], 3);
    EXPECT_EQ(out["open"], false);
    EXPECT_EQ(out["tags"], json::parse(R"([{"tag_name":"a"}])"));
    EXPECT_TRUE(out["tag"].is_null());
    auto back = FundModel::fromJSON(out);
    ASSERT_TRUE(back);
    // Reading the written dictionary and writing it again gives the same JSON, so the conversion
    // is stable after one pass.
    EXPECT_EQ(back->toDictionary(), out);
}

TEST_F(ModelTest, ParseRefusesNestingDeeperThanTheLimit) {
    // Builds `depth` opening tokens followed by `depth` closing ones.
    const auto nested = [](size_t depth, const std::string& open, const std::string& close) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += open;
        for (size_t i = 0; i < depth; ++i) s += close;
        return s;
    };
    struct Case {
        std::string text;
        bool accepted;
    };
    // The object opener {"k": is five characters, so inserting at depth * 5 puts a 1 in the
    // innermost value. kJSONMaxDepth levels of arrays or objects are accepted and one more is
    // refused; the scalar at the bottom adds no level. Unclosed input is refused too.
    const Case cases[] = {
        {nested(kJSONMaxDepth, "[", "]"), true},
        {nested(kJSONMaxDepth + 1, "[", "]"), false},
        {nested(kJSONMaxDepth - 1, "{\"k\":", "}").insert((kJSONMaxDepth - 1) * 5, "1"), true},
        {nested(kJSONMaxDepth, "{\"k\":", "}").insert(kJSONMaxDepth * 5, "1"), true},
        {nested(kJSONMaxDepth + 1, "{\"k\":", "}").insert((kJSONMaxDepth + 1) * 5, "1"), false},
        {nested(20000, "[", "]"), false},
        {nested(1000000, "[", ""), false},
        // Brackets inside strings, escaped quotes included, are text.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseJSON(c.text).has_value(), c.accepted) << c.text.substr(0, 40) << " size " << c.text.size();
        // parseJSONValue reports a refusal as a discarded value instead of throwing.
        EXPECT_EQ(parseJSONValue(c.text).is_discarded(), !c.accepted);
    }
    // "[[1]]" counts as depth 2: two arrays, with the number not counted.
    EXPECT_TRUE(jsonDepthWithin("[[1]]", 2));
    EXPECT_FALSE(jsonDepthWithin("[[1]]", 1));
}

TEST_F(ModelTest, ParseAndSerialiseNeverThrow) {
    EXPECT_EQ(parseJSON(R"({"a":[1,2]})"), json::parse(R"({"a":[1,2]})"));
    // For each malformed input, parseJSON gives an empty optional and parseJSONObject gives an
    // empty object.
    for (const char* bad : {"", "{", "{\"a\":}", "nul", "[1,]", "{\"a\":1} trailing", "\xff"}) {
        EXPECT_FALSE(parseJSON(bad)) << bad;
        EXPECT_EQ(parseJSONObject(bad), json::object()) << bad;
    }
    // Valid JSON that is not an object also gives an empty object.
    EXPECT_EQ(parseJSONObject("[1]"), json::object());
    EXPECT_EQ(toJSONString({{"k", "中文"}}), "{\"k\":\"中文\"}");
    EXPECT_EQ(toJSONString(json("\xff\x41")), "\"\xEF\xBF\xBD" "A\""); // invalid UTF-8 replaced
    // The second argument is the indent width; here it is one space.
    EXPECT_EQ(toJSONString({{"a", 1}}, 1), "{\n \"a\": 1\n}");

    const json obj = {{"s", "5"}, {"n", 2.0}, {"o", {{"x", 1}}}, {"arr", {1}}, {"z", nullptr}};
    // These helpers convert across types: 2.0 reads as "2", "5" reads as 5 and as true, null and
    // absent keys give the default, and a non-object gives the default.
    EXPECT_EQ(jsonString(obj, "n"), "2");
    EXPECT_EQ(jsonInteger(obj, "s"), 5);
    EXPECT_EQ(jsonString(obj, "z", "def"), "def");
    EXPECT_EQ(jsonInteger(obj, "missing", 9), 9);
    EXPECT_TRUE(jsonBool(obj, "s"));
    EXPECT_DOUBLE_EQ(jsonDouble(json("not an object"), "n", 1.5), 1.5);
    EXPECT_TRUE(jsonObject(obj, "o"));
    EXPECT_FALSE(jsonObject(obj, "arr"));
    EXPECT_TRUE(jsonArray(obj, "arr"));
    EXPECT_EQ(numberToString(100.0), "100");
    EXPECT_EQ(numberToString(0.30000000000000004), "0.30000000000000004");
    // Text past the range of long long clamps to its largest value.
    EXPECT_EQ(textIntegerValue("99999999999999999999"), 9223372036854775807LL);
}
