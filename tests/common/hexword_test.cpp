/*
 * Runs ReadHexWord over a table of accepted and refused texts, checking for each both the returned
 * verdict and what the output word holds afterwards.
 */
#include "HexWord.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// One text and the prefix rule it is read under; value counts only where read is true, so the
// refused rows simply carry 0.
struct HexCase
{
    const char* text;
    HexPrefix prefix;
    bool read;
    quint32 value;
};

TEST(HexWord, OneToEightDigitsWithThePrefixOnlyWhereAllowed)
{
    const HexCase cases[] = {
        {"0", HexPrefix::Refused, true, 0},
        {"fF0a", HexPrefix::Refused, true, 0xFF0A},
        {"FFFFFFFF", HexPrefix::Refused, true, 0xFFFFFFFF},
        {"0003F000", HexPrefix::Refused, true, 0x3F000},
        {"0x1F", HexPrefix::Allowed, true, 0x1F},
        {"0X00000001", HexPrefix::Allowed, true, 1},
        {"0x", HexPrefix::Allowed, false, 0},             // a prefix without digits
        {"0x1F", HexPrefix::Refused, false, 0},
        {"", HexPrefix::Allowed, false, 0},
        {"123456789", HexPrefix::Refused, false, 0},      // nine digits do not fit a word
        {"0x123456789", HexPrefix::Allowed, false, 0},
        {" 1F", HexPrefix::Allowed, false, 0},            // blanks are the caller's to trim
        {"1F\n", HexPrefix::Refused, false, 0},
        {"-1", HexPrefix::Refused, false, 0},
        {"+1", HexPrefix::Refused, false, 0},
        {"1G", HexPrefix::Refused, false, 0},
        {"0x0x1", HexPrefix::Allowed, false, 0},
        {"\xef\xbc\x91", HexPrefix::Refused, false, 0},    // a full-width digit one
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects this value, so it tells a written word from an untouched one. Starting
        // from 0 would hide a missing write for the text "0".
        quint32 value = 0xDEADBEEF;
        EXPECT_EQ(ReadHexWord(QString::fromUtf8(c.text), c.prefix, &value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 0xDEADBEEF) << "a word not read leaves the value alone";
    }
}

} // namespace
