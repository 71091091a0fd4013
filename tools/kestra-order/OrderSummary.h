#pragma once
// The JSON answers of the tool: an order's summary, a chip's options and the
// options a pair of words selects. Checksums are read back from the files
// written, and the archive's entries from the archive itself.

#include "ChipOptions.h"
#include "OrderRun.h"

#include <QJsonObject>

// path, size, byteSum, crc32 and sha256 of a file; false when it cannot be read.
bool FileFacts(const QString& strPath, QJsonObject* pFacts);

// Each entry of a 7z archive with its name inside, size and checksums, as
// the archiver extracts them.
bool ArchiveFacts(const QString& strArchive, QJsonArray* pEntries, QString* pError);

QJsonObject OrderJson(const OrderRequest& request, const OrderResult& result, const ChipDescription* pChip);
QJsonObject OptionsJson(const ChipDescription& chip);
QJsonObject DecodeJson(const ChipDescription& chip, const QList<quint32>& words,
                       const QList<DecodedOption>& decoded, const QList<quint32>& outside);

QString Hex8(quint32 dwValue);
