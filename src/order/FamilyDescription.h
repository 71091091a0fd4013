#pragma once
// A chip family's options as data: one row per option with its key, caption,
// kind, values and the bits each value sets, plus the family's word layout,
// data flash rules and memories. The family dialogs build their bindings from
// these tables; kestra-order, options, decode, diff and verify read them too.
// Nothing here knows a window.

#include "OrderIssue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ChipFacts;

// The images of an order, in the main dialog's selector order.
enum class OrderImage
{
    Aprom = 0,
    Ldrom = 1,
    DataFlash = 2,
    SpiFlash = 3,
};
constexpr int kOrderImageCount = 4;

// "APROM", "LDROM", "Data Flash", "SPI Flash".
QString OrderImageLabel(OrderImage image);

enum class OptionKind
{
    Check,   // a check box: values "0" and "1"
    List,    // a drop-down list: values are its texts
    Radio,   // a radio group: values are the positions "0", "1", ...
    Hex,     // free hexadecimal text (the data flash base address)
};

// One value an option can take.
struct OptionChoice
{
    QString value;   // as an options file gives it ("1", "4.6V", "2")
    QString text;    // as the dialog shows it ("Enabled", "4.6V", "APROM with IAP")
    quint32 field = 0;  // the option's bits for this value, in place: (word & mask) == field
};

struct FamilyOption
{
    QString key;          // key of section "GenformWizard" in an options file
    QString caption;      // the control's caption, or the label before it
    OptionKind kind = OptionKind::Check;
    int controlId = 0;    // the dialog control it binds (the first button of a radio group)
    int word = 0;         // 0: Config0, 1: Config1
    quint32 mask = 0;     // the bits of that word it sets
    QList<OptionChoice> choices;  // empty for Hex
    QString requires;     // key of a check option that must be "1" for this one to count; empty: none
    bool fixed = false;   // the customer cannot change it (the dialog never shows it): orders keep the default

    const OptionChoice* ChoiceOf(const QString& value) const;  // compared ignoring case; null when none
};

// Option values by key; a key that is absent takes its default (DefaultValues).
using OptionValues = QMap<QString, QString>;

// Named text values handed to a form template ("ChipConfig"), in order.
using FormValueList = QList<QPair<QString, QString>>;

struct Order;

struct DataFlashLayout
{
    bool present = false;     // the family has a data flash inside the APROM
    int alignment = 0;        // base step in bytes
    quint32 baseMask = 0;     // base address field of Config1
    quint32 config1Start = 0; // Config1 before the options are applied
    quint32 config1Off = 0;   // Config1 while data flash is off
    QString enableKey;        // "DataFlash"
    QString baseKey;          // "DataFlashBaseAddr"
};

struct FamilyDescription
{
    QString key;              // "VX31", "TQ600", "VX36", ...: IsA name and settings section
    QString templateName;     // "FormVX31"; empty for VX36 (its form is written by its own layout)
    int wordCount = 2;        // configuration words an order carries (VX36: 1)
    QList<quint32> startWords;  // every word before the options are applied (the erased words)
    QList<FamilyOption> options;  // in the order of the dialog's binding list
    DataFlashLayout dataFlash;
    QList<OrderImage> images;       // the memories the family orders, in archive order
    bool formCustomerCodeChip = false;  // "CustomerCodeChip" among the form's shared keys (VX31, VX43)
    // Family rules beyond the table, null where the table says all.
    // After the table's options are applied: the family's own step (TQ60's
    // watchdog pair); may add issues (a dependency refused, a value clamped).
    void (*encodeStep)(const ChipFacts& chip, const OptionValues& values, QList<quint32>* words,
                       OrderIssues* issues) = nullptr;
    // Whether the words start the chip from LDROM.
    bool (*bootsFromLdrom)(const QList<quint32>& words) = nullptr;
    // The value-table keys the family adds after the shared ones.
    void (*addFormValues)(const Order& order, const OptionValues& values, FormValueList* formValues) = nullptr;
    // The option bits a chip may choose (VX36's per-part option mask); null: all of the table.
    quint32 (*optionMask)(const ChipFacts& chip, int word) = nullptr;
    // After the table's options are read from words: the family's own reading
    // of fields that more than one option shares (TQ60's watchdog pair).
    void (*decodeStep)(const QList<quint32>& words, OptionValues* values) = nullptr;
    int mapWordCount = 0;     // map words a chip of the family must have in "DefaultMap" (VX36: 2)
    QStringList parts;        // the parts the table knows, in the dialog's list order (VX36); empty: all

    const FamilyOption* Option(const QString& key) const;  // compared ignoring case; null when none
};

// Every family, in the order a chip is tested against them (ChipFamilyNames).
const QList<const FamilyDescription*>& FamilyDescriptions();
// The description of a family key; null when there is none.
const FamilyDescription* FindFamily(const QString& familyKey);
