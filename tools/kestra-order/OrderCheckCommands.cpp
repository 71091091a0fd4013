/*
 * Runs the two order checks, prints the result as JSON or text and returns the exit code the check
 * gave. In text form a usage error goes to standard error, and other results go to standard
 * output. A separate object can start verification from the raw arguments and holds that run while
 * it lives, so it has to be created before the command is dispatched.
 */
#include "OrderCheckCommands.h"

#include "ComparisonOutput.h"
#include "OrderExit.h"
#include "VerdictOutput.h"
#include "ToolOutput.h"

namespace {

int UsageError(const QString& text)
{
    PrintError(text);
    return OrderUsageError;
}

int RunVerify(const QString& form, bool json)
{
    // The verdict is all that is shown: the images' bytes are not kept.
    const OrderVerdict verdict = VerifyOrder(form, MemberBytes::Dropped);
    if (json)
        PrintJson(VerdictJson(verdict));
    else if (verdict.nExit == OrderUsageError)
        PrintError(VerdictText(verdict).trimmed());
    else
        PrintOut(VerdictText(verdict));
    return verdict.nExit;
}

int RunDiff(const QString& oldForm, const QString& newForm, bool json)
{
    const OrderComparison comparison = CompareOrders(oldForm, newForm);
    if (json)
        PrintJson(ComparisonJson(comparison));
    else if (comparison.nExit == OrderUsageError)
        PrintError(comparison.strProblem);
    else
        PrintOut(ComparisonText(comparison));
    return comparison.nExit;
}

} // namespace

// For "verify --json a.frm" nothing starts, because the argument after the command begins with a
// dash.
EarlyVerifyCommand::EarlyVerifyCommand(int argc, char** argv)
{
    // The parser decodes its arguments the same way.
    if (argc >= 3 && qstrcmp(argv[1], "verify") == 0 && argv[2][0] != '-' && argv[2][0] != '\0')
        m_run.emplace(QString::fromLocal8Bit(argv[2]));
}

std::optional<int> RunOrderCheckCommand(const QStringList& args, bool json)
{
    const QString command = args.value(0);
    if (command == QLatin1String("verify"))
        return args.size() == 2 ? RunVerify(args.at(1), json) : UsageError(QStringLiteral("verify takes one form file"));
    if (command == QLatin1String("diff"))
        return args.size() == 3 ? RunDiff(args.at(1), args.at(2), json)
                                : UsageError(QStringLiteral("diff takes two form files"));
    // An empty result tells the caller that the command is not one of these two, which differs
    // from a check that ended with code 0.
    return std::nullopt;
}
