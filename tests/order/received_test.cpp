// What kestra-order says of an order it receives: reserved bits changed with
// care, control characters in the fields, a form cut short, an archive whose
// member could not be an image of the chip.

#include "OrderToolFixture.h"

#include <QFileInfo>

#include <zlib.h>

namespace {

QStringList MakeArgs(const QString& chip, const QString& form)
{
    return {"make", "--chip", chip, "--form", form, "--customer", "Acme", "--code", "0042"};
}

} // namespace

class ReceivedOrderTest : public OrderToolTest
{
protected:
    // A VX31B32F order in folder of the work folder; its form's path.
    QString MakeOrder(const QString& folder)
    {
        const QString aprom = MakeImage("app.bin", 0x1234, 1);
        const QString ldrom = MakeImage("boot.bin", 0x700, 2);
        const ToolRun run = Tool(MakeArgs("VX31B32F", Work(folder + "/order.frm")) << "--aprom" << aprom << "--ldrom" << ldrom);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        return Work(folder + "/order.frm");
    }

    // The form's body changed, and its trailer's check made again to match.
    static QByteArray Resealed(QByteArray form, const QByteArray& before, const QByteArray& after)
    {
        EXPECT_TRUE(form.contains(before));
        form.replace(before, after);
        const int trailer = int(form.lastIndexOf("\r\nEncoding:"));
        const QByteArray body = form.left(trailer);
        const QByteArray line = form.mid(trailer);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
        return body + line.left(line.indexOf("Check:") + 6) + QString::asprintf("%08lX", crc).toLatin1();
    }
};

TEST_F(ReceivedOrderTest, ReservedBitsAreNamedByVerifyAndByDiff)
{
    // One bit no option sets, cleared in the form and its check made again:
    // a form changed with care still shows it.
    const QJsonObject decoded = ToolJson({"decode", "VX31B32F", "FFFFFF7F", "--json"});
    const quint32 outside = decoded["outsideBits"].toArray().at(0)["mask"].toString().toUInt(nullptr, 16);
    ASSERT_NE(outside, 0u);
    quint32 bit = 0x80000000u;
    while ((outside & bit) == 0)
        bit >>= 1;
    const QString first = MakeOrder("a");
    const QString second = MakeOrder("b");
    ASSERT_TRUE(WriteTestFile(second, Resealed(Read(second), QString::asprintf("0x%08X", 0xFFFFFF7Fu).toLatin1(),
                                               QString::asprintf("0x%08X", 0xFFFFFF7Fu & ~bit).toLatin1())));

    const ToolRun verify = Tool({"verify", second});
    EXPECT_EQ(verify.nExit, 1) << verify.out.toStdString();
    EXPECT_TRUE(verify.out.contains("reserved bits")) << verify.out.toStdString();
    EXPECT_TRUE(verify.out.contains(QString::asprintf("0x%08X", bit).toLatin1())) << verify.out.toStdString();

    const QJsonObject diff = ToolJson({"diff", first, second, "--json"}, 1);
    const QJsonArray differences = diff["differences"].toArray();
    ASSERT_EQ(differences.size(), 1) << QJsonDocument(diff).toJson().toStdString();
    EXPECT_EQ(differences.at(0)["kind"].toString(), "word");
    EXPECT_EQ(differences.at(0)["name"].toString(), "Config0");
}

TEST_F(ReceivedOrderTest, ControlCharactersInAFormReachTheTerminalEscaped)
{
    const QString form = MakeOrder("o");
    ASSERT_TRUE(WriteTestFile(form, Resealed(Read(form), "Acme", "Ac\x1b]0;owned\x07me")));
    for (const char* command : {"verify", "diff"}) {
        SCOPED_TRACE(command);
        const QStringList args = QString(command) == "verify" ? QStringList{"verify", form}
                                                              : QStringList{"diff", MakeOrder("clean"), form};
        const ToolRun run = Tool(args);
        EXPECT_FALSE(run.out.contains('\x1b') || run.out.contains('\x07')) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Ac\\x1b]0;owned\\x07me")) << run.out.toStdString();
    }
}

