#pragma once
// The end of a family dialog's OK flow on the order layer: the order the
// dialog holds is validated, its refusal shown, the user's questions asked
// (missing folder, existing archive, the pre-flight warnings), its three
// files composed in memory and put in place by the order writer. Only after
// the writer has placed all three does the user hear that it was saved.

#include "Order.h"
#include "OrderContent.h"

#include <QString>
#include <QStringList>

#include <functional>

class C_KestraDlgBase;
enum class MessageIcon;

// How a family's dialog words its part of the flow; the texts are the
// family's own and stay as its users know them.
struct DialogOrderStyle
{
    MessageIcon refusalIcon;      // the icon of a refusal's message box
    bool logRefusals = false;     // a refusal is logged at ERROR too
    QString canceledText;         // after "No" to replacing the archive
    MessageIcon canceledIcon;
    bool logCanceled = false;
    QString savedText;            // "%1": the form file path
    QString packFailedText;       // "%1": the archive path
    MessageIcon packFailedIcon;
    bool logPackFailed = false;
    MessageIcon formFailureIcon;
    bool composeBeforeQuestions = false;  // a form that cannot be made is told before any question
    // The message box text of a form that cannot be made, from its reason.
    std::function<QString(const QString& reason)> formFailureText;
};

enum class DialogOrderResult
{
    Written,     // the three files are in place and the user was told
    Refused,     // a refusal was shown in a message box; the dialog stays open
    MessageLine, // a data flash rule: its text is in *messageLine, for the blink
    Declined,    // the user answered No to a question; the dialog stays open
    Failed,      // composing or writing failed and was shown; nothing new is left
};

class DialogOrder
{
public:
    DialogOrder(const DialogOrderStyle& style, const char* logSource);

    // Runs the flow for order; *messageLine gets the refusal's text for
    // MessageLine.
    DialogOrderResult Produce(const Order& order, QString* messageLine);

    // Called once the refusals are past, before the first question.
    std::function<void()> onAccepted;

private:
    bool ShowRefusal(const OrderIssue& refusal);
    bool EnsureFolder(const QString& folder);
    bool MayReplaceArchive(const QString& archive, bool* overwrite);
    bool Compose(const Order& order, OrderContent* content);
    void ShowError(const QString& text, MessageIcon icon, bool log, int line);

    const DialogOrderStyle& m_style;
    const char* m_logSource;
};

// The refusals and warnings of issues, split: the first refusal (null when
// there is none) and the pre-flight warnings' texts in order.
const OrderIssue* FirstRefusal(const OrderIssues& issues);
QStringList PreflightTexts(const OrderIssues& issues);
