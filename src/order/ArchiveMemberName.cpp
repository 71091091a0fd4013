/*
 * Makes an image's file name usable as an archive member name, replacing refused characters first
 * and resolving clashes second.
 */
#include "ArchiveMemberName.h"

#include "PathHelpers.h"

namespace {

bool IsRefusedInWindowsNames(QChar ch)
{
    static const QString refused = QStringLiteral("*?\\:\"<>|");
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F || refused.contains(ch);
}

} // namespace

QString UniqueArchiveName(const QString& fileName, const QString& label, const QStringList& taken)
{
    QString name = fileName;
    for (QChar& ch : name)
        if (IsRefusedInWindowsNames(ch))
            ch = QLatin1Char('_');
    const QString suffix = QStringLiteral("(%1)").arg(label);
    // Clashes are tested after the replacement because a:b.bin and a?b.bin both become a_b.bin.
    while (taken.contains(name, Qt::CaseInsensitive))
        name = AddFileNameSuffix(name, suffix);
    return name;
}
