// The digest in front of the chip property text: a damaged file (one flipped
// bit, in the plain text or in the enciphered container) is refused as
// damaged, not taken for a file without the chip; a file without the digest
// section still loads. The digest section is built here from its format, so
// these tests pin the format as well as the check.

#include "ChipItemRegistry.h"
#include "EncryptNewPC1.h"
#include "ItemProperty.h"
#include "KestraBuildConfig.h"
#include "ModuleInfo.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray kChipText =
    "[AureloKestra]\n"
    "AvailableChips = {VX31A64D}\n"
    "[VX31]\n"
    "LdRomSize = 4096\n"
    "[VX31A64D]\n"
    "ISA = [VX31]\n"
    "APROMSize = 65536\n";

QByteArray WithDigest(const QByteArray& text)
{
    return "[ChipPropertyDigest]\nSHA256 = " + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()
           + "\n" + text;
}

// The byte at offset with bit 4 flipped (a digit stays printable: '4' -> '$').
QByteArray Flipped(QByteArray bytes, qsizetype offset)
{
    bytes[offset] = char(bytes[offset] ^ 0x10);
    return bytes;
}

class ChipDigest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetModuleFolderForTesting(m_dir.path());
        ResetChipItemRegistryForTesting();
        SetChipItemReporter([this](const QString& message) { m_messages << message; });
    }
    void TearDown() override
    {
        ResetChipItemRegistryForTesting();
        SetChipItemReporter(nullptr);
        SetModuleFolderForTesting(QString());
    }

    QString CfgPath() const { return m_dir.filePath(QStringLiteral("ChipProperty.cfg")); }

    // The container the build makes of text, with the chip property password.
    QByteArray Enciphered(const QByteArray& text)
    {
        const QString plain = m_dir.filePath(QStringLiteral("ChipProperty.ini"));
        EXPECT_TRUE(WriteTestFile(plain, text));
        C_EncryptNewPC1 engine;
        EXPECT_EQ(engine.EncryptFile(plain, CfgPath(), KESTRA_CHIP_PROPERTY_PASSWORD, nullptr), 0);
        return ReadTestFile(CfgPath());
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
};

TEST_F(ChipDigest, OneFlippedBitIsRefusedAsDamaged)
{
    const QByteArray good = WithDigest(kChipText);
    const qsizetype inSize = good.indexOf("4096");
    const qsizetype inDigest = good.indexOf("= ") + 10;
    const QByteArray container = Enciphered(good);
    ASSERT_TRUE(container.startsWith("WENC"));
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"plain text, a size", Flipped(good, inSize)},
        {"plain text, the digest itself", Flipped(good, inDigest)},
        {"plain text, the last byte", Flipped(good, good.size() - 2)},
        {"container, near the end of the data", Flipped(container, container.size() - 20)},
        {"container, the last byte", Flipped(container, container.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(CfgPath(), c.file));
        C_ItemProperty root(QStringLiteral("AureloKestra"), CfgPath());
        EXPECT_EQ(root.Document(), nullptr);
        EXPECT_TRUE(root.GetErrorText().contains(QStringLiteral("is damaged"))) << root.GetErrorText().toStdString();

        // The registry names the chip as the file's message does, then why.
        ResetChipItemRegistryForTesting();
        m_messages.clear();
        EXPECT_FALSE(GetChipItem(QStringLiteral("VX31A64D"))->IsValid());
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].startsWith(
            QStringLiteral("Fail to load chip item [VX31A64D] from file %1\n").arg(CfgPath())))
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("is damaged"))) << m_messages[0].toStdString();
    }
}

TEST_F(ChipDigest, GoodFilesLoadWithOrWithoutTheDigest)
{
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"plain text with its digest", WithDigest(kChipText)},
        {"plain text without a digest", kChipText},
        {"container with the digest", Enciphered(WithDigest(kChipText))},
        {"container without a digest (an older file)", Enciphered(kChipText)},
        {"CR LF text with its digest", WithDigest(QByteArray(kChipText).replace("\n", "\r\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestFile(CfgPath(), c.file));
        ResetChipItemRegistryForTesting();
        m_messages.clear();
        I_ItemProperty* chip = GetChipItem(QStringLiteral("VX31A64D"));
        ASSERT_TRUE(chip->IsValid()) << m_messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(chip->GetUInt(QStringLiteral("LdRomSize")), 4096u);
        EXPECT_EQ(chip->GetUInt(QStringLiteral("APROMSize")), 65536u);
        EXPECT_TRUE(m_messages.isEmpty());
    }
}

// The chip store keeps the reason, so a front end can tell a damaged file
// from a chip the file does not list.
TEST_F(ChipDigest, TheStoreTellsADamagedFileFromAnUnknownChip)
{
    ASSERT_TRUE(WriteTestFile(CfgPath(), WithDigest(kChipText)));
    EXPECT_FALSE(GetChipItem(QStringLiteral("NoSuchChip"))->IsValid());
    EXPECT_TRUE(ChipPropertyFileError().isEmpty()) << "an unknown chip is no damaged file";

    ResetChipItemRegistryForTesting();
    ASSERT_TRUE(WriteTestFile(CfgPath(), Flipped(WithDigest(kChipText), 90)));
    EXPECT_FALSE(GetChipItem(QStringLiteral("VX31A64D"))->IsValid());
    EXPECT_TRUE(ChipPropertyFileError().contains(QStringLiteral("is damaged")))
        << ChipPropertyFileError().toStdString();
}

}  // namespace
