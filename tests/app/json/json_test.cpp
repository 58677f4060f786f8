/*
 * Feeds texts to json::parse and looks at its verdict and at the json::value it fills, then checks
 * the text that json_quote and json_list produce. A parameterised table covers acceptance alone,
 * and the tests after it cover what an accepted text turns into. The last test sends json_list
 * output back through the parser, so reader and writer have to agree on escaping. No test depends
 * on another; where one value is parsed into twice, the second parse replaces what the first left.
 */
#include "app/json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A depth of 2 gives "[[]]". The innermost array is empty, so the depth is also the number of
// values inside one another.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct ParseCase {
    // Becomes the test's name suffix, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    bool ok;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }


class JsonParse : public testing::TestWithParam<ParseCase> {};

TEST_P(JsonParse, AcceptsOrRefuses) {
    json::value v;
    // Only the verdict is compared; what a refused text leaves in v is not looked at.
    EXPECT_EQ(json::parse(GetParam().text, v), GetParam().ok) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonParse,
    testing::Values(ParseCase{"empty", "", false}, ParseCase{"only_whitespace", " \t\r\n", false},
                    ParseCase{"empty_array", "[]", true}, ParseCase{"empty_object", "{ }", true},
                    ParseCase{"array_trailing_comma", "[1,2,]", false},
                    ParseCase{"object_trailing_comma", "{\"a\":1,}", false},
                    ParseCase{"array_unclosed", "[1,2", false}, ParseCase{"array_no_comma", "[1 2]", false},
                    ParseCase{"nested_32", nested_arrays(32), true}, ParseCase{"nested_33", nested_arrays(33), false},
                    ParseCase{"huge_exponent", "1e999", false}, ParseCase{"lone_minus", "-", false},
                    ParseCase{"leading_plus", "+1", true}, ParseCase{"leading_point", ".5", true},
                    ParseCase{"word_cut_short", "tru", false}, ParseCase{"unterminated_string", "\"abc", false},
                    ParseCase{"backslash_at_end", "\"abc\\", false}, ParseCase{"key_not_string", "{1:2}", false},
                    ParseCase{"missing_colon", "{\"a\" 1}", false},
                    ParseCase{"escape_of_0", "\"\\u0000\"", true},
                    ParseCase{"escape_short", "\"\\u41\"", false},
                    ParseCase{"escape_not_hex", "\"\\u00G1\"", false},
                    ParseCase{"escape_signed", "\"\\u+041\"", false},
                    ParseCase{"escape_spaced", "\"\\u 041\"", false},
                    ParseCase{"escape_at_end", "\"\\u0041", false}),
    [](const testing::TestParamInfo<ParseCase>& i) { return i.param.name; });

TEST(Json, ValuesOfEachKind) {
    json::value v;
    ASSERT_TRUE(json::parse(" {\"n\": -2.5e1, \"t\": true, \"f\": false, \"z\": null, \"s\": \"x\", \"a\": [1, [2]]}", v));
    EXPECT_EQ(v.kind, json::kind_object);
    EXPECT_EQ(v.member("n").kind, json::kind_number);
    EXPECT_EQ(v.member("n").number, -25.0);
    EXPECT_EQ(v.member("t").kind, json::kind_boolean);
    EXPECT_TRUE(v.member("t").boolean);
    EXPECT_EQ(v.member("f").kind, json::kind_boolean);
    EXPECT_FALSE(v.member("f").boolean);
    EXPECT_EQ(v.member("z").kind, json::kind_null);
    EXPECT_EQ(v.member("s").text(), "x");
    // Has to be an ASSERT: items[1] below is unchecked and would read past the end of a shorter
    // array.
    ASSERT_EQ(v.member("a").items.size(), 2u);
    EXPECT_EQ(v.member("a").items[1].items.at(0).number, 2.0);
}

// Escapes the reader does not keep read as '?': a NUL among them, so that
// one room named with it leaves the other rooms of a list readable.
TEST(Json, EscapesNotKeptReadAsQuestionMarks) {
    json::value v;
    ASSERT_TRUE(json::parse("{\"rooms\":[{\"name\":\"NUL\\u0000ROOM\"},{\"name\":\"caf\\u00e9\\u0041\"}]}", v));
    ASSERT_EQ(v.member("rooms").items.size(), 2u);
    EXPECT_EQ(v.member("rooms").items[0].member("name").text(), "NUL?ROOM");
    EXPECT_EQ(v.member("rooms").items[1].member("name").text(), "caf?A");
}

TEST(Json, NumbersAsTheCConversionReadsThem) {
    // Too small is treated differently from too large: 1e-999 underflows to 0 and is accepted,
    // whereas 1e999 is refused in the table above.
    const std::pair<const char*, double> cases[] = {
        {"+1", 1.0}, {".5", 0.5}, {"1.5", 1.5}, {"-0.25", -0.25}, {"1E3", 1000.0}, {"1e-999", 0.0}};
    for (const auto& [text, want] : cases) {
        json::value v;
        ASSERT_TRUE(json::parse(text, v)) << text;
        EXPECT_EQ(v.kind, json::kind_number) << text;
        EXPECT_EQ(v.number, want) << text;
    }
}

