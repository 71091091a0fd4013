#pragma once

#include "../KestraUiExport.h"

#include <QString>

#include <functional>

// strPath shortened to fit nRoom, as widths come from measure: unchanged when
// it fits; else the start of the folder part, "..." and the file name with
// its separator; when even "..." and the name do not fit, the start of the
// name followed by "...". The result may still be wider than nRoom when not
// even "..." fits. The measurements grow as the logarithm of the length
// times the length: the widths are searched by halving.
KESTRA_UI_EXPORT QString CompactPath(const QString& strPath, int nRoom,
                    const std::function<int(const QString&)>& measure);
