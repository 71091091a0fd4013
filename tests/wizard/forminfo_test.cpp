/*
 * Checks that FormInfo starts out in its reset state, returns to it through Reset, and copies by
 * value. Two helpers carry the tests: one writes a non-reset value into every field that the other
 * checks, so a field missed by Reset or by a copy shows up as a failed expectation. A field added
 * to FormInfo needs a line in both helpers and in the copy test, or it goes unchecked.
 */
#include "FormInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{

void ExpectReset(const FormInfo& info)
{
    EXPECT_TRUE(info.strApromFile.isEmpty());
    EXPECT_TRUE(info.strLdromFile.isEmpty());
    EXPECT_TRUE(info.strDataFlashFile.isEmpty());
    EXPECT_TRUE(info.strSpiFlashFile.isEmpty());
    // Both arrays are checked to their full length, not just up to the counts, so stale words
    // behind a zero count are found too.
    for (int i = 0; i < FormInfo::kMaxWords; ++i)
    {
        EXPECT_EQ(info.dwConfig[i], 0xFFFFFFFFu) << "config word " << i;
        EXPECT_EQ(info.dwMap[i], 0xFFFFFFFFu) << "map word " << i;
    }
    EXPECT_EQ(info.nConfigCount, 0);
    EXPECT_EQ(info.nMapCount, 0);
    EXPECT_TRUE(info.strPartNo.isEmpty());
    EXPECT_TRUE(info.strCustomerName.isEmpty());
    EXPECT_TRUE(info.strCustomerCode.isEmpty());
    EXPECT_TRUE(info.strFormFilePath.isEmpty());
    EXPECT_EQ(info.bShowDialog, 1);
    EXPECT_EQ(info.bReadOnly, 0);
    EXPECT_EQ(info.dwReserved, 0u);
}

void Fill(FormInfo& info)
{
    info.strApromFile = QStringLiteral("/img/ap.bin");
    info.strLdromFile = QStringLiteral("/img/ld.bin");
    info.strDataFlashFile = QStringLiteral("/img/df.bin");
    info.strSpiFlashFile = QStringLiteral("/img/spi.bin");
    for (int i = 0; i < FormInfo::kMaxWords; ++i)
    {
        // Each word depends on its array and index, such as 0x1003 for dwConfig[3] and 0x2003 for
        // dwMap[3], so swapped arrays or a shifted copy cannot compare equal.
        info.dwConfig[i] = 0x1000u + quint32(i);
        info.dwMap[i] = 0x2000u + quint32(i);
    }
    info.nConfigCount = 2;
    info.nMapCount = 16;
    info.strPartNo = QStringLiteral("TQ600");
    info.strCustomerName = QStringLiteral("A&B <1>");
    info.strCustomerCode = QStringLiteral("C-42");
    info.strFormFilePath = QStringLiteral("/out/x.frm");
    info.bShowDialog = 0;
    info.bReadOnly = 1;
    info.dwReserved = 7;
}

} // namespace

TEST(FormInfo, ConstructionAndResetGiveTheResetValues)
{
    FormInfo fresh;
    ExpectReset(fresh);

    FormInfo used;
    Fill(used);
    used.Reset();
    ExpectReset(used);
}

TEST(FormInfo, CopyTakesEveryFieldAndStaysIndependent)
{
    FormInfo original;
    Fill(original);

    // Copy construction and assignment are separate operations, so each gets its own object and
    // runs through the same checks.
    FormInfo copy(original);
    FormInfo assigned;
    assigned = original;

    for (const FormInfo* p : {&copy, &assigned})
    {
        EXPECT_EQ(p->strApromFile, original.strApromFile);
        EXPECT_EQ(p->strLdromFile, original.strLdromFile);
        EXPECT_EQ(p->strDataFlashFile, original.strDataFlashFile);
        EXPECT_EQ(p->strSpiFlashFile, original.strSpiFlashFile);
        EXPECT_TRUE(std::equal(std::begin(p->dwConfig), std::end(p->dwConfig), std::begin(original.dwConfig)));
        EXPECT_TRUE(std::equal(std::begin(p->dwMap), std::end(p->dwMap), std::begin(original.dwMap)));
        EXPECT_EQ(p->nConfigCount, 2);
        EXPECT_EQ(p->nMapCount, 16);
        EXPECT_EQ(p->strPartNo, original.strPartNo);
        EXPECT_EQ(p->strCustomerName, original.strCustomerName);
        EXPECT_EQ(p->strCustomerCode, original.strCustomerCode);
        EXPECT_EQ(p->strFormFilePath, original.strFormFilePath);
        EXPECT_EQ(p->bShowDialog, 0);
        EXPECT_EQ(p->bReadOnly, 1);
        EXPECT_EQ(p->dwReserved, 7u);
    }

    // Changing or resetting the original leaves the copies alone.
    original.strCustomerCode = QStringLiteral("other");
    // The copies hold 0x1000 here, so a shared array would show as 0, or as 0xFFFFFFFF after
    // Reset.
    original.dwConfig[0] = 0;
    original.Reset();
    EXPECT_EQ(copy.strCustomerCode, QStringLiteral("C-42"));
    EXPECT_EQ(copy.dwConfig[0], 0x1000u);
    EXPECT_EQ(assigned.strFormFilePath, QStringLiteral("/out/x.frm"));
}