TEST(Json, WhatFollowsTheValueIsNotExamined) {
    json::value v;
    ASSERT_TRUE(json::parse("[1] trailing {", v));
    EXPECT_EQ(v.kind, json::kind_array);
    // The word is matched by its four letters, without asking whether it ends there.
    ASSERT_TRUE(json::parse("truex", v));
    EXPECT_TRUE(v.boolean);
    // A number is at most 32 characters long; the rest is left over.
    ASSERT_TRUE(json::parse(std::string(40, '1'), v));
    // 32 ones make about 1.11e31; had all 40 been read, the result would be about 1.11e39.
    EXPECT_DOUBLE_EQ(v.number, 1.1111111111111111e31);
}

TEST(Json, MembersSortedByKeyOnePerKey) {
    json::value v;
    ASSERT_TRUE(json::parse("{\"b\":1,\"a\":2,\"B\":3,\"a\":[4]}", v));
    std::string keys;
    for (const auto& [k, m] : v.members)
        keys += k;
    // Keys are ordered by byte value, so 'B' (0x42) comes before 'a' (0x61).
    EXPECT_EQ(keys, "Bab");
    // A key given twice keeps only its last value.
    const json::value& a = v.member("a");
    EXPECT_EQ(a.kind, json::kind_array);
    // The first "a" was the number 2. A 0 here shows that the second value replaced it whole
    // instead of being filled in on top.
    EXPECT_EQ(a.number, 0.0);
    ASSERT_EQ(a.items.size(), 1u);
    EXPECT_EQ(a.items[0].number, 4.0);
}

TEST(Json, MemberOfMissingOrNonObjectIsTheSharedNull) {
    json::value obj, num;
    ASSERT_TRUE(json::parse("{\"a\":1}", obj));
    ASSERT_TRUE(json::parse("7", num));
    const json::value& missing = obj.member("nope");
    EXPECT_EQ(missing.kind, json::kind_null);
    // Addresses are compared, not contents: a lookup that finds nothing gives the same null object
    // whatever it was asked of. That lets lookups be chained without a check at each step.
    EXPECT_EQ(&missing, &num.member("a"));
    EXPECT_EQ(&missing, &obj.member("a").member("a"));
    EXPECT_EQ(num.text(), "");
}

TEST(Json, StringEscapes) {
    const std::pair<const char*, std::string> cases[] = {
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\"\\\/\q")", "\"\\/q"},
        {R"("\u0041\u007f")", "A\x7f"},
        {R"("caf\u00e9")", "caf?"},
        {R"("\ud83d\ude00")", "??"},
        {"\"raw \xc3\xa9 bytes\"", "raw \xc3\xa9 bytes"},
    };
    for (const auto& [text, want] : cases) {
        json::value v;
        ASSERT_TRUE(json::parse(text, v)) << text;
        EXPECT_EQ(v.kind, json::kind_string);
        EXPECT_EQ(v.text(), want) << text;
    }
}

TEST(Json, ParseResetsTheValue) {
    json::value v;
    ASSERT_TRUE(json::parse("{\"a\":[1,2,3]}", v));
    ASSERT_TRUE(json::parse("\"s\"", v));
    EXPECT_EQ(v.kind, json::kind_string);
    EXPECT_TRUE(v.members.empty());
}

TEST(Json, DepthCountsEveryKindOfValue) {
    // 31 objects around a number make 32 levels, the most allowed. Putting [1] in its place makes
    // the array level 32 and the number level 33, which is refused, while an empty array still
    // fits.
    std::string deep;
    for (int i = 0; i < 31; ++i)
        deep += "{\"k\":";
    std::string ok = deep + "1" + std::string(31, '}');
    std::string too_deep = deep + "[1]" + std::string(31, '}');
    json::value v;
    EXPECT_TRUE(json::parse(ok, v));
    EXPECT_TRUE(json::parse(deep + "[]" + std::string(31, '}'), v));
    EXPECT_FALSE(json::parse(too_deep, v));
}

// The writers against the Part's rules, and every byte but 0 read back
// as it was written.
TEST(Json, QuoteAndList) {
    const std::pair<std::string, std::string> quoted[] = {
        {"", "\"\""},
        {"a\tb", "\"a\\u0009b\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {std::string("\x01\x1f\x20\x7f\x80\xff", 6), std::string("\"\\u0001\\u001f \x7f\x80\xff\"")},
        {std::string(1, '\0'), "\"\\u0000\""},
    };
    for (const auto& [text, want] : quoted)
        EXPECT_EQ(json_quote(text), want) << want;
    EXPECT_EQ(json_list({}), "[]");
    EXPECT_EQ(json_list({"a", "", "\"b\""}), "[\"a\",\"\",\"\\\"b\\\"\"]");

    std::string every;
    for (int b = 1; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    json::value v;
    ASSERT_TRUE(json::parse(json_list({every, "x"}), v));
    ASSERT_EQ(v.items.size(), 2u);
    EXPECT_EQ(v.items[0].text(), every);
    EXPECT_EQ(v.items[1].text(), "x");
}

}  // namespace
