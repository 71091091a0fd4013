#pragma once
// What the order tool's tests share: an order of each family, and each kind
// of damage verify names, done to a copy of an order.

#include "OrderToolFixture.h"

#include <functional>

struct FamilyCase
{
    const char* pszChip;
    bool bVX36;
    int sizes[4];              // APROM, LDROM, data flash, SPI flash; 0: none
    const char* pszOptions;    // options file lines; null: the chip's defaults
};

inline void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.pszChip; }

inline const FamilyCase kFamilies[] = {
    {"VX31B32F", false, {0x1234, 0x700, 0x800, 0x3000}, "DataFlash=1\nDataFlashBaseAddr=00007000\n"},
    {"VX43F256C", false, {0x2345, 0x900, 0, 0x4000}, nullptr},
    {"VX48G256", false, {0x3456, 0xA00, 0, 0}, nullptr},
    {"TQ600A16", false, {0x1234, 0x700, 0, 0}, nullptr},
    {"VX36S32A", true, {0x2000, 0, 0, 0x1000}, nullptr},
};

// One kind of damage done to a copy of the order in folder (the form is
// order.frm, the archive order.7z, the read-me order_Readme.txt), and the
// check that must name it.
struct Damage
{
    const char* pszName;
    enum Applies { Both, TemplateOnly, VX36Only } applies;
    std::function<bool(const QString& folder)> damage;
    const char* pszTemplateCheck;  // the failed check's name on a template family's order
    const char* pszVX36Check;      // and on a VX36 order
    const char* pszText;           // a piece of that finding's text
    const char* pszVX36Text = nullptr;  // when it reads otherwise on a VX36 order
};

inline bool Archiver(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable("7zr"), args);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool Rewrite(const QString& path, const std::function<void(QByteArray&)>& change)
{
    QByteArray bytes = ReadBytes(path);
    const QByteArray before = bytes;
    change(bytes);
    return bytes != before && WriteTestFile(path, bytes);
}

// The archive's members, as the archiver lists them.
inline QStringList Members(const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStandardPaths::findExecutable("7zr"), {"l", "-slt", "--", "order.7z"});
    p.closeWriteChannel();
    p.waitForFinished(60000);
    QStringList names;
    bool bEntries = false;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        bEntries = bEntries || line.trimmed() == "----------";
        if (bEntries && line.startsWith("Path = "))
            names.append(line.mid(7).trimmed());
    }
    return names;
}

// The first member packed again with its even bytes made odd, same size.
// (Not a permutation of byte values: a VX36 form states no CRC-32, only the
// byte sum, which any rearrangement of the same byte values keeps.)
inline bool ReplaceFirstMember(const QString& folder)
{
    const QStringList members = Members(folder);
    if (members.isEmpty() || !Archiver(folder, {"x", "-y", "-ounpacked", "--", "order.7z"}))
        return false;
    QFile::remove(folder + "/order.7z");
    const QString first = folder + "/unpacked/" + members.first();
    if (!Rewrite(first, [](QByteArray& b) { for (char& c : b) c = char(c | 0x01); }))
        return false;
    QStringList args = {"a", "-bd", "--", "../order.7z"};
    args += members;
    return Archiver(folder + "/unpacked", args);
}

inline const Damage kDamages[] = {
    {"one byte of the body changed", Damage::Both,
     [](const QString& f) { return Rewrite(f + "/order.frm", [](QByteArray& b) { b.replace(b.indexOf("CUSTOMER"), 8, "CUSTOMAR"); }); },
     "trailer", "form", "the form was changed after it was written", "\"CUSTOMAR CODE: VX36S32A-0042\""},
    {"the trailer removed", Damage::TemplateOnly,
     [](const QString& f) { return Rewrite(f + "/order.frm", [](QByteArray& b) { b.truncate(b.lastIndexOf("\r\n")); }); },
     "trailer", nullptr, "no trailer line"},
    {"a member replaced by other bytes of the same size", Damage::Both, ReplaceFirstMember, "image APROM", "image APROM",
     "but the form states"},
    {"a member missing", Damage::Both,
     [](const QString& f) { return Archiver(f, {"d", "--", "order.7z", Members(f).last()}); }, "image", "image SPI Flash",
     "the archive has no"},
    {"a member added", Damage::Both,
     [](const QString& f) {
         return WriteTestFile(f + "/extra.bin", "extra") && Archiver(f, {"a", "-bd", "--", "order.7z", "extra.bin"});
     },
     "archive", "archive", "holds extra.bin, which the form does not name"},
    {"the archive truncated", Damage::Both,
     [](const QString& f) { return Rewrite(f + "/order.7z", [](QByteArray& b) { b.truncate(b.size() / 2); }); },
     "archive", "archive", "the archiver's test fails"},
    {"the read-me missing", Damage::Both, [](const QString& f) { return QFile::remove(f + "/order_Readme.txt"); },
     "read-me", "read-me", "order_Readme.txt is missing"},
    {"the read-me naming another archive", Damage::Both,
     [](const QString& f) { return Rewrite(f + "/order_Readme.txt", [](QByteArray& b) { b.replace("order.7z", "other.7z"); }); },
     "read-me", "read-me", "names the archive other.7z instead of order.7z"},
    {"the raw block edited", Damage::VX36Only,
     [](const QString& f) { return Rewrite(f + "/order.frm", [](QByteArray& b) { b.replace("c0: FF FF", "c0: 7F FF"); }); },
     nullptr, "block", "c0 0x7FFFFFFF but the option list states Config0 0xFFFFFFFF"},
};

// A family's order made by the tool, copies of it, and its failed checks.
class FamilyOrderTest : public OrderToolTest, public ::testing::WithParamInterface<FamilyCase>
{
protected:
    // The family's order made by the tool in folder "made".
    QString MakeOrder(const FamilyCase& c)
    {
        const char* const kFlags[] = {"--aprom", "--ldrom", "--dataflash", "--spiflash"};
        QStringList args = {"make", "--chip", c.pszChip, "--form", Work("made/order.frm"), "--customer", "Acme Ltd",
                            "--code", "0042"};
        for (int i = 0; i < 4; ++i)
            if (c.sizes[i] != 0)
                args << kFlags[i] << MakeImage(QStringLiteral("image%1.bin").arg(i), c.sizes[i], i + 3);
        if (c.pszOptions != nullptr) {
            EXPECT_TRUE(WriteTestFile(Work("options.ini"), QByteArray("[GenformWizard]\n") + c.pszOptions));
            args << "--options" << Work("options.ini");
        }
        EXPECT_TRUE(QDir().mkpath(Work("made")));
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        return Work("made");
    }

    QString CopyOrder(const QString& from, const QString& name)
    {
        const QString to = Work(name);
        EXPECT_TRUE(QDir().mkpath(to));
        for (const char* file : {"order.frm", "order.7z", "order_Readme.txt"})
            EXPECT_TRUE(QFile::copy(from + "/" + file, to + "/" + file));
        return to;
    }

    static QStringList Failed(const QJsonObject& verdict)
    {
        QStringList failed;
        for (const QJsonValue& finding : verdict["findings"].toArray())
            if (finding["result"].toString() == "failed")
                failed.append(finding["check"].toString() + ": " + finding["text"].toString());
        return failed;
    }
};
