/*
 * Turns the text of an options file into a map from option key to value and stops at the first
 * line it cannot accept. The file reader hands its bytes to the text parser, which checks the
 * encoding, splits the text at line feeds and feeds the lines to one parser object. That object
 * carries the section state and the keys seen so far, so lines must come in file order and one
 * object serves one text. Values gather in a local map, so a refused file leaves the caller's map
 * untouched.
 */
#include "OptionsFile.h"

#include "ChipDescription.h"
#include "HexWord.h"
#include "RegularFile.h"

#include <QHash>
#include <QStringList>

namespace {

QString ValueList(const FamilyOption& option)
{
    QStringList values;
    for (const OptionChoice& choice : option.choices)
        values.append(choice.value);
    return values.join(QStringLiteral(", "));
}

// The option's own spelling of value; empty when the option does not allow it.
QString AllowedValue(const FamilyOption& option, const QString& value)
{
    // Both "F000" and "0x0000F000" come back as "0000F000", so equal words are stored as equal
    // texts.
    if (option.kind == OptionKind::Hex)
        return NormalizedHex(value);
    // The choice's own text is returned instead of the caller's, so whatever spellings ChoiceOf
    // matches are stored as one.
    const OptionChoice* choice = option.ChoiceOf(value);
    return choice ? choice->value : QString();
}

class OptionsParser
{
public:
    // The family is held by reference and the offered options as pointers, so the family
    // description must outlive the parser.
    OptionsParser(const QString& name, const FamilyDescription& family, const ChipFacts& chip)
        : m_name(name), m_family(family), m_chip(chip.name), m_offered(ChoosableOptions(family, chip))
    {
    }

    bool Line(int number, QString line, OptionValues* values, QString* error)
    {
        // Trimming also drops the carriage return that a CRLF file leaves at the end of each line,
        // since the text is split at line feeds alone.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            return true;
        if (line.startsWith(QLatin1Char('[')))
            return Section(number, line, error);
        const int equals = line.indexOf(QLatin1Char('='));
        // Catches a line without an equals sign (-1) and one with nothing before it (0), such as
        // "=1".
        if (equals <= 0)
            return Fail(number, QStringLiteral("\"%1\" is neither a section, a key=value line nor a comment").arg(line),
                        error);
        if (!m_inSection)
            return Fail(number, QStringLiteral("%1 stands outside section [%2]")
                                    .arg(line.left(equals).trimmed(), QLatin1String(kOptionsSection)),
                        error);
        // The first equals sign splits the line, so "K=a=b" gives key "K" and value "a=b".
        return Key(number, line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), values, error);
    }

private:
    bool Fail(int number, const QString& text, QString* error) const
    {
        *error = QStringLiteral("%1:%2: %3").arg(m_name).arg(number).arg(text);
        return false;
    }

    bool Section(int number, const QString& line, QString* error)
    {
        if (!line.endsWith(QLatin1Char(']')))
            return Fail(number, QStringLiteral("\"%1\" is no section line").arg(line), error);
        const QString section = line.mid(1, line.size() - 2).trimmed();
        if (section.compare(QLatin1String(kOptionsSection), Qt::CaseInsensitive) != 0)
            return Fail(number, QStringLiteral("unknown section [%1]; options go in section [%2]")
                                    .arg(section, QLatin1String(kOptionsSection)),
                        error);
        // Line numbers start at 1, so 0 means that no section has been seen yet.
        if (m_sectionLine != 0)
            return Fail(number, QStringLiteral("section [%1] is given twice (first on line %2)")
                                    .arg(section).arg(m_sectionLine),
                        error);
        m_sectionLine = number;
        m_inSection = true;
        return true;
    }

    bool Key(int number, const QString& key, const QString& value, OptionValues* values, QString* error)
    {
        const FamilyOption* option = m_family.Option(key);
        if (option == nullptr)
            return Fail(number, QStringLiteral("unknown option key %1 for %2").arg(key, m_chip), error);
        // Compares addresses, so ChoosableOptions and Option must both point to the same
        // FamilyOption objects.
        if (!m_offered.contains(option))
            return Fail(number, QStringLiteral("%1 cannot be chosen on %2").arg(option->key, m_chip), error);
        // Looked up by the option's own key and not by the text in the file, so two spellings that
        // find the same option count as a repeat.
        if (m_keyLines.contains(option->key))
            return Fail(number, QStringLiteral("%1 is given twice (first on line %2)")
                                    .arg(option->key).arg(m_keyLines.value(option->key)),
                        error);
        const QString allowed = AllowedValue(*option, value);
        if (allowed.isEmpty())
            return Fail(number, option->kind == OptionKind::Hex
                                    ? QStringLiteral("%1 = %2 is no hexadecimal address of up to 8 digits")
                                          .arg(option->key, value)
                                    : QStringLiteral("%1 = %2 is not one of: %3")
                                          .arg(option->key, value, ValueList(*option)),
                        error);
        m_keyLines.insert(option->key, number);
        values->insert(option->key, allowed);
        return true;
    }

    QString m_name;
    const FamilyDescription& m_family;
    QString m_chip;
    QList<const FamilyOption*> m_offered;
    int m_sectionLine = 0;
    bool m_inSection = false;
    QHash<QString, int> m_keyLines;
};

} // namespace

QString NormalizedHex(const QString& text)
{
    quint32 word = 0;
    if (!ReadHexWord(text, HexPrefix::Allowed, &word))
        return QString();
    return QString::asprintf("%08X", word);
}

bool ParseOptionsText(const QByteArray& text, const QString& name, const FamilyDescription& family,
                      const ChipFacts& chip, OptionValues* values, QString* error)
{
    QByteArray body = text;
    // The byte order mark goes before decoding, so it neither becomes part of the first line nor
    // upsets the comparison below.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QString decoded = QString::fromUtf8(body);
    // Decoding replaces malformed bytes instead of failing, so the text is encoded again and
    // compared. A lone byte FF becomes U+FFFD, which encodes as EF BF BD and no longer matches.
    if (decoded.toUtf8() != body) {
        *error = QStringLiteral("%1: the options file is not UTF-8 text").arg(name);
        return false;
    }
    if (decoded.contains(QChar(0))) {
        *error = QStringLiteral("%1: the options file holds a NUL byte").arg(name);
        return false;
    }
    OptionsParser parser(name, family, chip);
    OptionValues read;
    // A final line feed yields one empty last line, which the parser skips.
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (!parser.Line(i + 1, lines.at(i), &read, error))
            return false;
    *values = read;
    return true;
}

bool ReadOptionsFile(const QString& path, const FamilyDescription& family, const ChipFacts& chip,
                     OptionValues* values, QString* error)
{
    QByteArray text;
    QString reason;
    if (!ReadRegularFile(path, kTextFileLimit, &text, &reason)) {
        *error = QStringLiteral("cannot read the options file: %1").arg(reason);
        return false;
    }
    return ParseOptionsText(text, path, family, chip, values, error);
}
