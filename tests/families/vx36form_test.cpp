/*
 * Writes request forms with two writers and compares the bytes with stored fixtures, checks
 * selected lines, or looks at what a refused write leaves behind. One writer returns a bool, the
 * other an int that is 1 on success and 0 on failure, and both can give a reason through an error
 * string. Forms go to the work folder, while the clause text is read from the module folder, where
 * the failure tests remove or replace it. The last test leaves the writers out and loads the
 * delivered clause file directly.
 */
#include "VX36Fixture.h"

#include "VX36RequestForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

// A std::string makes a failed comparison print readable text, and it keeps the full length, so a
// zero byte does not end the comparison early.
std::string Str(const QByteArray& bytes) { return bytes.toStdString(); }

// The lines of a CR LF text, without their line ends.
QList<QByteArray> Lines(const QByteArray& text)
{
    // A text that ends in a line feed gives an empty last element, so the list is then one longer
    // than the number of lines.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// Whole forms against the expected files

class VX36FormFileTest : public VX36Fixture
{
};

TEST_F(VX36FormFileTest, WritersProduceTheExpectedFormsByteForByte)
{
    enum class Writer { F065, F072 };
    struct Case {
        const char* fixture;
        Writer writer;
        const char* part;
        quint32 config0, apromSum, spiSum, map0, map2;
        // Only the F072 call takes otp and spiData; the F065 rows leave them at false and 0.
        bool otp;
        int spiData;
    };
    const std::vector<Case> cases = {
        // No embedded SPI flash: no SPI checksum, no SPI file name.
        {"f065_no_spi.frm", Writer::F065, "VX36F065", 0x97A00002, 0x1234, 0, 0x13, 0, false, 0},
        // Embedded SPI flash: the first writer names it whatever the data;
        // sums over 0xFFFFFF print all their digits.
        {"f065_spi.frm", Writer::F065, "VX36U16A", 0x01000000, 0x1000000, 0x12345678, 0xFFFFFFFF, 0x0000A5C3, false, 0},
        {"f072_flash.frm", Writer::F072, "VX36F072", 0x80A000F6, 0xABCDEF, 0, 0x03, 0xFFFFFFFF, false, 0},
        {"f072_otp_spi.frm", Writer::F072, "VX36S32A", 0x7F5FFF09, 0x20, 0xFFFFFFFF, 0x13, 0x2, true, 1},
        // Embedded SPI flash without SPI data: the second writer leaves it out.
        {"f072_spi_no_data.frm", Writer::F072, "VX36S32A", 0x7F5FFF09, 0x20, 0, 0x13, 0x2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The form's bin_filename line is derived from this path, so the expected F072 files
        // depend on the name: ord.frm gives ord.bin.
        const QString path = WorkPath("ord.frm");
        // Without the removal, a writer that reported success but wrote nothing could pass on the
        // form of the preceding case.
        QFile::remove(path);
        const QString part = QString::fromLatin1(c.part);
        QString error;
        // The comparison with 1 binds to the F072 call alone and brings its int result to the same
        // bool as the other branch.
        const bool bOk = c.writer == Writer::F065
            ? WriteRequestFormF065(c.config0, c.apromSum, c.spiSum, c.map0, c.map2, path, part,
                                   QStringLiteral("Acme Ltd"), QStringLiteral("0042"), &error)
            : WriteRequestFormF072(c.config0, c.apromSum, c.spiSum, c.map0, c.map2, path, c.otp, part,
                                   QStringLiteral("Acme Ltd"), QStringLiteral("0042"), c.spiData, &error) == 1;
        ASSERT_TRUE(bOk) << error.toStdString();
        EXPECT_EQ(Str(ReadFile(path)), Str(Fixture(c.fixture)));
    }
}

TEST_F(VX36FormFileTest, PartDescriptionFollowsTheOtpFlagAndMapZero)
{
    struct Case {
        bool otp;
        quint32 map0;
        const char* firstLines;  // lines 4 and 5 of the form, joined by "|"
    };
    // Values ending in 3 stand for 72 KB and values ending in 1 for 48 KB. With the OTP flag, bit
    // 4 splits the 72 KB into 64 + 8, as 0x13 against 0x03 shows; it changes nothing for 48 KB
    // (0x11) or without the flag.
    const std::vector<Case> cases = {
        {true, 0x13, "Part No: VX36C072(64KB OTP + 8KB Flash)|CUSTOMER CODE: VX36C072-0042"},
        {true, 0x03, "Part No: VX36C072(72KB OTP)|CUSTOMER CODE: VX36C072-0042"},
        {true, 0x01, "Part No: VX36C072(48KB OTP)|CUSTOMER CODE: VX36C072-0042"},
        {true, 0x11, "Part No: VX36C072(48KB OTP)|CUSTOMER CODE: VX36C072-0042"},
        {false, 0x13, "Part No: VX36C072(72KB Flash)|CUSTOMER CODE: VX36C072-0042"},
        {false, 0x01, "Part No: VX36C072(48KB Flash)|CUSTOMER CODE: VX36C072-0042"},
        // Neither size: the customer code line continues the part number line.
        {true, 0x02, "Part No: VX36C072CUSTOMER CODE: VX36C072-0042|CUSTOMER: Acme Ltd"},
        {false, 0x00, "Part No: VX36C072CUSTOMER CODE: VX36C072-0042|CUSTOMER: Acme Ltd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "otp " << c.otp << " map0 " << c.map0);
        const QString path = WorkPath("ord.frm");
        ASSERT_EQ(WriteRequestFormF072(0x80A000F6, 0, 0, c.map0, 0, path, c.otp, QStringLiteral("VX36C072"),
                                       QStringLiteral("Acme Ltd"), QStringLiteral("0042"), 0),
                  1);
        const QList<QByteArray> lines = Lines(ReadFile(path));
        // Indexing a QList past its end is not allowed, so a form that is too short must stop the
        // test before lines[3] and lines[4] are read.
        ASSERT_GT(lines.size(), 5);
        EXPECT_EQ(Str(lines[3] + "|" + lines[4]), c.firstLines);
    }
}

TEST_F(VX36FormFileTest, CustomerFieldsAreUtf8OnOneLineEach)
{
    const QString path = WorkPath(QStringLiteral("Bestellung-\u00e4.frm"));
    // The customer name carries a line break followed by a copy of the form's marker line, and the
    // code carries a tab. Written as they are, they would start new lines in the form.
    ASSERT_EQ(WriteRequestFormF072(0x80A000F6, 0, 0, 3, 0, path, false, QStringLiteral("VX36F072"),
                                   QStringLiteral("M\u00fcller \u20ac\r\n===DONOT==MODIFY==LINES==BELOW==="),
                                   QStringLiteral("K\u00f8\t1"), 0),
              1);
    const QByteArray text = ReadFile(path);
    // CR and LF each become one blank, hence the two blanks before the marker text; the tab in the
    // code below becomes one.
    EXPECT_TRUE(text.contains("\r\nCUSTOMER: M\xc3\xbcller \xe2\x82\xac  ===DONOT==MODIFY==LINES==BELOW===\r\n"));
    EXPECT_TRUE(text.contains("\r\nCUSTOMER CODE: VX36F072-K\xc3\xb8 1\r\n"));
    EXPECT_TRUE(text.contains("\r\nbin_filename: Bestellung-\xc3\xa4.bin\r\n"));
    // The marker counts here only when it fills a whole line, so the copy inside the customer name
    // must not add a second match.
    EXPECT_EQ(text.count("\r\n===DONOT==MODIFY==LINES==BELOW===\r\n"), 1);
    // Every line feed is part of a CR LF pair.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
}

// ---------------------------------------------------------------------------
// Failures leave no form

class VX36FormFailureTest : public VX36Fixture
{
protected:
    static constexpr const char* kOldForm = "the form of an earlier order\r\n";

    // Writes with the first writer over an existing form and expects the
    // failure to name strReason, to be logged, and to leave the old form.
    void ExpectNoForm(quint32 dwConfig0, const QString& strReason)
    {
        const QString path = WorkPath("ord.frm");
        // The earlier form must exist first, so that the test can tell an untouched file from one
        // that was truncated or deleted.
        WriteFile(path, kOldForm);
        QString error;
        EXPECT_FALSE(WriteRequestFormF065(dwConfig0, 1, 0, 0, 0, path, QStringLiteral("VX36F065"),
                                          QStringLiteral("Acme"), QStringLiteral("0042"), &error));
        EXPECT_TRUE(error.contains(strReason)) << error.toStdString();
        EXPECT_TRUE(LogText().contains(strReason)) << LogText().toStdString();
        EXPECT_EQ(Str(ReadFile(path)), kOldForm);
        // Hidden files are listed too, so a temporary file left by the writer would show up. The
        // comparison is exact, so a test using this helper must put no other file into the work
        // folder.
        EXPECT_EQ(QDir(WorkPath(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"ord.frm"});
    }
};

TEST_F(VX36FormFailureTest, ClockSourceNeitherOneNorSevenWritesNothing)
{
    // These words differ from the accepted 0x97A00002 only in bits 24 to 26, which hold 0, 3 and 6
    // here and 7 there.
    for (quint32 dwConfig0 : {0x90A00002u, 0x93A00002u, 0x96A00002u}) {
        SCOPED_TRACE(dwConfig0);
        ExpectNoForm(dwConfig0, QStringLiteral("neither 1 nor 7"));
    }
}

TEST_F(VX36FormFailureTest, MissingClauseFileWritesNothing)
{
    QFile::remove(ModulePath("VX36Clauses.txt"));
    // The clock source in this word is valid, so the clause file is the cause of the refusal; the
    // reason must contain its full path.
    ExpectNoForm(0x97A00002, ModulePath("VX36Clauses.txt"));
}

TEST_F(VX36FormFailureTest, MalformedClauseFilesAreRefusedWithTheirReason)
{
    const QByteArray good = Fixture("clauses.txt");
    const int maskAt = good.indexOf("[MaskKeeping]");
    // This finds the start of the last mask keeping line. Cutting the text there drops that one
    // line and leaves 15 of 16.
    const int lastLine = good.lastIndexOf("              Mask");
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a line too few", good.left(lastLine), "section [MaskKeeping] must have 16 lines, it has 15"},
        {"a line too many", good + "              one more\n", "must have 16 lines, it has 17"},
        {"no mask keeping section", good.left(maskAt), "section [MaskKeeping] is missing"},
        {"short indent", QByteArray(good).replace("              Indemnification line 3", "             Indemnification line 3"),
         "line 6: a clause line must begin with 14 blanks"},
        {"text before a section", "              stray\n" + good, "line 1: text outside a section"},
        {"unknown section", QByteArray(good).replace("[MaskKeeping]", "[Masks]"), "unknown section [Masks]"},
        {"repeated section", good + "[Indemnification]\n", "section [Indemnification] appears twice"},
        {"not ASCII", QByteArray(good).replace("line 2 of nine", "line 2 of n\xc3\xafne"), "line 5: only printable ASCII"},
        {"a tab", QByteArray(good).replace("line 2 of nine", "line 2\tof nine"), "line 5: only printable ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case puts a different text under the same name, so the writer has to read the file
        // again on each call; a cached copy would give the wrong reason.
        WriteFile(ModulePath("VX36Clauses.txt"), c.text);
        ExpectNoForm(0x97A00002, QString::fromLatin1(c.reason));
    }
}

TEST_F(VX36FormFailureTest, UnwritableFormPathFailsWithoutAFile)
{
    const QString path = WorkPath("missing-folder/ord.frm");
    QString error;
    EXPECT_EQ(WriteRequestFormF072(0x80A000F6, 0, 0, 3, 0, path, false, QStringLiteral("VX36F072"),
                                   QStringLiteral("Acme"), QStringLiteral("0042"), 0, &error),
              0);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // The writer must fail on the absent folder rather than create it.
    EXPECT_FALSE(QFileInfo::exists(WorkPath("missing-folder")));
    // An empty path is refused with the same return value. The error string still holds the text
    // of the call above, so it is not checked here.
    EXPECT_EQ(WriteRequestFormF072(0x80A000F6, 0, 0, 3, 0, QString(), false, QStringLiteral("VX36F072"),
                                   QStringLiteral("Acme"), QStringLiteral("0042"), 0, &error),
              0);
}

// ---------------------------------------------------------------------------
// The clause file delivered beside the library

TEST(VX36DeliveredClausesTest, LoadWithTheirLineCountsAndIndent)
{
    VX36Clauses clauses;
    QString error;
    // The assertion has to stop the test on failure, as the counts below would otherwise judge an
    // unloaded structure.
    ASSERT_TRUE(LoadVX36Clauses(QStringLiteral(KESTRA_BIN_DIR "/VX36Clauses.txt"), &clauses, &error))
        << error.toStdString();
    EXPECT_EQ(clauses.indemnification.size(), 9);
    EXPECT_EQ(clauses.maskKeeping.size(), 16);
    for (const QString& line : clauses.indemnification + clauses.maskKeeping) {
        // The loader keeps the indent in each line. Index 14 is the fifteenth character, so the
        // two checks together demand exactly 14 blanks, where the loader's own message asks for at
        // least that many.
        EXPECT_TRUE(line.startsWith(QString(14, QLatin1Char(' ')))) << line.toStdString();
        EXPECT_NE(line.at(14), QLatin1Char(' ')) << line.toStdString();
    }
}
