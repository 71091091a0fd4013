#include "MakeCommand.h"

#include "ChipDelivery.h"
#include "ChipItemRegistry.h"
#include "FormRendering.h"
#include "ItemProperty.h"
#include "OptionsFile.h"
#include "OrderCodec.h"
#include "OrderLog.h"
#include "OrderWriter.h"
#include "ThreadBeside.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

namespace {

// Appends the error but replaces the exit code, so with several calls the last exit counts and all
// texts stay. The outcome is returned so that MakeOrder can stop and return in one statement.
MakeOutcome& Stop(MakeOutcome& outcome, OrderExit exit, const QString& error)
{
    outcome.exit = exit;
    outcome.errors.append(error);
    return outcome;
}

// The chip as the delivery offers it, its facts and its family.
bool FindChip(const QString& chip, MakeOutcome* outcome)
{
    QString error;
    // Checked first, so that unreadable chip data is not reported as an unknown chip.
    if (!ChipDataReadable(&error)) {
        Stop(*outcome, OrderRefused, error);
        return false;
    }
    const QString listed = OfferedChipName(chip);
    if (listed.isEmpty()) {
        // The lookup only chooses the wording of the error; both cases are usage errors.
        const bool known = GetChipItem(chip)->IsValid() != 0;
        Stop(*outcome, OrderUsageError,
             known ? QStringLiteral("chip %1 is not offered in this delivery").arg(chip)
                   : QStringLiteral("unknown chip %1").arg(chip));
        return false;
    }
    if (!LoadChipFacts(listed, &outcome->order.chip, &error)) {
        Stop(*outcome, OrderRefused, QStringLiteral("the chip data of %1 is damaged: %2").arg(listed, error));
        return false;
    }
    // Later steps dereference this pointer without a check, so a null must end the order here. The
    // family's name comes from the chip facts, which therefore have to be loaded before.
    outcome->order.family = FindFamily(outcome->order.chip.family);
    if (outcome->order.family == nullptr) {
        Stop(*outcome, OrderUsageError,
             QStringLiteral("chip %1 is of family %2, which has no order description")
                 .arg(listed, outcome->order.chip.family));
        return false;
    }
    return true;
}

// Each image given, for a memory the chip has, by its absolute path as
// given: no extension is added.
bool TakeImages(const MakeRequest& request, MakeOutcome* outcome)
{
    // The index is also the OrderImage value, so request.images must be in the order of that
    // enumeration.
    for (int i = 0; i < kOrderImageCount; ++i) {
        const OrderImage image = OrderImage(i);
        if (request.images[i].isEmpty())
            continue;
        if (!ChipHasMemory(outcome->order.chip.name, image)) {
            Stop(*outcome, OrderUsageError,
                 QStringLiteral("%1 has no %2").arg(outcome->order.chip.name, OrderImageLabel(image)));
            return false;
        }
        // A relative path is resolved against the current folder. Only the path is stored at this
        // point; MakeOrder loads the images afterwards.
        outcome->order.Image(image).strPath = QFileInfo(request.images[i]).absoluteFilePath();
    }
    return true;
}

// Rounds up to a multiple of the alignment: 4660 with 512 gives (4660 + 511) / 512 = 10, times 512
// = 5120. A multiple stays as it is. The 64-bit sum cannot wrap before the division.
quint32 RoundUp(quint32 value, int alignment)
{
    if (alignment <= 0)
        return value;
    return quint32((quint64(value) + quint64(alignment) - 1) / quint64(alignment) * quint64(alignment));
}

// Data flash switched on where the chip's default has it off puts its base
// right above the APROM image, rounded up to the family's alignment, as
// ticking the box does in the window; so does a data flash image chosen
// while the default words place no base, as the window's request does.
void PlaceDataFlashBase(const OptionValues& given, const OptionValues& defaults, const Order& order,
                        OptionValues* values)
{
    // Here "defaults" are the starting values, which include those of a previous order. If that
    // order had the data flash on, its base is kept, and a base given in the request is never
    // replaced.
    const DataFlashLayout& layout = order.family->dataFlash;
    if (!layout.present || given.contains(layout.baseKey) || defaults.value(layout.enableKey) == QLatin1String("1"))
        return;
    const bool switchedOn = given.value(layout.enableKey) == QLatin1String("1");
    // An enable key given as "0" rules this case out, even with an image. A missing or unreadable
    // base counts as 0, since toUInt returns 0 for it.
    const bool imageGiven = !given.contains(layout.enableKey) && order.HasImage(OrderImage::DataFlash)
        && defaults.value(layout.baseKey).toUInt(nullptr, 16) == 0;
    if (!switchedOn && !imageGiven)
        return;
    const quint32 base = RoundUp(order.Image(OrderImage::Aprom).nSize, layout.alignment);
    values->insert(layout.enableKey, QStringLiteral("1"));
    // Eight upper-case hex digits without a prefix: a base of 5120 becomes "00001400".
    values->insert(layout.baseKey, QStringLiteral("%1").arg(base, 8, 16, QLatin1Char('0')).toUpper());
}

// Layers the option values, each over the one before: chip defaults, previous order, options file,
// single settings. With default "0", previous "1", file "0" and a setting of "1", the result is
// "1".
bool MakeWords(const MakeRequest& request, MakeOutcome* outcome, OrderIssues* issues)
{
    Order& order = outcome->order;
    OptionValues given;
    QString error;
    if (!request.optionsFile.isEmpty()
        && !ReadOptionsFile(request.optionsFile, *order.family, order.chip, &given, &error)) {
        Stop(*outcome, OrderUsageError, error);
        return false;
    }
    // Inserted after the file has been read, so a single setting wins over the same key in the
    // file.
    for (auto it = request.setValues.cbegin(); it != request.setValues.cend(); ++it)
        given.insert(it.key(), it.value());
    // The chip's defaults, or a previous order's values over them.
    OptionValues start = DefaultValues(*order.family, order.chip);
    for (auto it = request.startValues.cbegin(); it != request.startValues.cend(); ++it)
        start.insert(it.key(), it.value());
    outcome->values = start;
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        outcome->values.insert(it.key(), it.value());
    // Needs the given values apart from the starting ones, to tell what was asked for from what
    // was there already. It must run before Encode, which makes the words from the completed
    // values.
    PlaceDataFlashBase(given, start, order, &outcome->values);
    order.words = Encode(*order.family, order.chip, outcome->values, issues);
    return true;
}

// Refusals stop the order; warnings are reported and, under --strict, stop it too.
bool Judge(const MakeRequest& request, const OrderIssues& issues, MakeOutcome* outcome)
{
    // The codec and the rules may both state one refusal; it is said once.
    for (const OrderIssue& issue : issues) {
        QStringList& list = issue.severity == OrderIssue::Refusal ? outcome->errors : outcome->warnings;
        if (!list.contains(issue.text))
            list.append(issue.text);
    }
    if (!outcome->errors.isEmpty()) {
        // Warnings about an order that is refused anyway are no help.
        outcome->warnings.clear();
        outcome->exit = OrderRefused;
        return false;
    }
    // The warnings stay in the outcome beside this error, so the reason for the refusal remains
    // visible.
    if (request.strict && !outcome->warnings.isEmpty()) {
        Stop(*outcome, OrderRefused, QStringLiteral("Refused: the order has warnings (--strict)."));
        return false;
    }
    return true;
}

// Shared by the check before writing and by the writer's own result, so both give the same
// message.
QString ExistsText(const OrderPaths& paths)
{
    return QStringLiteral("The archive %1 exists already; it is replaced only with --overwrite. Processing Canceled!")
        .arg(paths.archive);
}

// The window asks before it makes a missing folder; the tool's answer is Yes.
bool MakeFolder(const OrderPaths& paths, MakeOutcome* outcome)
{
    if (QFileInfo(paths.folder).isDir())
        return true;
    // mkdir makes one level only: for "a/b" the folder "a" must exist. It also fails when a file
    // already has the folder's name.
    if (QDir().mkdir(paths.folder))
        return true;
    Stop(*outcome, OrderWriteFailed, QStringLiteral("Fail to create folder %1. Abort!").arg(paths.folder));
    return false;
}

// An archive that exists or is locked counts as a refusal, not as a failed write.
OrderExit ExitOf(OrderWriteStatus status)
{
    switch (status) {
    case OrderWriteStatus::Written:
        return OrderWritten;
    case OrderWriteStatus::Exists:
    case OrderWriteStatus::Locked:
        return OrderRefused;
    case OrderWriteStatus::Failed:
        break;
    }
    return OrderWriteFailed;
}

// The order's form, made on a thread of its own. What does not depend on the
// order's values (the engine module, the template) is made ready while the
// images load and the order is judged; the form itself once Make says the
// order is complete, while its files are staged and the archiver starts: a
// second processor has little else to do then, and a form made later, beside
// the archiver, takes its time from the archiver. The thread leaves the
// processor of the thread that writes the order: started or woken there, it
// would take that processor from the writer for all its work. The thread
// reads nothing of the order before Make, and the order is not changed after
// it; a form never asked for is not made, and the thread is always joined.
class FormBeside
{
public:
    explicit FormBeside(const Order& order)
    {
        auto make = [&order, templateName = order.family->templateName, go = m_go.get_future(),
                     writer = CurrentProcessor()]() mutable {
            LeaveProcessor(writer);
            const std::shared_ptr<void> ready = templateName.isEmpty() ? nullptr : PrepareTemplateForm(templateName);
            Made made;
            if (go.get())
                made.made = ComposeForm(order, &made.form, &made.error);
            return made;
        };
        m_made = std::async(std::launch::async, std::move(make));
    }
    FormBeside(const FormBeside&) = delete;
    FormBeside& operator=(const FormBeside&) = delete;

