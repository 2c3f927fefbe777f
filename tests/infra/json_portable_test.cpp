/*
 * Tests the JSON parser and its streaming reader together. Outcome, Parsed and ThrownAs all call
 * ExpectSameFromPieces before giving the whole-text result, so each case also checks that
 * ParseJson on the whole text and ReadJsonValue over a PieceSource agree. They must agree on the
 * full model or on the failure text with its byte offset. The cases cover document order, format
 * errors and their offsets, trailing content, how numbers and escapes are converted, the nesting
 * bound, values longer than a source block, the field accessors, QuoteJson round trips and damaged
 * documents.
 */
#include "infra/json_portable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "infra/json_reader_portable.h"
#include "support/json_texts.h"

namespace vk {
namespace {

// The text a few bytes at a time, as a file or a connection may give it.
class PieceSource : public JsonSource {
public:
    // piece caps every Read whatever room the reader offers, so a piece of 1 hands over one byte
    // per call.
    PieceSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}

    std::size_t Read(char* bytes, std::size_t room) override {
        // string_view::copy takes at most min(room, piece_) bytes from offset_, fewer at the end,
        // and 0 once offset_ reaches the size; a 10-byte text in pieces of 3 gives 3, 3, 3, 1, 0.
        const std::size_t count = text_.copy(bytes, std::min(room, piece_), offset_);
        offset_ += count;
        return count;
    }

private:
    std::string_view text_;
    std::size_t piece_;
    // Grows only by what copy returned, so it never passes text_.size() and copy never throws
    // out_of_range.
    std::size_t offset_ = 0;
};

// Every part of the model, so that two readings can be compared whole.
std::string Dump(const JsonValue& value) {
    std::ostringstream out;
    // Seventeen significant digits print any two different doubles differently, so numbers that
    // differ only in the last bit do not compare equal.
    out.precision(17);
    // The type, flag, number and text are written for every value, whatever its type, so a stray
    // field set on the wrong kind of value still changes the dump.
    out << static_cast<int>(value.type) << ':' << value.flag << ':' << value.number << ':' << QuoteJson(value.text);
    for (const JsonValue& item : value.items) out << '[' << Dump(item) << ']';
    // Members keep their order and are dumped with their names, so reordered or merged duplicate
    // keys change the dump.
    for (const auto& [name, member] : value.members) out << '{' << QuoteJson(name) << Dump(member) << '}';
    return out.str();
}

// The model's dump, or the text of whatever the reading threw.
template <class Read>
std::string ReadingOf(Read read) {
    try {
        return Dump(read());
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

std::string StreamedReading(const std::string& text, std::size_t piece) {
    return ReadingOf([&] {
        PieceSource source(text, piece);
        JsonReader reader(source);
        JsonValue value = ReadJsonValue(reader);
        // End runs after the single value, so the streamed reading is held to what follows the
        // value just as ParseJson is.
        reader.End();
        return value;
    });
}

// Whatever the whole text reads as, it reads as the same (the model, or the failure with its byte
// offset) from a source that gives it in pieces, ending anywhere in a value.
void ExpectSameFromPieces(const std::string& text) {
    const std::string whole = ReadingOf([&] { return ParseJson(text); });
    // Pieces of 1, 2, 3 and 5 place piece boundaries at every byte and at uneven offsets; 64 gives
    // larger reads.
    for (const std::size_t piece : {1, 2, 3, 5, 64}) {
        EXPECT_EQ(StreamedReading(text, piece), whole) << piece << ": " << text;
    }
}

// What a parse ends in: "ok" or the text of whatever it threw.
std::string Outcome(const std::string& text) {
    ExpectSameFromPieces(text);
    try {
        ParseJson(text);
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The whole text's model, once the same is checked for a source's pieces.
JsonValue Parsed(const std::string& text) {
    ExpectSameFromPieces(text);
    return ParseJson(text);
}

std::string FormatError(const char* reason, std::size_t position) {
    // The expected message is the fixed prefix, the reason, and the zero-based byte offset inside
    // full-width parentheses.
    return std::string("JSON 格式错误：") + reason + "（位置 " + std::to_string(position) + "）";
}

TEST(ParseJson, BuildsValuesInDocumentOrder) {
    // The repeated key z is kept twice, in place, and \r\n\t count as blanks between tokens.
    const JsonValue root = Parsed(" {\"z\":[1, true ,false,null,\"x\",{},[]],\r\n\t\"a\":{\"c\":-2.5e1},\"z\":0} ");
    ASSERT_EQ(root.type, JsonType::Object);
    ASSERT_EQ(root.members.size(), 3u);
    EXPECT_EQ(root.members[0].first, "z");
    EXPECT_EQ(root.members[1].first, "a");
    EXPECT_EQ(root.members[2].first, "z");
    const JsonValue& list = root.members[0].second;
    ASSERT_EQ(list.type, JsonType::Array);
    ASSERT_EQ(list.items.size(), 7u);
    EXPECT_EQ(list.items[0].type, JsonType::Number);
    EXPECT_EQ(list.items[0].number, 1);
    EXPECT_EQ(list.items[1].type, JsonType::Bool);
    EXPECT_TRUE(list.items[1].flag);
    EXPECT_EQ(list.items[2].type, JsonType::Bool);
    EXPECT_FALSE(list.items[2].flag);
    EXPECT_EQ(list.items[3].type, JsonType::Null);
    EXPECT_EQ(list.items[4].type, JsonType::String);
    EXPECT_EQ(list.items[4].text, "x");
    EXPECT_EQ(list.items[5].type, JsonType::Object);
    EXPECT_TRUE(list.items[5].members.empty());
    EXPECT_EQ(list.items[6].type, JsonType::Array);
    EXPECT_TRUE(list.items[6].items.empty());
    // -2.5e1 reads as -25.
    EXPECT_EQ(RequireField(root.members[1].second, "c").number, -25);
}

struct ErrorCase {
    std::string text;
    const char* reason;
    std::size_t position;
};

TEST(ParseJson, FormatErrorsNameTheReasonAndByteOffset) {
    const ErrorCase cases[] = {
        {"", "意外结束", 0},
        {" \t\r\n", "意外结束", 4},
        {"[", "意外结束", 1},
        {"{\"a\":", "意外结束", 5},
        {"{", "应为字符串", 1},
        {"{,}", "应为字符串", 1},
        {"{1:2}", "应为字符串", 1},
        {"{\"a\":1,}", "应为字符串", 7},
        {"{\"a\" 1}", "缺少冒号", 6},
        {"{\"a\"", "缺少冒号", 4},
        {"{\"a\"  ", "缺少冒号", 6},
        {"{\"a\":1 \"b\":2}", "对象未闭合", 7},
        {"{\"a\":1", "对象未闭合", 6},
        {"[1 2]", "数组未闭合", 3},
        {"[1", "数组未闭合", 2},
        {"[truex]", "数组未闭合", 5},  // the literal ends after four bytes
        {"[1,]", "未知值", 3},
        {"{\"a\":}", "未知值", 5},
        {"tru", "未知值", 0},
        {"fals", "未知值", 0},
        {"nul", "未知值", 0},
        {"@", "未知值", 0},
        {"'a'", "未知值", 0},
        {"\"abc", "字符串未闭合", 4},
        {"\"ab\\", "字符串未闭合", 4},
        {"[\"a\\\"]", "字符串未闭合", 6},
        {"\"\\x\"", "未知转义", 3},
        {"\"\\U0041\"", "未知转义", 3},
        {"\"\\u12\"", "\\u 不完整", 3},
        {"\"\\u", "\\u 不完整", 3},
        {"\"\\ud83d\\u12", "\\u 不完整", 9},
        {std::string("\"a\0", 3), "字符串未闭合", 3},
    };
    // Outcome also checks each damaged text in pieces, so every offset must match when streamed.
    for (const auto& c : cases) EXPECT_EQ(Outcome(c.text), FormatError(c.reason, c.position)) << c.text;
}

TEST(ParseJson, RejectsAnythingButBlanksAfterTheValue) {
    // Unlike "[truex]", a top-level "truex" ends its literal after four bytes and leaves x as
    // extra content, not an unclosed array.
    for (const char* text : {"1 x", "{} {}", "truex", "nullnull", "\"a\"\"b\"", "[]]", "0 ,"}) {
        EXPECT_EQ(Outcome(text), "JSON 末尾有多余内容") << text;
    }
    // Blanks after the value, including \t\r\n, are still accepted.
    EXPECT_EQ(Outcome("  [] \t\r\n"), "ok");
}

struct NumberCase {
    const char* text;
    double value;
};

TEST(ParseJson, NumbersTakeTheWholeRunAndUseWhatTheConversionReads) {
    // Each number takes the whole run of number-like bytes, and its value is what stod reads from
    // the start. So "1.2.3" gives 1.2, "1e" gives 1 and "1-2" gives 1, and only one item results.
    // The cases also show that +7, 007 and .5 are accepted. 9000000000000001 lies below 2^53, so
    // it survives exactly.
    const NumberCase cases[] = {
        {"0", 0},       {"-12.5", -12.5}, {"+7", 7},       {"007", 7},     {"1e3", 1000},
        {"1E-2", 0.01}, {"1.2.3", 1.2},   {"1e", 1},       {"1e+", 1},     {"1-2", 1},
        {".5", 0.5},    {"5.", 5},        {"-0", 0},       {"2.5E+1", 25}, {"9000000000000001", 9000000000000001.0},
    };
    for (const auto& c : cases) {
        const JsonValue value = Parsed(std::string("[") + c.text + "]");
        ASSERT_EQ(value.items.size(), 1u) << c.text;
        EXPECT_EQ(value.items[0].type, JsonType::Number) << c.text;
        EXPECT_EQ(value.items[0].number, c.value) << c.text;
    }
    // Runs of any length count whole.
    for (const std::size_t zeros : {62, 63, 64, 200}) {
        // A run of 200 zeros before 25e-1 still gives 2.5, as do runs of 62 to 64 zeros.
        EXPECT_EQ(Parsed(std::string(zeros, '0') + "25e-1").number, 2.5) << zeros;
    }
}

template <class Error>
std::string ThrownAs(const std::string& text) {
    // Only Error is caught, so a failure of any other exception type escapes and fails the test.
    ExpectSameFromPieces(text);
    try {
        ParseJson(text);
    } catch (const Error& e) {
        return e.what();
    }
    return "not thrown";
}

TEST(ParseJson, UnreadableNumbersAndCodeUnitsFailWithTheConversionErrors) {
    // None of these runs starts with a number that stod can read.
    for (const char* text : {"-", "[e5]", "+-1", ".", "[-.e]", "--"}) {
        EXPECT_EQ(ThrownAs<std::invalid_argument>(text), "invalid stod argument") << text;
    }
    // 1e400 overflows a double and 1e-400 underflows it, and both reach the caller as
    // out_of_range.
    for (const char* text : {"1e400", "[-1e400]", "1e-400"}) {
        EXPECT_EQ(ThrownAs<std::out_of_range>(text), "stod argument out of range") << text;
    }
    for (const char* text : {"\"\\uzzzz\"", "\"\\u    \"", "\"\\u-zzz\"", "\"\\ud800\\uqqqq\""}) {
        EXPECT_EQ(ThrownAs<std::invalid_argument>(text), "invalid stoul argument") << text;
    }
}

struct StringCase {
    std::string literal;
    std::string text;
};

TEST(ParseJson, StringsResolveEscapesToUtf8) {
    const StringCase cases[] = {
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
        {"\"\\u0041\"", "A"},
        {"\"\\u00e9\"", "\xC3\xA9"},
        {"\"\\u07FF\\u0800\"", "\xDF\xBF\xE0\xA0\x80"},
        {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        {"\"\\ud83d\"", "\xED\xA0\xBD"},                   // lone high surrogate: three bytes
        {"\"\\ud83dx\"", "\xED\xA0\xBDx"},
        {"\"\\ude00\"", "\xED\xB8\x80"},                   // lone low surrogate
        {"\"\\ud800\\u0041\"", "\xE2\x91\x81"},            // any second unit is combined
        {"\"\\u0000\"", std::string("\0", 1)},
        {"\"\\u00zz\"", std::string("\0", 1)},             // the four bytes are consumed even when unread
        {"\"\\u 1 a\"", "\x01"},                           // leading blank accepted, reading stops at the next
        {"\"\\u+041\\u0x41\"", "AA"},                      // sign and 0x prefix accepted
        {"\"\\u-001\"", "\xFF\xBF\xBF\xBF"},               // negated unit wraps; only its low bits are written
        {"\"\x01\x7f\xff\xc3\"", "\x01\x7f\xff\xc3"},      // raw bytes are not validated
        {"\"a\\u0062c\"", "abc"},
    };
    for (const auto& c : cases) {
        const JsonValue value = Parsed(c.literal);
        EXPECT_EQ(value.type, JsonType::String) << c.literal;
        EXPECT_EQ(value.text, c.text) << c.literal;
    }
}

TEST(ParseJson, NestingIsBoundedAt512Levels) {
    // 512 levels parse and the 513th fails at its own opener's offset: 512 for one-byte "["
    // openers, 512 × 5 = 2560 for five-byte object openers, and 256 × 6 = 1536 when each six-byte
    // pair opens two levels.
    EXPECT_EQ(Outcome(test::Nested("[", "", "]", 511)), "ok");
    EXPECT_EQ(Outcome(test::Nested("[", "", "]", 512)), "ok");
    EXPECT_EQ(Outcome(test::Nested("{\"k\":", "0", "}", 512)), "ok");
    EXPECT_EQ(Outcome(test::Nested("[", "", "]", 513)), FormatError("嵌套过深", 512));
    EXPECT_EQ(Outcome(test::Nested("{\"k\":", "0", "}", 513)), FormatError("嵌套过深", 2560));
    EXPECT_EQ(Outcome(test::Nested("[{\"k\":", "0", "}]", 257)), FormatError("嵌套过深", 512 * 3));
    // 200000 openers fail at offset 512, where the 513th opener starts, just as 513 do.
    EXPECT_EQ(Outcome(std::string(200000, '[')), FormatError("嵌套过深", 512));
}

// A source's document is held a block of 256 KiB at a time: values longer than that, and failures
// beyond it, read as in the whole text.
TEST(JsonReader, ValuesAndFailuresBeyondABlockOfTheSourceReadAsInTheWholeText) {
    // 600000 bytes spans more than two 256 KiB blocks, so the values cross block edges.
    const std::string longText(600000, 'x');
    const std::string longRun = std::string(600000, '0') + "25e-1";
    const std::string cases[] = {
        "[\"" + longText + "\", " + longRun + ", \"\\u00e9" + longText + "\\\"\"]",
        "{\"a\": \"" + longText + "\", \"b\": [" + longRun + "]}",
        "[\"" + longText,                         // a string unclosed at the end
        "[\"" + longText + "\", " + longRun,      // an array unclosed after a long number
        "[" + std::string(300000, ' ') + "tru]",  // a failure far beyond the first block
        "[\"" + longText + "\\u12",               // an escape cut short at the end
    };
    for (const std::string& text : cases) {
        const std::string whole = ReadingOf([&] { return ParseJson(text); });
        // Pieces smaller than, near half of, and larger than a block.
        for (const std::size_t piece : {4096, 100000, 1 << 20}) {
            EXPECT_EQ(StreamedReading(text, piece), whole) << piece << ": " << text.substr(0, 40);
        }
    }
    // The string starts at offset 1, so the end falls at 2 + 600000 = 600002.
    EXPECT_EQ(Outcome("[\"" + longText), FormatError("字符串未闭合", 600002));
}

TEST(FindField, ReturnsTheFirstMemberWithExactlyThatName) {
    // The first key holds a NUL between a and b, so matching must use the whole length. The first
    // exact "a" is the second member, with value 1.
    const JsonValue root = ParseJson("{\"a\\u0000b\":0,\"a\":1,\"A\":2,\"a\":3}");
    const JsonValue* field = FindField(root, "a");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->number, 1);
    EXPECT_EQ(FindField(root, "ab"), nullptr);
    EXPECT_EQ(FindField(root, "b"), nullptr);
    // Arrays and strings have no fields, so lookup gives nullptr rather than failing.
    EXPECT_EQ(FindField(ParseJson("[\"a\"]"), "a"), nullptr);
    EXPECT_EQ(FindField(ParseJson("\"a\""), "a"), nullptr);
}

struct AccessorCase {
    const char* name;
    std::string outcome;
};

TEST(FieldAccessors, ReturnTheValueOrNameTheField) {
    const JsonValue root = ParseJson(
        "{\"s\":\"x\",\"n\":5,\"f\":2.99,\"zero\":-0,\"max\":9000000000000000,\"e\":9e15,"
        "\"over\":9000000000000001,\"neg\":-1,\"tiny\":-0.5,\"text\":\"5\",\"null\":null,\"obj\":{}}");
    const auto asUInt = [&](const char* name) -> std::string {
        try {
            return std::to_string(UIntField(root, name));
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    };
    // f = 2.99 truncates to 2, and -0 counts as 0. The bound is 9e15 inclusive, so
    // 9000000000000001 is refused. -0.5 is refused even though truncation would give 0.
    const AccessorCase uintCases[] = {
        {"n", "5"},
        {"f", "2"},
        {"zero", "0"},
        {"max", "9000000000000000"},
        {"e", "9000000000000000"},
        {"over", "字段不是非负整数 over"},
        {"neg", "字段不是非负整数 neg"},
        {"tiny", "字段不是非负整数 tiny"},
        {"text", "字段不是非负整数 text"},
        {"null", "字段不是非负整数 null"},
        {"obj", "字段不是非负整数 obj"},
        {"missing", "缺少字段 missing"},
    };
    for (const auto& c : uintCases) EXPECT_EQ(asUInt(c.name), c.outcome) << c.name;

    const auto asString = [&](const char* name) -> std::string {
        try {
            return StringField(root, name);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    };
    const AccessorCase stringCases[] = {
        {"s", "x"},
        {"text", "5"},
        {"n", "字段不是字符串 n"},
        {"null", "字段不是字符串 null"},
        {"missing", "缺少字段 missing"},
    };
    for (const auto& c : stringCases) EXPECT_EQ(asString(c.name), c.outcome) << c.name;

    // RequireField returns a reference to the very member FindField finds, not a copy.
    EXPECT_EQ(&RequireField(root, "obj"), FindField(root, "obj"));
    try {
        // A non-object reports the field as missing rather than naming a type.
        RequireField(ParseJson("[1]"), "id");
        ADD_FAILURE() << "an array has no fields";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "缺少字段 id");
    }
}

TEST(QuoteJson, EscapesOnlyQuotesBackslashesAndControlBytes) {
    const StringCase cases[] = {
        {"", "\"\""},
        {"\t\"\x01", "\"\\t\\\"\\u0001\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"\n\r\\", "\"\\n\\r\\\\\""},
        {"\b\f\x1f", "\"\\u0008\\u000c\\u001f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"/\x7f\x80\xff", "\"/\x7f\x80\xff\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteJson(c.literal), c.text) << c.literal;

    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    // All 256 byte values, NUL and high bytes included, survive QuoteJson followed by ParseJson.
    EXPECT_EQ(ParseJson(QuoteJson(everyByte)).text, everyByte);
}

// Damaged documents must end in a value or one of the parser's own failures: never a crash, a
// hang, a read past the end or an exception from deeper inside the standard library.
bool IsParserFailure(const std::string& message) {
    // rfind with position 0 tests only for the prefix, so any reason or offset after it is
    // accepted.
    return message.rfind("JSON 格式错误：", 0) == 0 || message == "JSON 末尾有多余内容" ||
           message == "invalid stod argument" || message == "stod argument out of range" ||
           message == "invalid stoul argument";
}

TEST(ParseJson, DamagedDocumentsEndInAValueOrAParserFailure) {
    const std::string sample =
        "{\"build\":\"1.0.7\",\"files\":[{\"path\":\"Game/a.pak\",\"size\":123,\"sha256\":\"\\u00e9\\ud83d\\ude00\"},"
        "{\"x\":[true,false,null,-1.5e3,[],{}]}],\"note\":\"tab\\t\\\"q\\\"\"}";
    ASSERT_EQ(Outcome(sample), "ok");
    // Every proper prefix of the valid sample, the empty one included, must fail with one of the
    // parser's own messages.
    for (std::size_t length = 0; length < sample.size(); ++length) {
        const std::string outcome = Outcome(sample.substr(0, length));
        EXPECT_TRUE(IsParserFailure(outcome)) << length << ": " << outcome;
    }

    for (const std::string& text : test::DamagedCopies(sample, 4000, 20240611)) {
        const std::string outcome = Outcome(text);
        EXPECT_TRUE(outcome == "ok" || IsParserFailure(outcome)) << text << " -> " << outcome;
    }
}

}  // namespace
}  // namespace vk
