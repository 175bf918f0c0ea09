/*
 * Checks how numbers are read from text, written as text and rounded under a comma or a dot as
 * decimal separator. Table-driven loops feed each row to the conversions and name the row in a
 * trace, so a failure points to its input. Failed conversions are expected to throw
 * ConversionError, whose kind separates text that is no number from a value out of range. Reading
 * and writing meet in a round trip that must restore the exact float.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "settings/Numbers.h"

namespace kordava {
namespace {

const NumberFormat kComma{","};
const NumberFormat kDot{"."};

struct ParseCase {
  const char* text;
  const NumberFormat* format;
  double expected;
};

TEST(TextToNumber, ReadsTheUsersNotation) {
  const ParseCase cases[] = {
      {"0", &kComma, 0},       {"  25  ", &kComma, 25}, {"+7", &kComma, 7},
      {"-3", &kComma, -3},     {"0,37", &kComma, 0.37}, {"0.37", &kDot, 0.37},
      {",5", &kComma, 0.5},    {"5,", &kComma, 5},      {"1,5E+03", &kComma, 1500},
      {"2e-2", &kDot, 0.02},   {"1D2", &kDot, 100},     {"01", &kComma, 1},
      {"\t100\t", &kDot, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TextToDouble(c.text, *c.format), c.expected);
    // The expected value is narrowed first, because 0.37 as a float differs from 0.37 as a double
    // by far more than the double comparison tolerates.
    EXPECT_FLOAT_EQ(TextToSingle(c.text, *c.format), static_cast<float>(c.expected));
  }
}

TEST(TextToNumber, RejectsWhatIsNoNumber) {
  // The other locale's separator is not a number either: "0.37" under a comma locale.
  const char* const texts[] = {"",   "   ", "abc", "1a",    "0.37", "1,2,3", "e5",
                               "1e", "+",   "-,",  "1 000", "--1",  "0x10"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      TextToDouble(text, kComma);
      // Reached only if nothing was thrown; the failure is non-fatal, so the remaining texts are
      // still tried.
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.kind(), ConversionError::Kind::TypeMismatch);
      EXPECT_EQ(error.text(), text);
    }
  }
}

TEST(TextToNumber, ReportsOverflowBeyondTheTypesRange) {
  EXPECT_NO_THROW(TextToDouble("1E300", kDot));
  // Both lie just past the float limit of about 3.4028E38, one on each side of zero, though a
  // double holds them easily.
  for (const char* text : {"1E39", "-4E38"}) {
    SCOPED_TRACE(text);
    try {
      TextToSingle(text, kDot);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.kind(), ConversionError::Kind::Overflow);
    }
  }
  try {
    TextToDouble("1E400", kDot);
    ADD_FAILURE() << "accepted";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.kind(), ConversionError::Kind::Overflow);
  }
  EXPECT_FLOAT_EQ(TextToSingle("3,4E38", kComma), 3.4e38f);
}

// Floats keep at most seven significant digits: 9999999 stays plain, while 16777216 has eight and
// becomes 1.677722E+07. Small values turn to an exponent between 0.0001 and 0.00001.
TEST(NumberToText, ShortestFormWithTheUsersSeparator) {
  struct Case {
    float value;
    const char* comma;
    const char* dot;
  } cases[] = {
      {0, "0", "0"},
      {-0.0f, "0", "0"},
      {25, "25", "25"},
      {100, "100", "100"},
      {0.37f, "0,37", "0.37"},
      {3.5f, "3,5", "3.5"},
      {-12.25f, "-12,25", "-12.25"},
      {1.0f / 3, "0,3333333", "0.3333333"},
      {9999999, "9999999", "9999999"},
      {16777216, "1,677722E+07", "1.677722E+07"},
      {10000000, "1E+07", "1E+07"},
      {0.0001f, "0,0001", "0.0001"},
      {0.00001f, "1E-05", "1E-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dot);
    EXPECT_EQ(SingleToText(c.value, kComma), c.comma);
    EXPECT_EQ(SingleToText(c.value, kDot), c.dot);
  }
  // The sum is really 0.30000000000000004; at 15 digits the tail rounds away.
  EXPECT_EQ(DoubleToText(0.1 + 0.2, kComma), "0,3");
  EXPECT_EQ(DoubleToText(123456789012345.0, kDot), "123456789012345");
  EXPECT_EQ(DoubleToText(1.5, kComma), "1,5");
}

TEST(NumberToText, RoundTripsEveryBarValue) {
  for (int i = 0; i <= 1000; ++i) {
    const float value = static_cast<float>(i) / 10;
    // Compared exactly, without tolerance: seven digits must be enough to restore each tenth from
    // 0 to 100.
    EXPECT_EQ(TextToSingle(SingleToText(value, kComma), kComma), value);
  }
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float value;
    int expected;
  } cases[] = {{12.5f, 12},      {13.5f, 14},    {0.5f, 0},        {1.5f, 2},
               {-2.5f, -2},      {2.4f, 2},      {2.6f, 3},        {250, 250},
               {-32768, -32768}, {32767, 32767}, {32767.4f, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SingleToInteger(c.value), c.expected);
  }
  // The range applies to the rounded result: 32767.4 passes above as 32767, but 32767.6 would
  // become 32768.
  for (float bad : {32767.6f, -32768.6f, 1e9f, NAN, INFINITY}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(SingleToInteger(bad), ConversionError);
  }
  // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 goes to 12 and 37.5 to 38.
  EXPECT_DOUBLE_EQ(RoundHalfEven(0.125, 2), 0.12);
  EXPECT_DOUBLE_EQ(RoundHalfEven(0.375, 2), 0.38);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.5, 2), 1.5);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1536.0 / 1024, 2), 1.5);
}

}  // namespace
}  // namespace kordava
