// The log's line for an order written: the files in place with their SHA-256
// and the order's words, written through the module's shared logger.

#include "WriterFixture.h"

#include "ModuleInfo.h"
#include "Order.h"
#include "OrderLog.h"
#include "ZyLog.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

QString Sha256Of(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(ReadTestFile(path), QCryptographicHash::Sha256).toHex());
}

} // namespace

class OrderLogTest : public WriterFixture
{
protected:
    Order WrittenOrder(const OrderContent& content)
    {
        Order order;
        order.chip.name = QStringLiteral("VX31B32F");
        order.words = {0xFFFFFF7Eu, 0x0001F000u};
        order.paths = m_paths;
        EXPECT_EQ(OrderWriter().Write(m_paths, content, OrderWriteOptions()).status, OrderWriteStatus::Written);
        return order;
    }
};

TEST_F(OrderLogTest, OneInfoLineNamesEachFileWithItsDigestAndTheWords)
{
    const OrderContent content = Content(3);
    const Order order = WrittenOrder(content);

    // The shared logger of this test program, configured from a folder of its own.
    ASSERT_TRUE(QDir().mkpath(Path("module")));
    ASSERT_TRUE(WriteTestFile(Path("module/ZyLog.ini"),
                              QStringLiteral("[%1]\nLevel=3\nType=1\n").arg(ModuleName()).toUtf8()));
    SetModuleFolderForTesting(Path("module"));
    LogOrderWritten(order, content);
    SetModuleFolderForTesting(QString());

    const QStringList lines =
        QString::fromUtf8(ReadTestFile(Path("module/" + ModuleName() + ".log"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression shape(
        R"re(^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\] INFO: Order written: chip=VX31B32F )re"
        R"re(form="([^"]+)" sha256=([0-9a-f]{64}) archive="([^"]+)" sha256=([0-9a-f]{64}) )re"
        R"re(readme="([^"]+)" sha256=([0-9a-f]{64}) words=0xFFFFFF7E,0x0001F000$)re");
    const QRegularExpressionMatch m = shape.match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
    // Each digest is that of the file as it stands in its place.
    const QString files[] = {m_paths.form, m_paths.archive, m_paths.readme};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(m.captured(1 + 2 * i), files[i]);
        EXPECT_EQ(m.captured(2 + 2 * i), Sha256Of(files[i]));
    }
}

TEST_F(OrderLogTest, WhatAnOrderDoesNotHaveIsNotNamed)
{
    Order order;
    order.chip.name = QStringLiteral("VX36F072");
    order.words = {0x12u};
    order.paths = OrderPaths::ForForm(Path("cfg/A1.txt"));
    OrderContent content;
    content.form = "form";

    // A configuration-only run: the form alone.
    const QString sha = QString::fromLatin1(QCryptographicHash::hash("form", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(OrderWrittenMessage(order, content),
              QStringLiteral("Order written: chip=VX36F072 form=\"%1\" sha256=%2 words=0x00000012")
                  .arg(order.paths.form, sha));

    // An archive that cannot be read back is said so, not given a digest.
    content.images = {{QStringLiteral("a.bin"), QString(), QByteArray("a")}};
    EXPECT_TRUE(OrderWrittenMessage(order, content)
                    .contains(QStringLiteral("archive=\"%1\" sha256=unreadable ").arg(order.paths.archive)));
}
