#pragma once
// verify's report: the findings as text for a person and as the tool's JSON.

#include "OrderVerify.h"

#include <QJsonObject>
#include <QString>

QString VerdictText(const OrderVerdict& verdict);
QJsonObject VerdictJson(const OrderVerdict& verdict);
