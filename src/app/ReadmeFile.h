#pragma once
// Writing the read-me beside a produced form file; its text and path are the
// order layer's (ReadmeText.h).

#include "ReadmeText.h"

#include <QString>

// Writes the read-me whole or not at all; false with *pError (the reason)
// when it cannot be written. *pReadmePath gets the path either way.
bool WriteReadme(const QString& strFormFilePath, QString* pReadmePath, QString* pError);
