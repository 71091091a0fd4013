#pragma once
// What every firmware reader must keep, whatever the input: a read either
// fails with a message or gives runs that lie inside its buffer, and laying
// them out gives an image that holds every run at its address, or a message
// and no image.

#include "FirmwareFile.h"
#include "FuzzSupport.h"

#include <QString>

#include <cstring>

using FirmwareReader = bool (*)(const QByteArray&, const QString&, FirmwareRecords*, QString*);

inline void CheckFirmwareReader(FirmwareReader read, const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FirmwareRecords records;
    QString error;
    const bool done = read(bytes, QStringLiteral("fuzz"), &records, &error);
    // The reader never writes into what it reads.
    FUZZ_CHECK(size == 0 || std::memcmp(bytes.constData(), data, size) == 0);
    if (!done) {
        FUZZ_CHECK(error.startsWith(QStringLiteral("fuzz: ")));
        return;
    }
    FUZZ_CHECK(!records.chunks.empty());
    for (const FirmwareChunk& chunk : records.chunks) {
        FUZZ_CHECK(chunk.size > 0 && chunk.offset >= 0);
        FUZZ_CHECK(chunk.offset <= records.bytes.size() && chunk.size <= records.bytes.size() - chunk.offset);
        FUZZ_CHECK(chunk.where > 0);
    }

    // The whole file through the format detection, laid out from its lowest
    // address into a memory small enough for the fuzzer's memory limit.
    FirmwareFile file;
    if (!file.Read(bytes, QStringLiteral("fuzz"), &error) || file.Format() == FirmwareFormat::Raw)
        return;
    FirmwarePlacement placement;
    placement.memory = QStringLiteral("LDROM");
    placement.baseStated = false;
    placement.size = 1 << 20;
    QByteArray image = "kept";
    bool outside = false;
    if (!file.Place(placement, &image, &error, &outside)) {
        FUZZ_CHECK(!error.isEmpty() && image == "kept");
        return;
    }
    FUZZ_CHECK(!image.isEmpty() && quint64(image.size()) <= placement.size);
    quint64 base = file.Records().chunks.front().address;
    for (const FirmwareChunk& chunk : file.Records().chunks)
        base = qMin(base, chunk.address);
    for (const FirmwareChunk& chunk : file.Records().chunks) {
        const qsizetype at = qsizetype(chunk.address - base);
        FUZZ_CHECK(image.mid(at, chunk.size) == file.Records().bytes.mid(chunk.offset, chunk.size));
    }
}
