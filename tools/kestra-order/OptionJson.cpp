/*
 * Builds the JSON form of a family's options and of configuration words. OptionJson describes one
 * option, with its mask taken from MovedBits, and DecodedOptionsJson extends that object with the
 * decoded value and its text. Words and masks both go through Hex8, and nothing here keeps state.
 */
#include "OptionJson.h"

QString Hex8(quint32 value)
{
    // The prefix is added after toUpper, so its x stays small: 0xF000 becomes "F000", then
    // "0000F000", then "0x0000F000".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString OptionKindName(OptionKind kind)
{
    switch (kind) {
    case OptionKind::Check:
        return QStringLiteral("check");
    case OptionKind::List:
        return QStringLiteral("list");
    case OptionKind::Radio:
        return QStringLiteral("radio");
    case OptionKind::Hex:
        break;
    }
    return QStringLiteral("hex");
}

QJsonArray WordsJson(const QList<quint32>& words)
{
    QJsonArray array;
    for (quint32 word : words)
        array.append(Hex8(word));
    return array;
}

quint32 MovedBits(const FamilyOption& option)
{
    if (option.requires.isEmpty() || option.choices.isEmpty())
        return option.mask;
    quint32 moved = 0;
    // XOR against the first choice keeps the bits that differ: fields 0x10 and 0x30 give 0x20, and
    // the shared bit drops out.
    for (const OptionChoice& choice : option.choices)
        moved |= choice.field ^ option.choices.first().field;
    return moved;
}

QJsonObject OptionJson(const FamilyOption& option)
{
    QJsonObject json{{QStringLiteral("key"), option.key},
                       {QStringLiteral("caption"), option.caption},
                       {QStringLiteral("kind"), OptionKindName(option.kind)},
                       {QStringLiteral("control"), option.controlId},
                       {QStringLiteral("word"), QStringLiteral("Config%1").arg(option.word)},
                       {QStringLiteral("mask"), Hex8(MovedBits(option))}};
    if (option.fixed)
        json[QStringLiteral("fixed")] = true;
    return json;
}

QJsonArray DecodedOptionsJson(const QList<const FamilyOption*>& offered, const OptionValues& decoded)
{
    QJsonArray options;
    for (const FamilyOption* option : offered) {
        QJsonObject entry = OptionJson(*option);
        const QString value = decoded.value(option->key);
        entry[QStringLiteral("value")] = value;
        // A key missing from decoded gives an empty value; ChoiceText is then not asked.
        entry[QStringLiteral("text")] = value.isEmpty() ? QString() : ChoiceText(*option, value);
        options.append(entry);
    }
    return options;
}
