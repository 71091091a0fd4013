/*
 * Small helpers that pass Qt strings to the engine's UTF-16 interface, fill its tables and read
 * back what it wrote.
 */
#pragma once

#include "CodeGenEngine.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <initializer_list>
#include <utility>

// The pointer belongs to s. Made from a temporary, it is good only until the end of the full
// expression, so use it directly as a call argument.
inline const char16_t* U16(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}

inline QString ErrorOf(I_CodeGenModule* pEngine)
{
    return QString::fromUtf16(pEngine->GetErrorText());
}

// Fills a new table with the pairs and adds it under strName.
inline void AddValues(I_CodeGenModule* pEngine, const QString& strName,
                      std::initializer_list<std::pair<QString, QString>> values)
{
    I_CodeGenTable* pTable = pEngine->NewTable();
    for (const auto& [key, value] : values)
        pTable->SetValue(U16(key), U16(value));
    pEngine->AddTable(U16(strName), pTable);
}

inline QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool IsValidUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    return !decoder.hasError() && !decoded.contains(QChar::ReplacementCharacter);
}
