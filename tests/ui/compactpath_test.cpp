// Shortening a path to a width: the same result as trying every length, and
// a number of measurements that stays small for very long paths.

#include "core/CompactPath.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
// Every length tried from the longest down: the plain reading of the rule.
QString ReferenceCompact(const QString& path, int room, const std::function<int(const QString&)>& measure)
{
    if (measure(path) <= room)
        return path;
    const int sep = int(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')));
    if (sep > 0)
        for (int n = sep; n >= 0; --n) {
            const QString candidate = path.left(sep).left(n) + "..." + path.mid(sep);
            if (measure(candidate) <= room)
                return candidate;
        }
    const QString name = path.mid(sep + 1);
    for (int n = int(name.size()); n >= 0; --n)
        if (measure(name.left(n) + "...") <= room)
            return name.left(n) + "...";
    return "...";
}

// Wide capitals, narrow everything else: widths that are not a multiple of
// the length, as a real font's are.
int Width(const QString& text)
{
    int w = 0;
    for (QChar c : text)
        w += c.isUpper() ? 7 : 4;
    return w;
}
}

TEST(CompactPath, MatchesTryingEveryLength)
{
    const QStringList paths = {"/home/user/Firmware Images/Release 2/APP_main.bin", "/a/b", "C:\\orders\\A1.bin",
                               "noseparator_but_a_long_NAME.bin", "/x/VERYLONGNAMEOFAFILEWITHOUTROOM.BIN"};
    for (const QString& path : paths)
        for (int room : {0, 8, 12, 40, 75, 120, 200, 400}) {
            SCOPED_TRACE(path.toStdString() + " in " + std::to_string(room));
            EXPECT_EQ(CompactPath(path, room, Width), ReferenceCompact(path, room, Width));
        }
}

TEST(CompactPath, AVeryLongPathTakesFewMeasurements)
{
    // 32 000 characters, as a remembered path may be: trying every length
    // measures about half a billion characters; halving needs about forty
    // measurements of the whole length.
    const QString path = "/" + QString(31990, 'd') + "/fw.bin";
    for (int room : {10, 400, 100000}) {
        SCOPED_TRACE(room);
        qint64 calls = 0;
        qint64 characters = 0;
        auto counting = [&](const QString& text) {
            ++calls;
            characters += text.size();
            return Width(text);
        };
        const QString shown = CompactPath(path, room, counting);
        EXPECT_LE(Width(shown), std::max(room, Width("...")));
        EXPECT_LE(calls, 2 * 16 + 4);
        EXPECT_LE(characters, 40 * qint64(path.size()));
    }
}
