#pragma once

#include <QString>
#include <QtGlobal>

// What a family dialog's run came to (GetResult), and the wizard's own code
// for a run that stopped before the dialog was shown.
enum KestraResult : int
{
    KestraResultFormProduced = 0,  // the OK flow produced the form file
    KestraResultCancelled = 1,     // cancelled, or nothing was produced
    KestraResultBack = 2,          // "Back": words and customer fields handed back
    KestraResultError = 3,         // wizard only: see its error text
};

// The face every family configuration dialog shows to the wizard. The wizard
// never sees the dialog class itself: it asks GetErrorText, runs the dialog,
// reads GetResult and always ends with Release.
class I_Kestra
{
public:
    // Destroys the whole dialog object.
    virtual void Release() = 0;
    // With bShowDialog: runs the dialog modally and answers whether it ended
    // with OK. Without: answers whether the request passed its checks.
    virtual bool Run(bool bShowDialog) = 0;
    // Copies the configuration words out; false when nCount is too small.
    virtual bool GetConfigs(quint32* pConfigs, int nCount) = 0;
    // The last error or validation message; empty when there is none.
    virtual const QString& GetErrorText() const = 0;
    // A KestraResult: form produced, cancelled or "Back". A dialog that has
    // not produced a form (also one never shown) answers cancelled.
    virtual int GetResult() const = 0;

protected:
    virtual ~I_Kestra() = default;
};
