#pragma once
// A private folder with firmware images in it and two different orders for
// one form in it: "old" and "new", plus the checks every test of a stopped or
// killed write makes.

#include "OrderFolder.h"
#include "OrderWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

class WriterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The archive stores each image's mode: the same umask as ever.
        ::umask(022);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("orders")));
        m_paths = OrderPaths::ForForm(Path("orders/A1.frm"));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // An image file the user chose: 0644, a fixed modification time.
    QString MakeImage(const QString& relative, const QByteArray& bytes)
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(WriteTestFile(path, bytes));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        const struct utimbuf times = {1700000000, 1700000000};
        ::utime(QFile::encodeName(path).constData(), &times);
        return path;
    }

    // An order of two images of one file name (the second as the archive
    // renames it), a form and a read-me; seed makes orders differ.
    OrderContent Content(int seed, int imageSize = 64 * 1024)
    {
        const QString tag = QString::number(seed);
        const QByteArray aprom = PatternBytes(imageSize, seed);
        const QByteArray ldrom = PatternBytes(imageSize / 4, seed + 50);
        OrderContent content;
        content.images = {{QStringLiteral("app.bin"), MakeImage("src" + tag + "/a/app.bin", aprom), aprom},
                          {QStringLiteral("app(LDROM).bin"), MakeImage("src" + tag + "/l/app.bin", ldrom), ldrom}};
        content.form = "form of order " + tag.toLatin1() + "\r\nEncoding:UTF-8|Version:|Check:00000000";
        content.readme = "read-me of order " + tag.toLatin1();
        return content;
    }

    // The files a content gives once written, taken from a write elsewhere.
    OrderBytes Expected(const OrderContent& content, const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(Path(folder)));
        const OrderPaths paths = OrderPaths::ForForm(Path(folder + "/A1.frm"));
        OrderWriteOptions options;
        EXPECT_EQ(OrderWriter().Write(paths, content, options).status, OrderWriteStatus::Written);
        return ReadOrder(paths);
    }

    // After a stop or a kill: the old order whole, or the new one whole, or
    // (between the first rename and the last) each file old or new with every
    // file not yet new still waiting in the one complete staging folder.
    // Returns whether the new order is what recovery must give.
    bool ExpectOldOrNewOrRollForward(const OrderBytes& oldOrder, const OrderBytes& newOrder)
    {
        const QStringList staging = StagingFoldersOf(m_paths);
        EXPECT_LE(staging.size(), 1) << staging.join(' ').toStdString();
        const OrderBytes now = ReadOrder(m_paths);
        if (now == newOrder)
            return true;
        if (now == oldOrder && (staging.isEmpty() || !staging.first().endsWith(".complete")))
            return false;
        EXPECT_EQ(staging.size(), 1);
        if (staging.size() != 1)
            return false;
        EXPECT_TRUE(staging.first().endsWith(".complete")) << "a mixed order without a complete staging folder";
        const OrderBytes waiting = ReadStaged(staging.first());
        const auto check = [](const QByteArray& visible, const QByteArray& old, const QByteArray& fresh,
                              const QByteArray& staged, const char* file) {
            SCOPED_TRACE(file);
            if (visible == fresh && visible.isNull() == fresh.isNull())
                EXPECT_TRUE(staged.isNull());
            else {
                EXPECT_TRUE(visible == old && visible.isNull() == old.isNull());
                EXPECT_EQ(staged, fresh);
            }
        };
        check(now.archive, oldOrder.archive, newOrder.archive, waiting.archive, "archive");
        check(now.form, oldOrder.form, newOrder.form, waiting.form, "form");
        check(now.readme, oldOrder.readme, newOrder.readme, waiting.readme, "read-me");
        return true;
    }

    // After recovery or a whole write: no staging folder, no lock file, and the given order whole.
    void ExpectOnly(const OrderBytes& order)
    {
        EXPECT_TRUE(StagingFoldersOf(m_paths).isEmpty()) << StagingFoldersOf(m_paths).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_paths.lock));
        EXPECT_TRUE(ReadOrder(m_paths) == order);
    }

    QTemporaryDir m_dir;
    OrderPaths m_paths;
};
