#pragma once
// diff's report: the differences as text for a person and as the tool's JSON.

#include "OrderDiff.h"

#include <QJsonObject>
#include <QString>

QString ComparisonText(const OrderComparison& comparison);
QJsonObject ComparisonJson(const OrderComparison& comparison);
