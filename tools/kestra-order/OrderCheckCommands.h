#pragma once
// The order checks of kestra-order: "verify FORM" and "diff OLD NEW".

#include <QStringList>

#include <optional>

// Runs args (the command first) when it is "verify" or "diff" and gives the
// exit code; nothing for any other command.
std::optional<int> RunOrderCheckCommand(const QStringList& args, bool bJson);
