// The text formats' number reading: the same numbers, bit for bit, and the same ends as
// std::from_chars, whichever way each is read.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "engine/models/TextScan.h"

namespace kordava {
namespace {

// The float and the end of `number` from both readers agree, at the end of the text and with
// more text after it (where digits are read eight bytes at a time).
void ExpectAsFromChars(const std::string& number) {
  for (const std::string& s : {number, number + " 1234567", number + "/7\n"}) {
    SCOPED_TRACE(s);
    const char* end = s.data() + s.size();
    float expected = 0.25f, got = 0.25f;  // left as they are where the number is out of range
    const auto want = std::from_chars(s.data(), end, expected);
    const auto have = text::FloatAt(s.data(), end, got);
    EXPECT_EQ(have.ptr - s.data(), want.ptr - s.data());
    EXPECT_EQ(have.ec, want.ec);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected));
  }
}

TEST(TextScan, FloatsAsFromCharsInEveryForm) {
  const char* const cases[] = {
      "0", "-0", "0.0", "-0.000", "1", "-12.3456", "12.3456 7", "1e-3", "1E+3", "1e3x", ".5", "-.5",
      "5.", "5.e2", "1e", "1e+", "1e-x", ".", "-", "", "x", "+1", "--1", "00012.5000",
      "0.000000000000000000000000123", "16777217", "16777219", "3.4028235e38", "3.4028236e38",
      "3.5e38", "1e39", "-1e39", "1e-39", "1e-46", "1e-50", "1.17549435e-38", "9999999999999999999",
      "18446744073709551616", "12345678901234567890123", "0.1234567890123456789",
      "1234567890123456789e-22", "1e22", "1e23", "1e-22", "1e-23", "1e99999", "0e99999",
      "1e0000000001", "nan", "-nan", "NaN(1)", "inf", "-Infinity",
      // Halfway between 1 and the float after it, and a hair either side.
      "1.000000059604644775390625", "1.000000059604644775390624", "1.000000059604644775390626",
      "0.500000029802322387695312", "4294967808", "4294967809"};
  for (const char* c : cases) ExpectAsFromChars(c);
}

TEST(TextScan, FloatsAsFromCharsAtRandom) {
  std::mt19937_64 random(7);
  char text[80];
  for (int n = 0; n < 300000; ++n) {
    const std::uint64_t r = random();
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(r));
    const double d = static_cast<double>(f);
    switch (n % 5) {
      case 0:  // any float, to any precision
        std::snprintf(text, sizeof text, "%.*g", static_cast<int>(1 + (r >> 32) % 20), d);
        break;
      case 1:  // what exporters write
        std::snprintf(
            text, sizeof text, "%.6f",
            static_cast<double>(static_cast<std::int64_t>(r % 4000000000) - 2000000000) / 1e6);
        break;
      case 2:  // a halfway point between two floats, printed in full or nearly
        std::snprintf(text, sizeof text, "%.*g", static_cast<int>(9 + (r >> 32) % 20),
                      (d + static_cast<double>(std::nextafter(f, INFINITY))) / 2);
        break;
      case 3:  // long mantissas with exponents
        std::snprintf(text, sizeof text, "%llu.%llue%d",
                      static_cast<unsigned long long>((r >> 40) % 100000),
                      static_cast<unsigned long long>(random() >> (r % 64)),
                      static_cast<int>((r >> 20) % 80) - 40);
        break;
      default:  // doubles of every size
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>((r >> 32) % 20),
                      std::ldexp(static_cast<double>(random() >> 11),
                                 static_cast<int>((r >> 8) % 300) - 200));
        break;
    }
    ExpectAsFromChars(text);
    if (HasFailure()) return;
  }
}

TEST(TextScan, IntegersAsFromChars) {
  const char* const cases[] = {"0",
                               "-0",
                               "7",
                               "12345678",
                               "1234567/89",
                               "-7/3",
                               "0012",
                               "123456789012345678",
                               "1234567890123456789",
                               "9223372036854775807",
                               "9223372036854775808",
                               "-9223372036854775808",
                               "-9223372036854775809",
                               "99999999999999999999999",
                               "",
                               "-",
                               "x",
                               "+3",
                               "3x"};
  for (const char* c : cases)
    for (const std::string& s :
         {std::string(c), c + std::string(" 1234567"), c + std::string("/")}) {
      SCOPED_TRACE(s);
      std::int64_t expected = 5, got = 5;
      const auto want = std::from_chars(s.data(), s.data() + s.size(), expected);
      const auto have = text::IntAt(s.data(), s.data() + s.size(), got);
      EXPECT_EQ(have.ptr, want.ptr);
      EXPECT_EQ(have.ec, want.ec);
      EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace kordava
