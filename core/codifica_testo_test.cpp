#include "core/codifica_testo.h"

#include <gtest/gtest.h>

namespace {

TEST(CodificaTesto, OgniByteAndataERitorno) {
  std::string tutti;
  for (int b = 0; b < 256; ++b) tutti.push_back(static_cast<char>(b));
  const std::string u = utf8_da_1252(tutti);
  EXPECT_EQ(cp1252_da_utf8(u), tutti);
  EXPECT_EQ(utf8_da_1252("\x80 \xE0 \x9D"), "\u20AC \u00E0 \u009D");
}

TEST(CodificaTesto, RifiutaQuelloCheWindows1252NonPorta) {
  for (const char* t : {"\u0101",          // a character outside Windows-1252
                        "\xC3",            // cut short
                        "\xC0\xA0",        // overlong form of a space
                        "\xE0\x80\xA0",    // overlong three-byte form
                        "\xF0\x9F\x98\x80",  // four bytes
                        "\x80"})           // a continuation byte alone
    EXPECT_FALSE(cp1252_da_utf8(t)) << t;
  EXPECT_EQ(cp1252_da_utf8("CORVIGNASCO \u20AC"), "CORVIGNASCO \x80");
}

}  // namespace
