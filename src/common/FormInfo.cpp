/*
 * Puts a request record into its empty starting state; the constructor relies on it, since the
 * integer fields and both arrays have no initialisers of their own.
 */
#include "FormInfo.h"

#include <algorithm>

void FormInfo::Reset()
{
    strApromFile.clear();
    strLdromFile.clear();
    strDataFlashFile.clear();
    strSpiFlashFile.clear();
    std::fill(std::begin(dwConfig), std::end(dwConfig), kErasedWord);
    nConfigCount = 0;
    std::fill(std::begin(dwMap), std::end(dwMap), kErasedWord);
    nMapCount = 0;
    strPartNo.clear();
    strCustomerName.clear();
    strCustomerCode.clear();
    strFormFilePath.clear();
    bShowDialog = 1;
    bReadOnly = 0;
    dwReserved = 0;
}
