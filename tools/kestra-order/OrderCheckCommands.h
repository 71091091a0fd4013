#pragma once
// The order checks of kestra-order: "verify FORM" and "diff OLD NEW".

#include "OrderVerify.h"

#include <QStringList>

#include <optional>

// verify's archiver started from the raw arguments, before the application
// object and the command line are set up, for "verify FORM ..." (the form
// right after the command); verify then takes the run over. Any other
// command line starts nothing.
class EarlyVerifyCommand
{
public:
    EarlyVerifyCommand(int argc, char** argv);

private:
    std::optional<EarlyVerification> m_run;
};

// Runs args (the command first) when it is "verify" or "diff" and gives the
// exit code; nothing for any other command.
std::optional<int> RunOrderCheckCommand(const QStringList& args, bool bJson);
