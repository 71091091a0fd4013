/*
 * Turns a finished comparison of two orders into a report, as lines for a terminal or as one JSON
 * object. Both forms read the same list of differences, but only the JSON carries the problem text
 * of a comparison that failed.
 */
#include "ComparisonOutput.h"

#include "ToolOutput.h"

#include <QJsonArray>

QString ComparisonText(const OrderComparison& comparison)
{
    // Without this check a failed comparison with an empty list would be reported as two equal
    // orders.
    if (comparison.nExit == 2)
        return QString();
    if (comparison.differences.isEmpty())
        return QStringLiteral("The two orders are the same.\n");
    QString text;
    for (const OrderDifference& difference : comparison.differences) {
        // What a received form states reaches the terminal escaped.
        const OrderDifference d{difference.strKind, Escaped(difference.strName), Escaped(difference.strOld),
                                Escaped(difference.strNew)};
        // An empty side decides the wording: old "", new "5" reads as added, old "5", new "" as
        // removed. All values go into one arg call, which fills the places in a single pass, so a
        // "%1" inside a value stays as it is.
        if (d.strOld.isEmpty())
            text += QStringLiteral("%1 %2 added: %3\n").arg(d.strKind, d.strName, d.strNew);
        else if (d.strNew.isEmpty())
            text += QStringLiteral("%1 %2 removed: %3\n").arg(d.strKind, d.strName, d.strOld);
        else
            text += QStringLiteral("%1 %2: %3 -> %4\n").arg(d.strKind, d.strName, d.strOld, d.strNew);
    }
    text += QStringLiteral("%1 difference(s).\n").arg(comparison.differences.size());
    return text;
}

// The values go in unescaped here, as Qt escapes them when it writes the JSON.
QJsonObject ComparisonJson(const OrderComparison& comparison)
{
    QJsonArray differences;
    for (const OrderDifference& d : comparison.differences)
        differences.append(QJsonObject{{QStringLiteral("kind"), d.strKind},
                                       {QStringLiteral("name"), d.strName},
                                       {QStringLiteral("old"), d.strOld},
                                       {QStringLiteral("new"), d.strNew}});
    QJsonObject json{{QStringLiteral("command"), QStringLiteral("diff")},
                     {QStringLiteral("same"), comparison.nExit == 0},
                     {QStringLiteral("exitCode"), comparison.nExit},
                     {QStringLiteral("differences"), differences}};
    if (!comparison.strProblem.isEmpty())
        json.insert(QStringLiteral("error"), comparison.strProblem);
    return json;
}