TEST_F(ReceivedOrderTest, ADamagedOrderIsAFailedCheckNotAUsageError)
{
    const QString form = MakeOrder("o");
    const QByteArray whole = Read(form);
    // An archive that unpacks to more than the chip has memory: a member of
    // 8 MiB of zeros, far past VX31B32F's memories.
    ASSERT_TRUE(QDir().mkpath(Work("big")) && WriteTestFile(Work("big/app.bin"), QByteArray(8 * 1024 * 1024, '\0')));
    QProcess archiver;
    archiver.setWorkingDirectory(Work("big"));
    archiver.start(QStandardPaths::findExecutable("7zr"), {"a", "-bd", Work("big.7z"), "app.bin"});
    ASSERT_TRUE(archiver.waitForFinished(60000) && archiver.exitCode() == 0);
    const struct
    {
        const char* name;
        QByteArray form;
        const char* archive;   // replaces the order's archive; null: kept
        const char* finding;
    } cases[] = {
        {"form cut in the middle", whole.left(whole.size() / 2), nullptr, "differs from the template"},
        {"member larger than every memory", whole, "big.7z", "more than the chip's largest memory"},
    };
    const QByteArray archive = Read(Work("o/order.7z"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(form, c.form));
        ASSERT_TRUE(WriteTestFile(Work("o/order.7z"), c.archive ? Read(Work(c.archive)) : archive));
        const ToolRun run = Tool({"verify", form, "--json"});
        EXPECT_EQ(run.nExit, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.finding)) << run.out.toStdString();
        EXPECT_EQ(Entries(m_temp.path()), QStringList{});
    }
}

// Checksums can be forged to match any bytes; the chip's memory cannot hold
// more than its size. An APROM member past VX31B32F's 32 KB APROM, with the
// form's checksum, CRC-32 and trailer made to match, is still refused.
TEST_F(ReceivedOrderTest, AnImageLargerThanItsMemoryFailsEvenWithMatchingSums)
{
    const QString form = MakeOrder("o");
    const QByteArray oldAprom = Pattern(0x1234, 1);
    const QByteArray bigAprom = Pattern(40000, 1);
    auto sum16 = [](const QByteArray& bytes) {
        quint32 sum = 0;
        for (char c : bytes)
            sum += quint8(c);
        return QString::asprintf("0x%04X", sum & 0xFFFFu).toLatin1();
    };
    auto crc = [](const QByteArray& bytes) {
        return QString::asprintf("0x%08lX", crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()),
                                                  uInt(bytes.size())))
            .toLatin1();
    };
    QByteArray text = Resealed(Read(form), sum16(oldAprom), sum16(bigAprom));
    text = Resealed(text, crc(oldAprom), crc(bigAprom));
    ASSERT_TRUE(WriteTestFile(form, text));
    ASSERT_TRUE(QDir().mkpath(Work("big")) && WriteTestFile(Work("big/app.bin"), bigAprom)
                && WriteTestFile(Work("big/boot.bin"), Pattern(0x700, 2)));
    QFile::remove(Work("o/order.7z"));
    QProcess archiver;
    archiver.setWorkingDirectory(Work("big"));
    archiver.start(QStandardPaths::findExecutable("7zr"), {"a", "-bd", Work("o/order.7z"), "app.bin", "boot.bin"});
    ASSERT_TRUE(archiver.waitForFinished(60000) && archiver.exitCode() == 0);

    const ToolRun run = Tool({"verify", form});
    EXPECT_EQ(run.nExit, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("app.bin is 40000 bytes, more than the 32768 bytes the chip's APROM holds"))
        << run.out.toStdString();
}

// A temporary folder verify cannot use is a check that failed for a reason
// the output gives, never "not an order form".
TEST_F(ReceivedOrderTest, ATemporaryFolderVerifyCannotUseIsAFailureWithItsReason)
{
    const QString form = MakeOrder("o");
    ASSERT_TRUE(WriteTestFile(Work("a file"), "not a folder"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", Work("a file"));
    p.setProcessEnvironment(env);
    p.start(ToolPath(), {"verify", form});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("cannot make a private folder for the form templates")) << out.toStdString();
    EXPECT_FALSE((out + err).contains("not an order form")) << err.toStdString();
}
