// Every path of an order from its form path, derived in one place.

#include "OrderPaths.h"

#include <gtest/gtest.h>

#include <QDir>

// Archive and read-me replace the last extension, while lock and staging prefix keep the full form
// name. Two forms A1.frm and A1.txt in one folder thus share an archive but not a lock.
TEST(OrderPathsTest, EachPathFollowsFromTheFormPath)
{
    struct Case
    {
        QString form;
        QString archive;
        QString readme;
        QString lock;
        QString stagingPrefix;
    };
    // The row /o.d/form shows that a dot in the folder is no extension. For /o/x.7z the archive is
    // the form itself, the clash that order validation refuses.
    const std::vector<Case> cases = {
        {"/o/A1.frm", "/o/A1.7z", "/o/A1_Readme.txt", "/o/.A1.frm.lock", "/o/.kp-A1.frm-"},
        {"/o/A1", "/o/A1.7z", "/o/A1_Readme.txt", "/o/.A1.lock", "/o/.kp-A1-"},
        // A name ending in a dot: the dot is its (empty) extension, everywhere.
        {"/o/dot.", "/o/dot.7z", "/o/dot_Readme.txt", "/o/.dot..lock", "/o/.kp-dot.-"},
        {"/o/a.b.frm", "/o/a.b.7z", "/o/a.b_Readme.txt", "/o/.a.b.frm.lock", "/o/.kp-a.b.frm-"},
        {"/o.d/form", "/o.d/form.7z", "/o.d/form_Readme.txt", "/o.d/.form.lock", "/o.d/.kp-form-"},
        {"/o/x.7z", "/o/x.7z", "/o/x_Readme.txt", "/o/.x.7z.lock", "/o/.kp-x.7z-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        const OrderPaths paths = OrderPaths::ForForm(c.form);
        EXPECT_EQ(paths.form, c.form);
        EXPECT_EQ(paths.archive, c.archive);
        EXPECT_EQ(paths.readme, c.readme);
        EXPECT_EQ(paths.lock, c.lock);
        EXPECT_EQ(paths.stagingPrefix, c.stagingPrefix);
        EXPECT_EQ(paths.folder, c.form.left(c.form.lastIndexOf('/')));
    }
}

TEST(OrderPathsTest, RelativeFormIsMadeAbsoluteAndEmptyStaysEmpty)
{
    const OrderPaths relative = OrderPaths::ForForm(QStringLiteral("sub/A1.frm"));
    EXPECT_EQ(relative.form, QDir::current().filePath(QStringLiteral("sub/A1.frm")));
    EXPECT_EQ(relative.archive, QDir::current().filePath(QStringLiteral("sub/A1.7z")));
    // An empty path must not turn into the current folder when made absolute.
    EXPECT_TRUE(OrderPaths::ForForm(QString()).IsEmpty());
    EXPECT_TRUE(OrderPaths::ForForm(QString()).archive.isEmpty());
}

TEST(OrderPathsTest, HiddenNamesOfALongFormStayWithinTheNameLimit)
{
    // The form name has 254 characters and fits into 255, but a dot before it and .lock after it
    // would make 260.
    const QString stem(250, QLatin1Char('n'));
    const OrderPaths one = OrderPaths::ForForm("/o/" + stem + ".frm");
    const OrderPaths other = OrderPaths::ForForm("/o/" + stem + ".fr2");
    // mid(3) drops /o/, leaving the name, whose limit counts bytes.
    for (const QString& path : {one.lock, one.stagingPrefix + "XXXXXX.complete"})
        EXPECT_LE(path.mid(3).toUtf8().size(), 255) << path.toStdString();
    // The forms differ only in their last character, so plain cutting would give both the same
    // lock.
    EXPECT_NE(one.lock, other.lock);
    EXPECT_NE(one.stagingPrefix, other.stagingPrefix);
}
