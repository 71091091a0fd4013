// The kestra-chips lister, run as a program beside a chip property file of
// the test's own: usage errors and the reason a file cannot be used.

#include <gtest/gtest.h>

#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

struct S_ListerRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

class KestraChipsTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_program = m_dir.filePath(QStringLiteral("kestra-chips"));
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRA_BIN_DIR "/kestra-chips"), m_program));
    }

    S_ListerRun Run(const QStringList& arguments = {})
    {
        QProcess process;
        process.start(m_program, arguments);
        S_ListerRun run;
        // Also false when the program could not be started. After the kill, the second wait lets
        // the process end before the QProcess object is destroyed.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // The exit code means nothing after a crash, so a crash is reported as -1 too.
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    QString ChipFile() const { return m_dir.filePath(QStringLiteral("ChipProperty.cfg")); }

    QTemporaryDir m_dir;
    QString m_program;
};

TEST_F(KestraChipsTool, UsageErrorsShareTheToolsExitCode)
{
    // The last case asks for help but adds a stray argument, which must win: it is an error and
    // not a help request.
    for (const QStringList& arguments : {QStringList{"extra"}, QStringList{"--bogus"}, QStringList{"-h", "x"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const S_ListerRun run = Run(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains("Usage: kestra-chips")) << run.err.constData();
    }
    // Help that was asked for goes to standard output with code 0, unlike the same text after an
    // error, which goes to standard error.
    const S_ListerRun help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("Usage: kestra-chips"));
    const S_ListerRun version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QByteArray("kestra-chips " KESTRA_TOOL_VERSION "\n"));
}

// --json: one document with the schema, the file read, and sizes in bytes;
// a chip missing from the file is listed as such and fails the run.
TEST_F(KestraChipsTool, JsonListsEveryChipWithSizesInBytes)
{
    ASSERT_TRUE(WriteTestFile(ChipFile(), "[AureloKestra]\nAvailableChips = {C1, Gone}\n"
                                          "[C1]\nApRomSize = 0x4000\nLDROM = 1\nLdRomSize = 0x1000\n"
                                          "HasDataFlash = 1\nHasEmbeddedSPIF = 1\nEmbeddedSPIFSize = 0x10000\n"
                                          "IsOTP = 1\n"));
    const S_ListerRun run = Run({"--json"});
    // The run fails because of Gone, yet the document is written in full and describes both chips.
    EXPECT_EQ(run.code, 1) << run.err.constData();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    EXPECT_EQ(json["schema"].toString(), "kestra-chips/1");
    EXPECT_EQ(json["file"].toString(), ChipFile());
    const QJsonArray chips = json["chips"].toArray();
    ASSERT_EQ(chips.size(), 2);
    const QJsonObject c1 = chips[0].toObject();
    EXPECT_EQ(c1["name"].toString(), "C1");
    EXPECT_TRUE(c1["inChipFile"].toBool());
    EXPECT_TRUE(c1["family"].isNull());
    EXPECT_TRUE(c1["otp"].toBool());
    const QJsonObject memories = c1["memories"].toObject();
    EXPECT_EQ(memories["aprom"]["bytes"].toInt(), 0x4000);
    EXPECT_EQ(memories["ldrom"]["bytes"].toInt(), 0x1000);
    // The chip states no size for its data flash, so the upper limit is that of the APROM, 0x4000.
    EXPECT_EQ(memories["dataFlash"]["maxBytes"].toInt(), 0x4000);
    // The file gives this size in bits: 0x10000 bits are 8192 bytes.
    EXPECT_EQ(memories["spiFlash"]["bytes"].toInt(), 0x10000 / 8);
    // Compares the whole object, so a missing chip may carry no further fields.
    EXPECT_EQ(chips[1].toObject(), (QJsonObject{{"name", "Gone"}, {"inChipFile", false}}));

    const S_ListerRun verbose = Run({"-v", "--json"});
    EXPECT_TRUE(verbose.err.startsWith("kestra-chips: reading section [AureloKestra] of ")) << verbose.err.constData();
    // Progress messages stay on standard error and leave the JSON unchanged for a program that
    // reads it.
    EXPECT_EQ(verbose.out, run.out);
}

// A full standard output is a failed write, not a success.
TEST_F(KestraChipsTool, AFullStandardOutputFailsTheRun)
{
    ASSERT_TRUE(WriteTestFile(ChipFile(), "[AureloKestra]\nAvailableChips = {C1}\n[C1]\nApRomSize = 0x4000\n"));
    for (const QStringList& arguments : {QStringList{}, QStringList{"--json"}, QStringList{"--help"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        // Writes to this device fail as if the disk were full. Short output may sit in a buffer
        // until it is flushed, so an error can appear as late as the end of the run.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(m_program, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 3);
        EXPECT_TRUE(process.readAllStandardError().startsWith("kestra-chips: cannot write to standard output"));
    }
}

// Beside "Fail to load chip item", the lister says why.
TEST_F(KestraChipsTool, ABadFileIsReportedWithItsReason)
{
    QFile file(ChipFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("WENC") + QByteArray(30, '\x7F'));
    file.close();
    S_ListerRun run = Run();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Fail to load chip item")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("Cannot decipher")) << run.err.constData();

    // A FIFO in the file's place is not waited on.
    ASSERT_TRUE(QFile::remove(ChipFile()));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
    // program that waited would run into the time limit and give -1 instead of 1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ChipFile()).constData(), 0600), 0);
    run = Run();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Cannot open")) << run.err.constData();
}

// A size the chip does not state is "unknown", not the missing value read
// as a size; the sizes it states are printed as before.
TEST_F(KestraChipsTool, AMissingSizeIsUnknown)
{
    QFile file(ChipFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[AureloKestra]\nAvailableChips = {NoSizes, Sized}\n"
               "[VX31]\n"
               "[NoSizes]\nISA = [VX31]\nLDROM = 1\nHasDataFlash = 1\nHasEmbeddedSPIF = 1\n"
               "[Sized]\nISA = [VX31]\nApRomSize = 65536\nLDROM = 1\nLdRomSize = 4096\n"
               "HasEmbeddedSPIF = 1\nEmbeddedSPIFSize = 0x400000\n");
    file.close();
    const S_ListerRun run = Run();
    ASSERT_EQ(run.code, 0) << run.err.constData();
    const QList<QByteArray> lines = run.out.split('\n');
    // The blank after the name keeps a chip from matching a longer name with the same start.
    // Column padding is reduced to single blanks; a chip that is not listed gives an empty line.
    const auto lineOf = [&](const QByteArray& chip) {
        for (const QByteArray& line : lines) {
            if (line.startsWith(chip + ' '))
                return line.simplified();
        }
        return QByteArray();
    };
    EXPECT_EQ(lineOf("NoSizes"), "NoSizes VX31 unknown unknown in APROM, up to unknown unknown") << run.out.constData();
    // 65536 and 4096 bytes print as 64 KB and 4 KB, the dash stands for no data flash, and
    // 0x400000 bits are 524288 bytes, or 512 KB.
    EXPECT_EQ(lineOf("Sized"), "Sized VX31 64 KB 4 KB - 512 KB") << run.out.constData();
    EXPECT_FALSE(run.out.contains("4194304")) << run.out.constData();
    // This is the missing value 0xFFFFFFFF divided by 8, as it would appear if it were taken for a
    // number of bits.
    EXPECT_FALSE(run.out.contains("536870911")) << run.out.constData();
}

} // namespace
