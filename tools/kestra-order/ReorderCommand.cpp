/*
 * Makes a new order out of a verified earlier one. Reorder opens and verifies the previous order,
 * fills the gaps of the request from it, reads the --set options on top, runs MakeOrder and
 * compares the two forms. Each early stop returns the outcome as far as it was filled, so the
 * caller can still report the verdict on the previous order.
 */
#include "ReorderCommand.h"

#include "ChipDescription.h"
#include "OptionsFile.h"
#include "OrderContent.h"
#include "PreviousOrder.h"

#include <QFileInfo>

namespace {

// Returns the same outcome it was given, so a caller can record the error and leave in one
// statement.
ReorderOutcome& Stop(ReorderOutcome& outcome, OrderExit exit, const QString& error)
{
    outcome.make.exit = exit;
    outcome.make.errors.append(error);
    return outcome;
}

// The --set options as the lines of an options file, read by its rules.
bool ReadSets(const QStringList& sets, const QString& chip, OptionValues* values, QString* error)
{
    // Without sets the values stay untouched and the chip is not even looked up.
    if (sets.isEmpty())
        return true;
    ChipDescription description;
    if (!DescribeChip(chip, &description, error))
        return false;
    QByteArray text = QByteArray("[") + kOptionsSection + "]\n";
    for (const QString& set : sets) {
        // A line break is refused because it would smuggle a second line into the text built here:
        // "A=1\nB=2" would count as two settings.
        if (!set.contains(QLatin1Char('=')) || set.contains(QLatin1Char('\n'))) {
            *error = QStringLiteral("--set takes KEY=VALUE, not \"%1\"").arg(set);
            return false;
        }
        text += set.toUtf8() + '\n';
    }
    return ParseOptionsText(text, QStringLiteral("--set"), *description.family, description.facts, values, error);
}

// Equal absolute paths match even when neither file exists. The canonical paths also catch links,
// but are empty for a missing file, so exists() keeps two missing files from comparing equal.
bool SameForm(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.absoluteFilePath() == second.absoluteFilePath()
           || (first.exists() && first.canonicalFilePath() == second.canonicalFilePath());
}

// The previous order's fields under what the call gives.
void TakePrevious(const PreviousOrder& previous, MakeRequest* request)
{
    // The chip is always replaced, the other fields only where the request left them empty.
    const OrderForm& form = previous.Verdict().form;
    request->chip = form.strPartNo;
    if (request->customer.isEmpty())
        request->customer = form.strCustomerName;
    if (request->code.isEmpty())
        request->code = form.strCustomerCode;
    // The previous archive's images are memory images already, whatever
    // their bytes look like.
    for (int i = 0; i < kOrderImageCount; ++i)
        if (request->images[i].isEmpty()) {
            // Only an image filled in here is marked raw; one given by the call keeps its own
            // flag.
            request->images[i] = previous.ImageFile(OrderImage(i));
            request->rawImages[i] = true;
        }
    request->startValues = previous.Verdict().options.values;
}

// The new form as written, or as it would be written.
bool NewForm(const MakeOutcome& make, QByteArray* form)
{
    if (make.written) {
        *form = make.content.form;
        return true;
    }
    OrderContent content;
    QString error;
    // OrderWritten without written is a dry run that succeeded: its form is composed in memory. A
    // failure here only means that there is no comparison.
    if (make.exit != OrderWritten || !ComposeOrder(make.order, &content, &error))
        return false;
    *form = content.form;
    return true;
}

} // namespace

ReorderOutcome Reorder(const QString& previousForm, MakeRequest request, const QStringList& sets)
{
    ReorderOutcome outcome;
    if (!request.chip.isEmpty())
        return Stop(outcome, OrderUsageError, QStringLiteral("--from takes the chip of the previous order; give no --chip"));
    PreviousOrder previous;
    QString error;
    outcome.previousHolds = previous.Open(previousForm, &error);
    // Copied before the check, so the reasons are available when verification fails.
    outcome.previous = previous.Verdict();
    if (!outcome.previousHolds)
        return Stop(outcome, OrderRefused,
                    QStringLiteral("The previous order %1 does not verify; nothing was written.").arg(previousForm));
    // The previous order is never changed unless the call says so.
    if (SameForm(request.form, previousForm) && !request.overwrite)
        return Stop(outcome, OrderRefused,
                    QStringLiteral("The form %1 is the previous order's; it is replaced only with --overwrite. "
                                   "Processing Canceled!")
                        .arg(QFileInfo(request.form).absoluteFilePath()));
    // Must come before ReadSets, which needs the chip that is set here.
    TakePrevious(previous, &request);
    if (!ReadSets(sets, request.chip, &request.setValues, &error))
        return Stop(outcome, OrderUsageError, error);
    outcome.make = MakeOrder(request);
    QByteArray form;
    // Without a new form, compared stays false and the result of MakeOrder is returned as it is.
    if (!NewForm(outcome.make, &form))
        return outcome;
    outcome.comparison = CompareForms(outcome.previous.form, ReadOrderFormBytes(form, outcome.make.order.paths.form));
    outcome.compared = true;
    return outcome;
}
