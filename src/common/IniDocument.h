#pragma once
// The parsed chip property document: an INI text held in memory, section and
// key names compared case-insensitively, one value per key, no multi-line values.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class C_IniDocument
{
public:
    C_IniDocument();
    ~C_IniDocument();
    C_IniDocument(const C_IniDocument&) = delete;
    C_IniDocument& operator=(const C_IniDocument&) = delete;

    // Parses the bytes of a whole file, added to what is already held. Without
    // a UTF-8 byte-order mark the bytes are read as ISO-8859-1 (the stand-in
    // for the Windows code page; the delivered file is ASCII), with one as UTF-8
    // (the mark itself is skipped). False on a parser error; what was parsed
    // up to it stays.
    bool Parse(const QByteArray& bytes);

    int SectionCount() const;
    bool HasSection(const QString& section) const;
    // The value of key in section; a null string when either is absent.
    QString Value(const QString& section, const QString& key) const;

    // In load order.
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;

    // The text the parser actually sees: header lines opened with "[" but
    // never closed with "]" are blanked, as the dialect ignores them.
    static QString PrepareText(const QByteArray& bytes);

private:
    struct Parser;
    std::unique_ptr<Parser> m_pParser;
};