    ~FormBeside()
    {
        Tell(false);
    }

    void Make()
    {
        Tell(true);
    }

    // The form made, or false with *error.
    bool Take(QByteArray* form, QString* error)
    {
        Tell(true);
        Made made = m_made.get();
        *form = made.form;
        *error = made.error;
        return made.made;
    }

private:
    struct Made
    {
        QByteArray form;
        QString error;
        bool made = false;
    };

    void Tell(bool make)
    {
        if (!m_told)
            m_go.set_value(make);
        m_told = true;
    }

    std::promise<bool> m_go;
    bool m_told = false;
    std::future<Made> m_made;
};

void Write(const MakeRequest& request, FormBeside* formBeside, MakeOutcome* outcome)
{
    const OrderPaths& paths = outcome->order.paths;
    if (!MakeFolder(paths, outcome))
        return;
    outcome->content = ComposeFiles(outcome->order);
    formBeside->Make();
    OrderWriter writer;
    writer.afterPack = request.packed;
    QString formError;
    writer.formWhilePacking = [outcome, &formError, formBeside](QByteArray* form, QString* error) {
        if (!formBeside->Take(form, error)) {
            formError = *error;
            return false;
        }
        outcome->content.form = *form;
        return true;
    };
    OrderWriteOptions options;
    options.overwrite = request.overwrite;
    const OrderWriteResult result = writer.Write(paths, outcome->content, options);
    if (!formError.isEmpty()) {
        Stop(*outcome, OrderWriteFailed, formError);
        return;
    }
    outcome->exit = ExitOf(result.status);
    outcome->written = result.status == OrderWriteStatus::Written;
    if (outcome->written)
        LogOrderWritten(outcome->order, outcome->content);
    if (result.status == OrderWriteStatus::Exists)
        outcome->errors.append(ExistsText(paths));
    else if (!outcome->written)
        outcome->errors.append(result.error);
}

} // namespace

