#pragma once
// The customer name file "spcust.ver" of a delivery made for one customer:
// "VER " and 24 bytes of the name through a fixed substitution table.

#include <QByteArray>
#include <QString>

enum class CustomerNameFileStatus {
    Ok,         // magic matched; the name may still be empty
    Missing,    // the file cannot be opened
    BadFormat   // the first four bytes are not "VER "
};

inline constexpr int kCustomerNameBytes = 24;

// The name from "spcust.ver" in ModuleFolder(); a null QString when there is
// none. A non-empty name is kept for the rest of the process.
QString GetCustomerName();

// Reads one customer name file (the reader behind GetCustomerName). A bad
// magic is logged at WARNING. The name is trimmed; null when empty.
QString ReadCustomerNameFile(const QString& path, CustomerNameFileStatus* status = nullptr);

// The file contents for a name (28 bytes); empty with errorText set when the
// name does not fit in 24 bytes of the narrow encoding or cannot be encoded.
QByteArray MakeCustomerNameFile(const QString& name, QString* errorText = nullptr);

// Test-only: forgets the cached name. Production never calls it.
void ResetCustomerNameCacheForTesting();
