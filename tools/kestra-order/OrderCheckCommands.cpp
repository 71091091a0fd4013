#include "OrderCheckCommands.h"

#include "OrderDiff.h"
#include "OrderVerify.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

constexpr int kUsage = 2;

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

void PrintJson(const QJsonObject& json)
{
    Print(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
}

int UsageError(const QString& strText)
{
    Print(stderr, QStringLiteral("kestra-order: %1\n").arg(strText));
    return kUsage;
}

int RunVerify(const QString& strForm, bool bJson)
{
    const OrderVerdict verdict = VerifyOrder(strForm);
    if (bJson)
        PrintJson(VerdictJson(verdict));
    else
        Print(verdict.nExit == 2 ? stderr : stdout, VerdictText(verdict));
    return verdict.nExit;
}

int RunDiff(const QString& strOld, const QString& strNew, bool bJson)
{
    const OrderComparison comparison = CompareOrders(strOld, strNew);
    if (bJson)
        PrintJson(ComparisonJson(comparison));
    else if (comparison.nExit == 2)
        Print(stderr, QStringLiteral("kestra-order: %1\n").arg(comparison.strProblem));
    else
        Print(stdout, ComparisonText(comparison));
    return comparison.nExit;
}

} // namespace

std::optional<int> RunOrderCheckCommand(const QStringList& args, bool bJson)
{
    const QString strCommand = args.value(0);
    if (strCommand == QLatin1String("verify"))
        return args.size() == 2 ? RunVerify(args.at(1), bJson) : UsageError(QStringLiteral("verify takes one form file"));
    if (strCommand == QLatin1String("diff"))
        return args.size() == 3 ? RunDiff(args.at(1), args.at(2), bJson)
                                : UsageError(QStringLiteral("diff takes two form files"));
    return std::nullopt;
}
