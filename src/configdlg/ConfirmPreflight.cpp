/*
 * Puts the warnings to the user as one Yes/No question; an empty list passes unasked.
 */
#include "ConfirmPreflight.h"

#include "Services.h"

bool ConfirmPreflight(const QStringList& warnings)
{
    return warnings.isEmpty()
           || Services().MessageBox(PreflightQuestion(warnings), QString(), MessageIcon::Question,
                                    MessageButtons::YesNo) == IDYES;
}
