/*
 * Compares two order forms and lists what differs, in a fixed order: part number, customer fields,
 * configuration words, options, images. Each form is reduced to maps from a key to display text,
 * and one map comparison turns these into differences, while raw words are compared bit by bit. An
 * unreadable form on either side ends the comparison before anything is listed.
 */
#include "OrderDiff.h"

#include "ChipDescription.h"
#include "OrderVerify.h"

#include <QMap>

#include <algorithm>

namespace {

// The text serves both for display and for comparison: Sums later cuts it at " checksum ", so that
// wording must stay the same in both functions.
QString ImageText(const StatedImage& image)
{
    // The star takes its width from the argument: a sum of 0x1A2 prints as 0x01A2 when bCrc is
    // set, otherwise as 0x0001A2.
    QString strText = image.strArchiveName + QString::asprintf(" checksum 0x%0*X", image.bCrc ? 4 : 6, image.dwSum);
    if (image.bCrc)
        strText += QString::asprintf(" CRC-32 0x%08X", image.dwCrc);
    return strText;
}

// key -> text of each option the form's words select; the words themselves
// when they cannot be decoded.
QMap<QString, QString> OptionsOf(const OrderForm& form)
{
    QMap<QString, QString> options;
    StatedOptions decoded;
    QString strError;
    // A form that cannot be decoded gives an empty map, so against a decodable one every option
    // appears as added or removed.
    if (!DecodeStatedOptions(form, &decoded, &strError))
        return options;
    for (const FamilyOption* option : decoded.offered)
        options.insert(option->key, ChoiceText(*option, decoded.values.value(option->key)));
    return options;
}

// The words where they differ in bits no option names (reserved bits), which
// the options alone would not show; every bit when the words cannot be decoded.
void CompareWords(const OrderForm& oldForm, const OrderForm& newForm, QList<OrderDifference>* pDifferences)
{
    StatedOptions decoded;
    QString strError;
    // The old form's family supplies the mask for both forms.
    const bool bDecoded = DecodeStatedOptions(oldForm, &decoded, &strError);
    const QList<quint32> outside = bDecoded ? BitsOutsideOptions(*decoded.family) : QList<quint32>();
    for (int i = 0; i < std::max(oldForm.words.size(), newForm.words.size()); ++i) {
        const bool bBoth = i < oldForm.words.size() && i < newForm.words.size();
        // With an outside mask of 0xFFFFFF00, words 0x000000F1 and 0x000000F3 XOR to 0x2, which
        // masks to 0 and is left to the options. A word that only one form has gets 1, so it is
        // reported whatever its value.
        const quint32 dwBits = bBoth ? (oldForm.words.at(i) ^ newForm.words.at(i)) & outside.value(i, 0xFFFFFFFFu) : 1;
        if (dwBits == 0)
            continue;
        auto text = [i](const OrderForm& form) {
            return i < form.words.size() ? QString::asprintf("0x%08X", form.words.at(i)) : QString();
        };
        pDifferences->append({QStringLiteral("word"), QStringLiteral("Config%1").arg(i), text(oldForm), text(newForm)});
    }
}

void CompareMaps(const QString& strKind, const QMap<QString, QString>& oldMap, const QMap<QString, QString>& newMap,
                 QList<OrderDifference>* pDifferences)
{
    // Old keys come first in sorted order, then those found only in the new map.
    QStringList keys = oldMap.keys();
    for (const QString& strKey : newMap.keys())
        if (!keys.contains(strKey))
            keys.append(strKey);
    // value() gives an empty string for a missing key, so contains() is needed to tell an absent
    // entry from an empty one.
    for (const QString& strKey : keys)
        if (oldMap.value(strKey) != newMap.value(strKey) || oldMap.contains(strKey) != newMap.contains(strKey))
            pDifferences->append({strKind, strKey, oldMap.value(strKey), newMap.value(strKey)});
}

// Images by label, compared by their checksums only: a file renamed with
// the same bytes is the same image.
QMap<QString, QString> ImagesOf(const OrderForm& form)
{
    QMap<QString, QString> images;
    for (const StatedImage& image : form.images)
        images.insert(image.strLabel, ImageText(image));
    return images;
}

QString Sums(const QString& strText)
{
    return strText.mid(strText.indexOf(QStringLiteral(" checksum ")));
}

} // namespace

OrderComparison CompareOrders(const QString& strOldForm, const QString& strNewForm)
{
    return CompareForms(ReadOrderForm(strOldForm), ReadOrderForm(strNewForm));
}

OrderComparison CompareForms(const OrderForm& oldForm, const OrderForm& newForm)
{
    OrderComparison comparison;
    // The old form is tested first, so its problem is the one reported when both fail; nExit keeps
    // its initial 2.
    for (const OrderForm* pForm : {&oldForm, &newForm})
        if (pForm->kind == OrderForm::NotAnOrder || pForm->strPartNo.isEmpty()) {
            comparison.strProblem = pForm->findings.isEmpty() ? QStringLiteral("%1 cannot be read").arg(pForm->strPath)
                                                              : pForm->findings.last().strText;
            return comparison;
        }

    QList<OrderDifference>& differences = comparison.differences;
    if (oldForm.strPartNo != newForm.strPartNo)
        differences.append({QStringLiteral("part"), QStringLiteral("PartNo"), oldForm.strPartNo, newForm.strPartNo});
    CompareMaps(QStringLiteral("customer"),
                {{QStringLiteral("CustomerName"), oldForm.strCustomerName},
                 {QStringLiteral("CustomerCode"), oldForm.strCustomerCode}},
                {{QStringLiteral("CustomerName"), newForm.strCustomerName},
                 {QStringLiteral("CustomerCode"), newForm.strCustomerCode}},
                &differences);
    CompareWords(oldForm, newForm, &differences);
    CompareMaps(QStringLiteral("option"), OptionsOf(oldForm), OptionsOf(newForm), &differences);

    const QMap<QString, QString> oldImages = ImagesOf(oldForm);
    const QMap<QString, QString> newImages = ImagesOf(newForm);
    QList<OrderDifference> imageChanges;
    CompareMaps(QStringLiteral("image"), oldImages, newImages, &imageChanges);
    // A renamed image differs in its full text but not in its sums, and is dropped here. Added or
    // removed images have one empty side and stay.
    for (const OrderDifference& change : imageChanges)
        if (change.strOld.isEmpty() || change.strNew.isEmpty() || Sums(change.strOld) != Sums(change.strNew))
            differences.append(change);

    comparison.nExit = differences.isEmpty() ? 0 : 1;
    return comparison;
}
