#pragma once
// The dialogs' one question about an order's pre-flight warnings.

#include "PreflightWarnings.h"

#include <QStringList>

// True when there is nothing to ask, or the user answers Yes; No keeps the
// dialog where it was.
bool ConfirmPreflight(const QStringList& warnings);
