#pragma once
// kestra-order options, decode and chips: a chip's options, the options a
// set of words selects, and the chips of this delivery, all read from the
// family descriptions and the chip data the orders are made of.

#include "OrderExit.h"

#include <QString>
#include <QStringList>

OrderExit RunOptions(const QString& chip, bool json);
OrderExit RunDecode(const QString& chip, const QStringList& wordTexts, bool json);
OrderExit RunChips(bool json);
