#pragma once
// Readers of "Kestra.ini", section "Kestra", in a given folder.

#include <QString>

QString KestraSettingsFile(const QString& folder);
QString KestraAppConfig(const QString& folder);   // default "AureloKestra", at most 63 characters
QString KestraVersion(const QString& folder);     // default empty, at most 31 characters
QString KestraTitle(const QString& folder);       // default empty, at most 255 characters
int KestraCustomerEditable(const QString& folder); // default 1
