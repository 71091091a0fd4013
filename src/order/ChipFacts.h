#pragma once
// What the order rules need of one chip, read once from the chip property
// store: its family, its memories and its default words.

#include <QList>
#include <QString>
#include <QtGlobal>

// A bound on any order's image that no chip's memory reaches, for what is
// read before the chip is known.
inline constexpr quint64 kNoChipHasMore = 64ull * 1024 * 1024;

struct ChipFacts
{
    QString name;             // "VX31B32F": its section in the chip property file
    QString family;           // family key: "VX31", "TQ600", "VX36", ...
    quint32 apromSize = 0;    // "ApRomSize" in bytes; the data flash lies inside it
    quint32 ldromSize = 0;    // "LdRomSize" in bytes; 0: no LDROM
    bool hasSpiFlash = false; // "HasEmbeddedSPIF"
    quint32 spiFlashSize = 0; // "EmbeddedSPIFSize" / 8, in bytes
    QList<quint32> defaultWords;  // "DefaultCfg"
    QList<quint32> mapWords;      // "DefaultMap"
    QString customerCodeChip;     // "CustomerCodeChip"; the chip name when the entry has none
    // The address each memory starts at in a HEX, S-record or ELF image
    // ("LdRomBase", "DataFlashBase", "SpiFlashBase"); -1 where the chip data
    // states none, and the image's lowest address is taken. The APROM is at 0.
    qint64 ldromBase = -1;
    qint64 dataFlashBase = -1;
    qint64 spiFlashBase = -1;
};

// Reads the chip's facts through the chip item registry of this process.
// False with *error ("Fail to load chip info <chip>" for an unknown chip)
// when the chip is unknown, has no family or its entry cannot be read.
bool LoadChipFacts(const QString& chip, ChipFacts* facts, QString* error);