MakeOutcome MakeOrder(const MakeRequest& request)
{
    MakeOutcome outcome;
    if (!FindChip(request.chip, &outcome) || !TakeImages(request, &outcome))
        return outcome;
    const QString fixedName = FixedCustomerName();
    if (!fixedName.isEmpty() && fixedName != request.customer)
        return Stop(outcome, OrderRefused,
                    QStringLiteral("The customer name of this delivery is \"%1\"; it cannot be changed.").arg(fixedName));
    Order& order = outcome.order;
    std::optional<FormBeside> formBeside;
    if (!request.dryRun)
        formBeside.emplace(order);
    order.customerName = request.customer;
    order.customerCode = request.code;
    order.paths = OrderPaths::ForForm(QFileInfo(request.form).absoluteFilePath());
    std::copy(std::begin(request.rawImages), std::end(request.rawImages), std::begin(order.rawImages));

    OrderIssues issues;
    LoadOrderImages(&order, &issues);
    if (!MakeWords(request, &outcome, &issues))
        return outcome;
    issues.append(Validate(order));
    if (!Judge(request, issues, &outcome))
        return outcome;
    if (!request.overwrite && QFileInfo(order.paths.archive).exists())
        return Stop(outcome, OrderRefused, ExistsText(order.paths));
    outcome.exit = OrderWritten;
    if (!request.dryRun)
        Write(request, &*formBeside, &outcome);
    return outcome;
}
