#include "CompactPath.h"

#include <algorithm>

namespace {
const QString kEllipsis = QStringLiteral("...");

// The longest head.left(n) for which make(head.left(n)) fits, or nothing.
// A longer head never measures narrower, so the length is searched by
// halving: a few dozen measurements even for a path of tens of thousands of
// characters, where trying every length would take minutes.
QString LongestFitting(const QString& strHead, int nRoom,
                       const std::function<int(const QString&)>& measure,
                       const std::function<QString(const QString&)>& make, bool& bFound)
{
    auto fits = [&](int n) { return measure(make(strHead.left(n))) <= nRoom; };
    bFound = fits(0);
    if (!bFound)
        return QString();
    int nLow = 0;                                   // fits
    int nHigh = static_cast<int>(strHead.size());   // first length not known to fail
    if (fits(nHigh))
        return make(strHead);
    while (nHigh - nLow > 1) {
        const int nMid = nLow + (nHigh - nLow) / 2;
        (fits(nMid) ? nLow : nHigh) = nMid;
    }
    return make(strHead.left(nLow));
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
