// Names of the read-me and the archive beside a form file.

#include "FileSizeLimit.h"
#include "ReadmeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Readme, NamesFollowTheFormFile)
{
    struct Case { const char* pszForm; const char* pszReadme; const char* pszArchive; };
    // Only the last suffix is dropped, whatever it is: a.b.frm gives a.b, and a form without a
    // suffix keeps its name. The read-me path keeps the form's folder, while the archive is a bare
    // name.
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

// A disk that fills up while the read-me is written must not leave a cut
// read-me that counts as written.
TEST(Readme, FailedWriteIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strForm = dir.filePath("A1.frm");
    QString strPath, strError;
    // Starts as true, so the check below passes only if WriteReadme really returned false.
    bool bWritten = true;
    {
        // 16 bytes are far less than the text, so the write has to fail partway. The limit ends
        // with the block, before the results are checked.
        C_FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        bWritten = WriteReadme(strForm, &strPath, &strError);
    }
    EXPECT_FALSE(bWritten);
    EXPECT_FALSE(strError.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(strPath));
    // The form file is never created, so the folder must be empty. Hidden files are listed too, to
    // catch a leftover temporary file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
