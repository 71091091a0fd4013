/*
 * Takes a dialog's order from validation to written files, stopping at the first step that fails
 * or that the user declines. Produce drives the steps and turns each stop into a result, while the
 * helpers show their own messages and hand back a bool. The issues from validation serve twice:
 * first for a refusal, later for the warnings question. Composed content stays in memory until the
 * writer gets it, so a No discards it unwritten.
 */
#include "DialogOrder.h"

#include "CodeGenHandle.h"
#include "ConfirmPreflight.h"
#include "KestraDlgBase.h"
#include "OrderLog.h"
#include "OrderWriter.h"
#include "Services.h"
#include "ZyLog.h"

#include <QFileInfo>

// The result points into issues, so the list must outlive it.
const OrderIssue* FirstRefusal(const OrderIssues& issues)
{
    for (const OrderIssue& issue : issues)
        if (issue.severity == OrderIssue::Refusal)
            return &issue;
    return nullptr;
}

QStringList PreflightTexts(const OrderIssues& issues)
{
    QStringList texts;
    // Both tests must hold: a warning with another code is left out, so the user is not asked
    // about it.
    for (const OrderIssue& issue : issues)
        if (issue.severity == OrderIssue::Warning && issue.code == OrderIssueCode::PreflightWarning)
            texts << issue.text;
    return texts;
}

// Keeps style by reference and logSource as a bare pointer, so both must outlive this object.
DialogOrder::DialogOrder(const DialogOrderStyle& style, const char* logSource)
    : m_style(style), m_logSource(logSource)
{
}

void DialogOrder::ShowError(const QString& text, MessageIcon icon, bool log, int line)
{
    // The line comes from the caller, so the log entry names the place that failed, not this
    // helper.
    if (log)
        ZyLog().LogAt(text, ZYLOG_ERROR, m_logSource, line);
    Services().MessageBox(text, QString(), icon);
}

bool DialogOrder::ShowRefusal(const OrderIssue& refusal)
{
    // A form named like its archive is told plainly, in every family.
    if (refusal.code == OrderIssueCode::FormPathIsArchive)
        ShowError(refusal.text, MessageIcon::None, false, __LINE__);
    else
        ShowError(refusal.text, m_style.refusalIcon, m_style.logRefusals, __LINE__);
    return false;
}

// The old archive stays until the writer has the new order whole, so "Yes"
// loses nothing when the write fails.
bool DialogOrder::MayReplaceArchive(const QString& archive, bool* overwrite)
{
    *overwrite = false;
    if (!QFileInfo::exists(archive))
        return true;
    if (Services().MessageBox(QStringLiteral("File %1 already exists. Overwrite it?").arg(archive), QString(),
                              MessageIcon::Question, MessageButtons::YesNo)
        == IDYES)
        return *overwrite = true;
    ShowError(m_style.canceledText, m_style.canceledIcon, m_style.logCanceled, __LINE__);
    return false;
}

bool DialogOrder::Compose(const Order& order, OrderContent* content)
{
    // A template form needs the engine; its absence is an error of the
    // installation, told as such, where a template that fails is not.
    if (order.family != nullptr && !order.family->templateName.isEmpty() && !CodeGenHandle::Load())
    {
        ShowError(QStringLiteral("Fail to create code gen engine."), MessageIcon::Error, true, __LINE__);
        return false;
    }
    QString reason;
    if (ComposeOrder(order, content, &reason))
        return true;
    // The log gets the raw reason whatever the style says; the box falls back to it when
    // formFailureText is unset.
    ZyLog().LogAt(reason, ZYLOG_ERROR, m_logSource, __LINE__);
    Services().MessageBox(m_style.formFailureText ? m_style.formFailureText(reason) : reason, QString(),
                          m_style.formFailureIcon);
    return false;
}

DialogOrderResult DialogOrder::Produce(const Order& order, QString* messageLine)
{
    const OrderIssues issues = Validate(order);
    if (const OrderIssue* refusal = FirstRefusal(issues))
    {
        // Just the first refusal counts: with FormPathIsArchive ahead of a data flash rule, the
        // box is shown and messageLine stays untouched.
        if (refusal->code == OrderIssueCode::DataFlashRule)
        {
            *messageLine = refusal->text;
            return DialogOrderResult::MessageLine;
        }
        ShowRefusal(*refusal);
        return DialogOrderResult::Refused;
    }
    // The callback must not assume that files will be written: a later No or failure still ends
    // the flow.
    if (onAccepted)
        onAccepted();
    if (!C_KestraDlgBase::EnsureFormFolder(order.paths.form, m_logSource))
        return DialogOrderResult::Declined;

    OrderContent content;
    if (m_style.composeBeforeQuestions && !Compose(order, &content))
        return DialogOrderResult::Failed;
    bool overwrite = false;
    // A No about the archive skips the warnings question, because || stops there.
    if (!MayReplaceArchive(order.paths.archive, &overwrite) || !ConfirmPreflight(PreflightTexts(issues)))
        return DialogOrderResult::Declined;
    if (!m_style.composeBeforeQuestions && !Compose(order, &content))
        return DialogOrderResult::Failed;
    // A configuration-only run sends no images: there is no archive for a
    // read-me to name.
    if (content.images.isEmpty())
        content.readme.clear();

    OrderWriteOptions options;
    options.overwrite = overwrite;
    const OrderWriteResult written = OrderWriter().Write(order.paths, content, options);
    if (written.status != OrderWriteStatus::Written)
    {
        // The writer's own error goes to the log alone; the box shows the family's text with the
        // archive path.
        ZyLog().LogAt(written.error, ZYLOG_ERROR, m_logSource, __LINE__);
        ShowError(m_style.packFailedText.arg(order.paths.archive), m_style.packFailedIcon, m_style.logPackFailed,
                  __LINE__);
        return DialogOrderResult::Failed;
    }
    LogOrderWritten(order, content);
    Services().MessageBox(m_style.savedText.arg(order.paths.form), QString(), MessageIcon::Information);
    return DialogOrderResult::Written;
}
