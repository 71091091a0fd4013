#pragma once

// Small families and chips of the order layer's own tests: a template family
// laid out as VX31 (data flash in Config1, 512-byte steps) and one of the
// VX36 design (its own form, APROM and SPI flash only), with image files in
// a private folder.

#include "Order.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

inline FamilyDescription TemplateTestFamily()
{
    FamilyDescription family;
    family.key = QStringLiteral("VX31");
    family.templateName = QStringLiteral("FormVX31");
    family.wordCount = 2;
    family.startWords = {0xFFFFFFFFu, 0u};
    FamilyOption dataFlash;
    dataFlash.key = QStringLiteral("DataFlash");
    dataFlash.caption = QStringLiteral("Data Flash");
    dataFlash.kind = OptionKind::Check;
    dataFlash.word = 0;
    dataFlash.mask = 0x1u;
    dataFlash.choices = {{QStringLiteral("0"), QStringLiteral("Disabled"), 0x1u},
                         {QStringLiteral("1"), QStringLiteral("Enabled"), 0x0u}};
    family.options = {dataFlash};
    family.dataFlash.present = true;
    family.dataFlash.alignment = 512;
    family.dataFlash.baseMask = 0x001FFE00u;  // one bit above a 64 KB APROM's reach
    family.dataFlash.config1Start = 0;
    family.dataFlash.config1Off = 0x000FFFFFu;
    family.dataFlash.enableKey = QStringLiteral("DataFlash");
    family.dataFlash.baseKey = QStringLiteral("DataFlashBaseAddr");
    family.images = {OrderImage::Aprom, OrderImage::DataFlash, OrderImage::Ldrom, OrderImage::SpiFlash};
    return family;
}

inline FamilyDescription VX36TestFamily()
{
    FamilyDescription family;
    family.key = QStringLiteral("VX36");
    family.wordCount = 1;
    family.startWords = {0xFFFFFFFFu};
    family.images = {OrderImage::Aprom, OrderImage::SpiFlash};
    return family;
}

inline ChipFacts TestChip(const QString& name, const QString& familyKey, bool spiFlash)
{
    ChipFacts chip;
    chip.name = name;
    chip.family = familyKey;
    chip.apromSize = 0x10000;
    chip.ldromSize = familyKey == QLatin1String("VX36") ? 0 : 0x1000;
    chip.hasSpiFlash = spiFlash;
    chip.spiFlashSize = spiFlash ? 0x20000 : 0;
    chip.customerCodeChip = name;
    return chip;
}

// Data flash on (Config0 bit 0 cleared) at base, or off.
inline QList<quint32> WordsWithDataFlash(bool on, quint32 base = 0)
{
    return on ? QList<quint32>{0xFFFFFFFEu, base} : QList<quint32>{0xFFFFFFFFu, 0x000FFFFFu};
}

class OrderLayerTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }


    // A file of nSize pattern bytes in the private folder.
    QString ImageFile(const QString& name, int nSize, int nSeed = 1)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteTestFile(path, PatternBytes(nSize, nSeed)));
        return path;
    }

    QString PathIn(const QString& name) const { return m_dir.filePath(name); }

    // A complete template order that passes every rule: a 0x1000-byte APROM
    // image, customer fields, data flash off, a form path in the folder.
    Order TemplateOrder()
    {
        Order order;
        order.chip = TestChip(QStringLiteral("VX31A64D"), QStringLiteral("VX31"), false);
        order.family = &m_template;
        order.Image(OrderImage::Aprom).strPath = ImageFile(QStringLiteral("app.bin"), 0x1000);
        order.customerName = QStringLiteral("Customer");
        order.customerCode = QStringLiteral("0001");
        order.words = WordsWithDataFlash(false);
        SetFormPath(&order, PathIn(QStringLiteral("order.frm")));
        return order;
    }

    Order VX36Order(bool spiFlash)
    {
        Order order;
        order.chip = TestChip(spiFlash ? QStringLiteral("VX36U16A") : QStringLiteral("VX36F072"),
                              QStringLiteral("VX36"), spiFlash);
        order.family = &m_vx36;
        order.Image(OrderImage::Aprom).strPath = ImageFile(QStringLiteral("app.bin"), 0x1000);
        order.customerName = QStringLiteral("Customer");
        order.customerCode = QStringLiteral("0001");
        order.words = {0x80A000F6u};
        SetFormPath(&order, PathIn(QStringLiteral("order.frm")));
        return order;
    }

    // The paths as the writer derives them, spelled out here so these tests
    // need nothing but the rules.
    static void SetFormPath(Order* order, const QString& form)
    {
        order->paths = OrderPaths();
        order->paths.form = form;
        if (form.isEmpty())
            return;
        QString base = form;
        const int dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot > base.lastIndexOf(QLatin1Char('/')))
            base.truncate(dot);
        order->paths.archive = base + QStringLiteral(".7z");
        order->paths.readme = base + QStringLiteral("_Readme.txt");
        order->paths.folder = QFileInfo(form).absolutePath();
    }

    // Loads the order's images and expects that to pass.
    static void Load(Order* order)
    {
        OrderIssues issues;
        LoadOrderImages(order, &issues);
        ASSERT_TRUE(issues.isEmpty()) << issues.first().text.toStdString();
    }

    static QStringList TextsOf(const OrderIssues& issues, OrderIssue::Severity severity)
    {
        QStringList texts;
        for (const OrderIssue& issue : issues)
            if (issue.severity == severity)
                texts << issue.text;
        return texts;
    }

    static QList<OrderIssueCode> CodesOf(const OrderIssues& issues)
    {
        QList<OrderIssueCode> codes;
        for (const OrderIssue& issue : issues)
            codes << issue.code;
        return codes;
    }

    QTemporaryDir m_dir;
    FamilyDescription m_template = TemplateTestFamily();
    FamilyDescription m_vx36 = VX36TestFamily();
};
