#pragma once
// kestra-order batch: make over a list of orders in one process, for a build
// server. The list holds one JSON object per line, with make's options as
// keys ("chip", "form", "aprom", "ldrom", "dataflash", "spiflash",
// "customer", "code", "options" as texts; "overwrite", "strict", "dryRun" as
// true or false); an empty line is skipped. Each order is made as make makes
// it and answered with one JSON line: make's summary with its own exitCode
// and the "line" it came from. One bad order stops nothing: the next line is
// made all the same.

#include "MakeCommand.h"
#include "OrderExit.h"

#include <QJsonObject>
#include <QString>

// The request of one line of the list; false with *error (a usage error of
// that line) for a key make does not know, a value of the wrong kind, or a
// required key left out.
bool ReadBatchRequest(const QJsonObject& line, MakeRequest* request, QString* error);

// Makes every order of the list at path ("-": standard input). OrderWritten
// when every order was written (a dry run counts as written when make would
// write it); OrderUsageError when the list cannot be read; otherwise the
// largest exit code of its orders.
OrderExit RunBatch(const QString& path);
