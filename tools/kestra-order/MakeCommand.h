#pragma once
// kestra-order make: an order built from the call's arguments and handed to
// the order layer: the chip's facts and family description, the options
// file over the chip's default values, encode, the images read once,
// validate, compose and the order writer. The exit code comes from the
// layer's typed results, never from a message's words.

#include "Order.h"
#include "OrderContent.h"
#include "OrderExit.h"

#include <QString>
#include <QStringList>

#include <functional>

struct MakeRequest
{
    QString chip;
    QString form;
    QString images[kOrderImageCount];  // by OrderImage; empty where none is given
    QString customer;
    QString code;
    QString optionsFile;   // empty: the chip's default values
    OptionValues startValues;  // a re-order: the previous order's values, under the options file
    OptionValues setValues;    // single options given on the command line, over the options file
    bool overwrite = false;
    bool strict = false;   // warnings refuse the order
    bool dryRun = false;   // everything but the writing
    // By OrderImage: packed as the file is, whatever it looks like (--raw,
    // and a re-order's images, which are the previous archive's bytes).
    bool rawImages[kOrderImageCount] = {};
    // Called once the archiver has ended, before the files are synced and
    // put in place (a batch starts on its next order then); not called when
    // the order stops before its pack.
    std::function<void()> packed;
};

struct MakeOutcome
{
    OrderExit exit = OrderWriteFailed;
    Order order;                // chip, family, words and paths as far as they were made
    OptionValues values;        // the values the words were made of
    QStringList errors;         // why the order was refused or failed, in order
    QStringList warnings;       // the warnings of the order
    OrderContent content;       // the three files, when they were composed
    bool written = false;
};

MakeOutcome MakeOrder(const MakeRequest& request);
