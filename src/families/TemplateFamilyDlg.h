#pragma once
// The template families' dialog base under its former name, for the callers
// outside the dialogs that still use it (kestra-order while it drives the
// dialogs); the class is C_ConfigurationDlgBase.

#include "ConfigurationDlgBase.h"

using C_TemplateFamilyDlg = C_ConfigurationDlgBase;
