#pragma once
// Every path of one order, derived once from the form path, so that no two
// places can disagree about where an order's files are.

#include <QString>

struct OrderPaths
{
    QString form;     // absolute, as given (no extension added)
    QString archive;  // the form with its extension replaced by ".7z" (appended when it has none)
    QString readme;   // "<folder>/<name>_Readme.txt"
    QString folder;   // the form's folder
    QString lock;     // "<folder>/.<form file name>.lock": held for the whole write
    QString stagingPrefix;  // "<folder>/.kp-<form file name>-": a write in progress; the next write removes it

    // "" for an empty path.
    static OrderPaths ForForm(const QString& formPath);
    bool IsEmpty() const { return form.isEmpty(); }
};
