#pragma once
// One order made the way the window makes it: the main dialog and the family
// dialog run on the headless backend, and a scripted user picks the chip,
// chooses the images, presses "Next", fills the customer fields and the form
// file location, presses OK and answers the questions.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Exit codes of the tool.
enum OrderExit : int
{
    OrderWritten = 0,      // the three files were written
    OrderRefused = 1,      // a check of the dialogs refused the order; nothing written
    OrderUsageError = 2,   // the call itself is wrong
    OrderWriteFailed = 3,  // writing failed; what was there before stays
};

struct OrderRequest
{
    QString strChip;
    QString strFormPath;
    // The images in the order of the main dialog's selectors (APROM, LDROM,
    // data flash, SPI flash); empty where none is chosen.
    QString images[4];
    QString strCustomer;
    QString strCode;
    QString strOptionsFile;  // empty: the chip's own default words
    bool bOverwrite = false;
    bool bStrict = false;    // pre-flight warnings refuse the order
};

struct OrderResult
{
    int nExit = OrderWriteFailed;
    QStringList messages;    // every message the dialogs showed, in order
    QString strFamily;
    QList<quint32> words;    // the configuration words the dialog ended with
    QString strFormPath;
    QString strArchivePath;
    QString strReadmePath;
    QStringList warnings;    // the pre-flight warnings the family dialog asked about
};

// The selectors' names as the main dialog shows them.
const QStringList& OrderImageNames();

OrderResult MakeOrder(const OrderRequest& request);
