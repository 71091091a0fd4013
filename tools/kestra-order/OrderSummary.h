#pragma once
// What make says about an order: the JSON summary (words, decoded options,
// warnings, errors, the files written with their checksums and the images
// as the archive holds them) and the text of a dry run.

#include "MakeCommand.h"

#include <QJsonObject>
#include <QString>

QJsonObject OrderSummaryJson(const MakeOutcome& outcome, bool dryRun);
QString DryRunText(const MakeOutcome& outcome);
