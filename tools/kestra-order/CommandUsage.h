#pragma once
// The help of kestra-order: the whole usage, and each command's own.

#include <QString>

QString ToolUsage();
// The help of one command; empty for a name that is no command.
QString CommandUsage(const QString& command);
