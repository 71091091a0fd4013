/*
 * Renders one finished verification in two ways: lines for a person, and a JSON object that a
 * caller can nest in a larger document. Both take the result words and hexadecimal numbers from
 * the same helpers, so the two reports spell them alike. Neither checks the order again: the
 * outcome is read from the verdict's exit number and its findings. The text passes the path, part
 * number, customer fields and finding texts through Escaped, while the JSON object keeps them as
 * they are.
 */
#include "VerdictOutput.h"

#include "OptionJson.h"
#include "ToolOutput.h"

#include <QJsonArray>

namespace {

QString Hex(quint32 dwValue, int nDigits)
{
    // nDigits is a minimum: 0x1F with 4 digits gives 0x001F, and a longer value is not cut.
    return QStringLiteral("0x") + QString::number(dwValue, 16).toUpper().rightJustified(nDigits, QLatin1Char('0'));
}

QString ResultWord(OrderFinding::Result result)
{
    switch (result) {
    case OrderFinding::Ok:
        return QStringLiteral("ok");
    case OrderFinding::Failed:
        return QStringLiteral("failed");
    case OrderFinding::Info:
        // Info leaves the switch for the shared return, which also serves a value outside the
        // three, so there is a word on every path.
        break;
    }
    return QStringLiteral("info");
}

} // namespace

QString VerdictText(const OrderVerdict& verdict)
{
    QString text;
    // Without a recognised order there are no form fields to show, and the report starts at the
    // findings.
    if (verdict.form.kind != OrderForm::NotAnOrder) {
        QStringList words;
        for (quint32 dwWord : verdict.form.words)
            words.append(Hex(dwWord, 8));
        // One arg call takes all seven texts, so a %2 inside a customer name is printed as it
        // stands and not replaced by the family.
        text += QStringLiteral("%1: %2 order for %3 (%4), customer %5, code %6, words %7\n")
                    .arg(Escaped(verdict.form.strPath), verdict.form.strFamily, Escaped(verdict.form.strPartNo),
                         verdict.form.kind == OrderForm::VX36Form ? QStringLiteral("VX36 form")
                         : verdict.form.strTemplate.isEmpty() ? QStringLiteral("template form")
                                                              : verdict.form.strTemplate,
                         Escaped(verdict.form.strCustomerName), Escaped(verdict.form.strCustomerCode),
                         words.isEmpty() ? QStringLiteral("none") : words.join(QLatin1Char(' ')));
    }
    int nFailed = 0;
    for (const OrderFinding& finding : verdict.findings) {
        nFailed += finding.result == OrderFinding::Failed ? 1 : 0;
        // Padding to six, the length of "failed", lines up the check names.
        text += QStringLiteral("%1 %2: %3\n").arg(ResultWord(finding.result).leftJustified(6), finding.strCheck,
                                                  Escaped(finding.strText));
    }
    // An exit number other than 0 or 1 gets no closing sentence, so the report then ends with the
    // findings.
    if (verdict.nExit == 0)
        text += QStringLiteral("The order holds: form, archive and read-me agree.\n");
    else if (verdict.nExit == 1)
        text += QStringLiteral("The order does not hold: %1 check(s) failed.\n").arg(nFailed);
    return text;
}

QJsonObject VerdictJson(const OrderVerdict& verdict)
{
    QJsonArray findings;
    for (const OrderFinding& finding : verdict.findings)
        findings.append(QJsonObject{{QStringLiteral("check"), finding.strCheck},
                                    {QStringLiteral("result"), ResultWord(finding.result)},
                                    {QStringLiteral("text"), finding.strText}});
    QJsonArray words;
    for (quint32 dwWord : verdict.form.words)
        words.append(Hex(dwWord, 8));
    QJsonArray images;
    for (const StatedImage& image : verdict.form.images) {
        QJsonObject object{{QStringLiteral("label"), image.strLabel},
                           {QStringLiteral("stated"), image.strStatedPath},
                           {QStringLiteral("archiveName"), image.strArchiveName},
                           // As the form states it: the low 16 bits of the byte
                           // sum (template forms) or all 32 (VX36 forms).
                           {QStringLiteral("statedChecksum"), Hex(image.dwSum, image.bCrc ? 4 : 6)},
                           {QStringLiteral("statedChecksumBits"), image.bCrc ? 16 : 32}};
        // The key is left out, not set to zero, when bCrc is false, so a reader can tell a missing
        // CRC from a real 0x00000000.
        if (image.bCrc)
            object.insert(QStringLiteral("crc32"), Hex(image.dwCrc, 8));
        images.append(object);
    }
    const QJsonArray options = DecodedOptionsJson(verdict.options.offered, verdict.options.values);
    return QJsonObject{{QStringLiteral("command"), QStringLiteral("verify")},
                       {QStringLiteral("form"), verdict.form.strPath},
                       {QStringLiteral("ok"), verdict.nExit == 0},
                       {QStringLiteral("exitCode"), verdict.nExit},
                       {QStringLiteral("family"), verdict.form.strFamily},
                       {QStringLiteral("template"), verdict.form.strTemplate},
                       {QStringLiteral("chip"), verdict.form.strPartNo},
                       {QStringLiteral("customerName"), verdict.form.strCustomerName},
                       {QStringLiteral("customerCode"), verdict.form.strCustomerCode},
                       {QStringLiteral("words"), words},
                       {QStringLiteral("images"), images},
                       {QStringLiteral("options"), options},
                       {QStringLiteral("findings"), findings}};
}
