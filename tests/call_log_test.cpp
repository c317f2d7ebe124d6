// The call log's values and records: their JSON text, read back into the
// same values, and what a line that is not a record is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "call_log.h"
#include "host_fixture.h"

namespace {

using sim::Value;
using ::testing::HasSubstr;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(CallLogValues, JsonTextKeepsRealsApartFromWholeNumbers) {
    struct Case {
        Value value;
        const char* json;
    };
    // Reals keep a decimal point or an exponent even when they are whole, which is what lets a
    // reader tell 100.0 from 100. NaN and the infinities go beyond standard JSON. A null text and
    // a handle with a negative number both become null.
    const Case cases[] = {
        {Value(), "null"},
        {Value(true), "true"},
        {Value(-7), "-7"},
        {Value(100.0), "100.0"},
        {Value(0.3), "0.3"},
        {Value(-0.0), "-0.0"},
        {Value(1e300), "1e+300"},
        {Value(nan), "NaN"},
        {Value(-inf), "-Infinity"},
        {Value("a \"b\"\\\n\x01"), R"("a \"b\"\\\n\u0001")"},
        {Value(static_cast<const char*>(nullptr)), "null"},
        {Value(sim::HandleRef{"thruster", 2}), R"("thruster 2")"},
        {Value(sim::HandleRef{"thruster", -1}), "null"},
        {Value(VECTOR3{1.0, -2.5, 0.0}), "[1.0,-2.5,0.0]"},
        {Value(Value::Record{{"idx", 1u}, {"level", 0.5}}), R"({"idx":1,"level":0.5})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.json(), c.json);
    // The kind takes part in the comparison, so equal numbers of different kinds are different
    // values.
    EXPECT_NE(Value(1), Value(1.0)) << "a whole number is no real";
    EXPECT_NE(Value("1"), Value(1));
}

TEST(CallLogValues, ReadBackFromTheirTextTheyAreTheSameValues) {
    // Chosen where a round trip easily loses something: the smallest long long, 0.1 + 0.2, which
    // needs 17 digits, the sign of a negative zero, the smallest positive double and a control
    // character. The vector comes back as a list of three reals and must still equal the original.
    const Value values[] = {
        Value(),
        Value(false),
        Value(std::numeric_limits<long long>::min()),
        Value(0.1 + 0.2),
        Value(-0.0),
        Value(5e-324),
        Value(nan),
        Value(inf),
        Value("TXV\\T-Q9B-Vantor-v2\t\"x\"\x1f"),
        Value(Value::List{}),
        Value(Value::Record{}),
        Value(Value::Record{{"rpos", VECTOR3{6371010.0, 0.1, -3.0}},
                            {"fuel", Value::List{Value(Value::Record{{"idx", 0}, {"level", 1.0}})}},
                            {"base", nullptr}}),
    };
    for (const Value& v : values) {
        const sim::Result<Value> back = Value::parse(v.json());
        ASSERT_TRUE(back) << v.json() << ": " << back.error().text();
        // Holds for the NaN row too, so the comparison of values has to treat NaN as equal to
        // itself, unlike a plain comparison of doubles.
        EXPECT_EQ(*back, v) << v.json();
        EXPECT_EQ(back->kind(), v.kind()) << v.json();
    }
}

TEST(CallLogValues, TextThatIsNoValueSaysWhereItGoesWrong) {
    struct Case {
        const char* json;
        const char* message;
    };
    // A hundred open lists exceed the limit of 64. The string must outlive the table, which keeps
    // only a pointer to its text.
    const std::string deep(100, '[');
    // Positions count from 1: in "[1 2]" the 2 is character 4. Text that ends too early is
    // reported one past its end, so the four characters of "[1,2" give character 5.
    const Case cases[] = {
        {"", "character 1: a value is missing"},
        {"[1,2", "character 5: expected , or ] in a list"},
        {"[1 2]", "character 4: expected , or ] in a list"},
        {R"({"a" 1})", "character 6: expected : after a field name"},
        {R"({1:2})", "character 2: expected a field name"},
        {R"("open)", "a text without its closing quote"},
        {R"("\q")", "unknown escape \\q"},
        {R"("\u12")", "\\u needs four hexadecimal digits"},
        {R"("ends in \)", "a text without its closing quote"},
        {"nul", "character 1: not a JSON value"},
        {"1.2.3", "\"1.2.3\" is not a number"},
        {"1 2", "character 3: text after the value"},
        {deep.c_str(), "nested more than 64 deep"},
    };
    EXPECT_EQ(*Value::parse(R"("\b\f\/\r\t\u00e9\u00415")"), Value("\b\f/\r\t\xc3\xa9"
                                                                   "A5"))
        << "the escapes JSON has";
    for (const Case& c : cases) {
        const sim::Result<Value> v = Value::parse(c.json);
        ASSERT_FALSE(v) << c.json;
        EXPECT_THAT(v.error().message, HasSubstr(c.message)) << c.json;
    }
}

TEST(CallLogValues, ReadingAValueOfAnotherKindNamesTheValue) {
    EXPECT_EQ(Value(3).real(), 3.0) << "a whole number reads as a real";
    EXPECT_EQ(Value(VECTOR3{1, 2, 3}).vector().z, 3.0);
    // Returns the text of the logic error that a read throws. A read that wrongly succeeds gives a
    // text that matches none of the expected messages, and an exception of another type ends the
    // test.
    const auto message = [](auto read) {
        try {
            read();
        } catch (const std::logic_error& e) {
            return std::string(e.what());
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(message([] { Value("x").real(); }), "the value \"x\" is a text, not a number");
    EXPECT_EQ(message([] { Value(1.5).integer(); }), "the value 1.5 is a real, not a whole number");
    EXPECT_EQ(message([] {
                  Value(Value::List{1.0, 2.0}).vector();
              }),
              "the value [1.0,2.0] is a list, not a vector of three numbers");
    // The wrong element stands in each of the three places in turn, so a check of the first one
    // alone would not pass.
    for (const Value::List& notNumbers :
         {Value::List{"x", 2.0, 3.0}, Value::List{1.0, "y", 3.0}, Value::List{1.0, 2.0, nullptr}})
        EXPECT_THAT(message([&] { Value(notNumbers).vector(); }), HasSubstr("not a vector"));
    EXPECT_THAT(message([] { Value(Value::Record{{"a", 1}})["b"]; }), HasSubstr("no field \"b\""));
}

// A replayed answer is taken only where the recorded value fits the type the
// host answers with.
TEST(CallLogValues, RecordedAnswersFitOnlyTheirType) {
    double real = 0.0;
    EXPECT_TRUE(sim::takeAnswer(Value(3), real)) << "a whole number answers a real";
    EXPECT_EQ(real, 3.0);
    // A text is refused even if it spells a number.
    EXPECT_FALSE(sim::takeAnswer(Value("3"), real));
    bool truth = false;
    EXPECT_FALSE(sim::takeAnswer(Value(1), truth));
    EXPECT_TRUE(sim::takeAnswer(Value(true), truth));
    EXPECT_TRUE(truth);
    int whole = 0;
    // Widening works in one direction only: 3 answers a real, but 2.0 does not answer an int,
    // although it is whole.
    EXPECT_FALSE(sim::takeAnswer(Value(2.0), whole));
    // 1LL << 40 is 1099511627776, beyond the 2147483647 that a 32-bit int holds; it must be
    // refused, not cut to its lower bits.
    EXPECT_FALSE(sim::takeAnswer(Value(1LL << 40), whole)) << "too large for an int";
    EXPECT_TRUE(sim::takeAnswer(Value(-5), whole));
    EXPECT_EQ(whole, -5);
    unsigned count = 0;
    EXPECT_FALSE(sim::takeAnswer(Value(-1), count)) << "no count is negative";
    EXPECT_FALSE(sim::takeAnswer(Value(1LL << 40), count));
    EXPECT_TRUE(sim::takeAnswer(Value(7), count));
    EXPECT_EQ(count, 7u);
    VECTOR3 v{};
    EXPECT_FALSE(sim::takeAnswer(Value(Value::List{1.0, 2.0}), v));
    EXPECT_FALSE(sim::takeAnswer(Value(Value::List{1.0, "2", 3.0}), v));
    EXPECT_TRUE(sim::takeAnswer(Value(VECTOR3{1.0, 2.0, 3.0}), v));
    EXPECT_EQ(v.y, 2.0);
}

TEST(CallLogRecords, JsonLineReadsBackIntoTheSameRecord) {
    // The fields are frame, vessel, kind, call, arguments and result. The first record's handle is
    // written as text, so it must equal that text once it is read back.
    const sim::CallRecord records[] = {
        {12, "Q9", sim::CallKind::Call, "GetThrusterLevel", {sim::HandleRef{"thruster", 0}}, 0.5},
        {0, "", sim::CallKind::Callback, "clbkConsumeBufferedKey", {0x22, true}, Value()},
        {3, "Q9", sim::CallKind::Return, "clbkLoadVC", {}, true},
    };
    for (const sim::CallRecord& r : records) {
        const std::string line = sim::jsonLine(r);
        const sim::Result<sim::CallRecord> back = sim::parseJsonLine(line);
        ASSERT_TRUE(back) << line << ": " << back.error().text();
        EXPECT_TRUE(*back == r) << line;
    }
    // Pins the exact line, including the field order, which the round trip above would not notice;
    // 0x22 appears as the decimal 34.
    EXPECT_EQ(sim::jsonLine(records[1]),
              R"({"frame":0,"vessel":null,"kind":"callback","call":"clbkConsumeBufferedKey",)"
              R"("args":[34,true],"result":null})");
}

TEST(CallLogRecords, LinesThatAreNoRecordsSayWhatTheyLack) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Apart from the first, each line has just one field missing or of the wrong type, so the
    // message can only come from that field. A frame of 1.0 is refused because it is a real, not a
    // whole number.
    const Case cases[] = {
        {"[1]", "a record is not a JSON object"},
        {R"({"vessel":"A","kind":"call","call":"X","args":[],"result":1})",
         "lacks a whole-number \"frame\""},
        {R"({"frame":1.0,"vessel":"A","kind":"call","call":"X","args":[],"result":1})",
         "lacks a whole-number \"frame\""},
        {R"({"frame":1,"vessel":2,"kind":"call","call":"X","args":[],"result":1})",
         "lacks a \"vessel\""},
        {R"({"frame":1,"vessel":"A","kind":"ask","call":"X","args":[],"result":1})",
         "\"kind\" is \"ask\", not call, callback or return"},
        {R"({"frame":1,"vessel":"A","kind":"call","args":[],"result":1})", "lacks a \"call\""},
        {R"({"frame":1,"vessel":"A","kind":"call","call":"X","args":{},"result":1})",
         "lacks an \"args\" list"},
        {R"({"frame":1,"vessel":"A","kind":"call","call":"X","args":[]})", "lacks a \"result\""},
    };
    for (const Case& c : cases) {
        const sim::Result<sim::CallRecord> r = sim::parseJsonLine(c.line);
        ASSERT_FALSE(r) << c.line;
        EXPECT_THAT(r.error().message, HasSubstr(c.message)) << c.line;
    }
}

TEST(CallLogRecords, AFileIsReadLineByLineAndABadLineIsNamed) {
    test::ScratchDir dir;
    const std::string good = sim::jsonLine({1, "Q9", sim::CallKind::Call, "GetAltitude", {}, 2.0});
    const auto file = dir.write("calls.jsonl", good + "\n\n" + good + "\r\n");
    const sim::Result<sim::CallLogFile> log = sim::readCallLog(file);
    ASSERT_TRUE(log) << log.error().text();
    EXPECT_EQ(log->records.size(), 2u);
    EXPECT_EQ(log->lines, (std::vector<int>{1, 3})) << "each record knows its line";

    const auto bad = dir.write("bad.jsonl", good + "\n{\"frame\":\n");
    const sim::Result<sim::CallLogFile> broken = sim::readCallLog(bad);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().file, bad.string());
    EXPECT_EQ(broken.error().line, 2);
    EXPECT_THAT(broken.error().message, HasSubstr("as orbhost --record writes it"));
    // A file that does not exist gives a failed result, not an exception.
    EXPECT_FALSE(sim::readCallLog(dir.path() / "none.jsonl"));
}

TEST(CallLogRecords, ALastLineCutShortIsWhereAKilledRunStopped) {
    test::ScratchDir dir;
    const std::string good = sim::jsonLine({1, "Q9", sim::CallKind::Call, "GetAltitude", {}, 2.0});
    // Two whole records and the first 20 characters of a third without a line end: the whole ones
    // are kept and the rest only sets cutShort.
    const sim::Result<sim::CallLogFile> cut =
        sim::readCallLog(dir.write("cut.jsonl", good + "\n" + good + "\n" + good.substr(0, 20)));
    ASSERT_TRUE(cut) << cut.error().text();
    EXPECT_EQ(cut->records.size(), 2u);
    EXPECT_TRUE(cut->cutShort);

    // Here just the last line feed is missing. The record itself can be parsed, so it is kept and
    // the log does not count as cut short.
    const sim::Result<sim::CallLogFile> unended =
        sim::readCallLog(dir.write("unended.jsonl", good + "\n" + good));
    ASSERT_TRUE(unended) << unended.error().text();
    EXPECT_EQ(unended->records.size(), 2u) << "a whole record without a line end counts";
    EXPECT_FALSE(unended->cutShort);

    // The same 20 characters as in the first case, but with a line feed after them. The line end
    // alone turns the tolerated remainder into an error that names its line.
    const sim::Result<sim::CallLogFile> ended =
        sim::readCallLog(dir.write("ended.jsonl", good + "\n" + good.substr(0, 20) + "\n"));
    ASSERT_FALSE(ended) << "a broken line with its line end is no killed run's";
    EXPECT_EQ(ended.error().line, 2);
}

}  // namespace
