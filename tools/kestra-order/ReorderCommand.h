#pragma once
// kestra-order make --from OLD.frm: the previous order's chip, words,
// customer fields and images (the bytes its archive holds), then what the
// call gives on top. The previous order must verify first; the new order is
// compared with it as diff compares two orders.

#include "MakeCommand.h"
#include "OrderDiff.h"
#include "OrderVerify.h"

#include <QString>
#include <QStringList>

struct ReorderOutcome
{
    MakeOutcome make;
    bool previousHolds = false;
    OrderVerdict previous;        // verify's report of the previous order
    bool compared = false;
    OrderComparison comparison;   // the new order against the previous one
};

// request.chip must be empty (the chip is the previous order's); an empty
// customer field is the previous order's. sets are "KEY=VALUE" by the
// options' keys, over the options file.
ReorderOutcome Reorder(const QString& previousForm, MakeRequest request, const QStringList& sets);
