#pragma once
// Inside the order layer: the five family tables and the helpers their rows
// are written with. The rest of the system reads FamilyDescriptions().

#include "FamilyDescription.h"

#include <QList>
#include <QString>
#include <QStringList>

const FamilyDescription& FamilyTQ60();
const FamilyDescription& FamilyVX31();
const FamilyDescription& FamilyVX43();
const FamilyDescription& FamilyVX48();
const FamilyDescription& FamilyVX36();

// VX31's options in the order of its binding list, with the hysteresis texts
// and the base mask given: VX43 takes them and adds its own.
QList<FamilyOption> VX31Options(const QStringList& hysteresisTexts, quint32 baseMask);
// "OptBoot" ... "OptSecurityLock" of VX31's form, which VX43's form repeats.
void AddVX31FormValues(const FamilyDescription& family, const OptionValues& values, FormValueList* formValues);
// Bit 7 of Config0 clear: "LDROM" (VX31, VX43, VX48).
bool BootBitClear(const QList<quint32>& words);

// How a check box's two values read in the form and the option listings.
enum class CheckTexts
{
    Enabled,  // "Disabled", "Enabled"
    Locked,   // "Unlocked", "Locked"
};

// A check box over mask: checked sets the bits, or clears them when inverted
// (the family's active-low options).
FamilyOption CheckOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                         bool inverted, CheckTexts texts = CheckTexts::Enabled);
// A list: the value is its text, the field its position.
FamilyOption ListOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                        const QStringList& texts);
// A radio group: the value is the button's position, the field fieldValues
// of it (empty: the position itself).
FamilyOption RadioOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                         const QStringList& texts, const QList<quint32>& fieldValues = {});
// The data flash base address: hexadecimal text, kept to mask.
FamilyOption HexOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                       const char* requiresKey);

// The text of the option's value as the dialog shows it; "-" when the values
// name none.
QString ChoiceText(const FamilyDescription& family, const OptionValues& values, const QString& key);
// Appends {formKey, ChoiceText(key)}.
void AddChoiceText(const FamilyDescription& family, const OptionValues& values, const char* formKey,
                   const char* key, FormValueList* formValues);

// The common data flash layout of a template family.
DataFlashLayout TemplateDataFlash(int alignment, quint32 baseMask, quint32 config1Start, quint32 config1Off);
