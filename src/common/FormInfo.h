#pragma once

#include <QString>
#include <QtGlobal>

// The form request record handed from the application to the wizard library
// and back. Both deliverables are built from this one definition and link the
// same Qt, so the library may assign the text fields of the application's
// record in place.
//
// The field order is part of the contract with the library: keep it.
struct FormInfo
{
    static constexpr int kMaxWords = 16;
    static constexpr quint32 kErasedWord = 0xFFFFFFFFu;

    QString strApromFile;       // empty when no APROM image is chosen
    QString strLdromFile;       // empty when no LDROM image is chosen
    QString strDataFlashFile;   // empty when no data flash image is chosen
    QString strSpiFlashFile;    // empty when no SPI flash image is chosen
    quint32 dwConfig[kMaxWords]; // [0] Config0, [1] Config1
    qint32 nConfigCount;        // meaningful entries of dwConfig, 0..16
    quint32 dwMap[kMaxWords];   // the chip's map words
    qint32 nMapCount;           // meaningful entries of dwMap, 0..16
    QString strPartNo;          // chip name: its section in the chip property file
    QString strCustomerName;
    QString strCustomerCode;
    QString strFormFilePath;    // set by the library to the form it produced
    qint32 bShowDialog;         // nonzero: run the family dialog modally
    qint32 bReadOnly;           // nonzero: the family dialog disables its options
    quint32 dwReserved;         // always 0

    FormInfo() { Reset(); }

    // Empties every text, erases both word arrays, zeroes the counts and
    // restores the flag defaults (show the dialog, editable).
    void Reset();
};
