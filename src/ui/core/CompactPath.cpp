#include "CompactPath.h"

#include <algorithm>

namespace {
const QString kEllipsis = QStringLiteral("...");

// The longest head.left(n) for which make(head.left(n)) fits, or nothing.
QString LongestFitting(const QString& strHead, int nRoom,
                       const std::function<int(const QString&)>& measure,
                       const std::function<QString(const QString&)>& make, bool& bFound)
{
    for (int n = static_cast<int>(strHead.size()); n >= 0; --n) {
        QString strCandidate = make(strHead.left(n));
        if (measure(strCandidate) <= nRoom) {
            bFound = true;
            return strCandidate;
        }
    }
    bFound = false;
    return QString();
}
}

QString CompactPath(const QString& strPath, int nRoom,
                    const std::function<int(const QString&)>& measure)
{
    if (measure(strPath) <= nRoom)
        return strPath;
    bool bFound = false;
    const int nSep = static_cast<int>(
        std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\'))));
    if (nSep > 0) {
        const QString strName = strPath.mid(nSep);  // with its separator
        QString strFit = LongestFitting(strPath.left(nSep), nRoom, measure,
                                        [&](const QString& h) { return h + kEllipsis + strName; },
                                        bFound);
        if (bFound)
            return strFit;
    }
    const QString strName = strPath.mid(nSep + 1);
    QString strFit = LongestFitting(strName, nRoom, measure,
                                    [](const QString& h) { return h + kEllipsis; }, bFound);
    return bFound ? strFit : kEllipsis;
}
