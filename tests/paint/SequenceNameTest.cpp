/*
 * Checks that a name format with one integer conversion is accepted and gives the expected picture
 * name for a number, and that other formats are refused with an error. Each good format passes the
 * check before a name is built from it.
 */
#include <gtest/gtest.h>

#include "paint/SequenceName.h"

namespace {

TEST(SequenceName, TheScenesFormatsNameTheirPictures) {
    struct Case {
        const char* format;
        int number;
        const char* name;
    };
    const Case cases[] = {{"kir%02i", 1, "kir01"}, {"tst%02i", 88, "tst88"}, {"k%i", 7, "k7"},
                          {"p%d", 12, "p12"},     {"a%%b%03d", 5, "a%b005"}, {"%-3i.x", 4, "4  .x"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(paint::checkNameFormat(c.format, &error)) << c.format << ": " << error;
        EXPECT_EQ(paint::sequenceName(c.format, c.number), c.name) << c.format;
    }
}

TEST(SequenceName, FormatsWithoutExactlyOneIntegerConversionAreRefused) {
    // A doubled percent sign is literal text, so "kir%%" holds no conversion at all, just like
    // "kir".
    const char* bad[] = {"kir",        "kir%%",   "%i%i",   "%s",       "%02f",     "%ld",  "%*i",
                         "a/%02i",     "../%i",   "%",      "x%",       "%lli",     "%n",   "%c%i",
                         "%0200i",     ""};
    for (const char* format : bad) {
        std::string error;
        EXPECT_FALSE(paint::checkNameFormat(format, &error)) << format;
        EXPECT_NE(error.find("name format"), std::string::npos) << format << ": " << error;
    }
}

}  // namespace
