#pragma once
// What the tool's scripted user and its readers of the family dialogs share.

#include "DialogDriver.h"
#include "I_Kestra.h"

#include <QString>

#include <memory>

// A family dialog made by the factory, released through its own face.
struct KestraReleaser
{
    void operator()(I_Kestra* pKestra) const
    {
        if (pKestra)
            pKestra->Release();
    }
};
using KestraPtr = std::unique_ptr<I_Kestra, KestraReleaser>;

// The user selects the whole text of an edit, deletes it and types strText.
inline void TypeOver(DialogDriver& d, int nID, const QString& strText)
{
    d.SelectText(nID, 0, int(d.Text(nID).size()));
    if (!d.Text(nID).isEmpty())
        d.Backspace(nID);
    d.Type(nID, strText);
}
