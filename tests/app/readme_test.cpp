// Names of the read-me and the archive beside a form file.

#include "ReadmeFile.h"

#include <gtest/gtest.h>

TEST(Readme, NamesFollowTheFormFile)
{
    struct Case { const char* pszForm; const char* pszReadme; const char* pszArchive; };
    const Case cases[] = {
        {"/orders/A1.frm", "/orders/A1_Readme.txt", "A1.7z"},
        {"/orders/A1", "/orders/A1_Readme.txt", "A1.7z"},
        {"/orders/a.b.frm", "/orders/a.b_Readme.txt", "a.b.7z"},
        {"/orders/A1.txt", "/orders/A1_Readme.txt", "A1.7z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszForm);
        EXPECT_EQ(ReadmePathFor(c.pszForm), c.pszReadme);
        EXPECT_EQ(ArchiveNameFor(c.pszForm), c.pszArchive);
    }
}

TEST(Readme, TextHasCrLfAndNoTrailingLineEnd)
{
    EXPECT_EQ(ReadmeBytes("/orders/A1.frm"),
              QByteArray("A1.7z archived all required binary files. Do not extract or modify files "
                         "in the archive.\r\nPlease send A1.frm and A1.7z to Corvane contact window, "
                         "thanks."));
}
