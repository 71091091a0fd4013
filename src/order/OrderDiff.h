#pragma once
// What changed between two orders, as a re-order needs to know it: the
// options (by the names `decode` gives them), the images (by their stated
// checksums) and the customer fields.

#include "OrderVerify.h"

#include <QList>
#include <QString>

struct OrderDifference
{
    QString strKind;   // "word", "option", "image", "customer", "part"
    QString strName;   // option key, image label or field name
    QString strOld;    // empty when added
    QString strNew;    // empty when removed
};

struct OrderComparison
{
    int nExit = 2;     // 0 the same, 1 they differ, 2 either is not an order form
    QString strProblem;
    QList<OrderDifference> differences;
};

OrderComparison CompareOrders(const QString& strOldForm, const QString& strNewForm);
OrderComparison CompareForms(const OrderForm& oldForm, const OrderForm& newForm);
