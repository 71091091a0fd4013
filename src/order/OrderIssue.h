#pragma once
// What the order rules say about an order: refusals and warnings as values.
// A front end shows the text (a message box, the message line, standard
// error) and picks what to do from the code, never from the words.

#include <QList>
#include <QString>

enum class OrderIssueCode
{
    // Refusals: the order is not written.
    UnknownChip,          // the chip is not in the chip data, or its family has no description
    DamagedChipData,      // the chip's entry cannot be read (sizes, default words)
    ImageMissing,         // a chosen image file does not exist or cannot be read
    ImageTooLarge,        // an image exceeds its memory (also a HEX or ELF image's data beyond it)
    ImageDamaged,         // a HEX, S-record or ELF image with a bad record, overlapping data or cut short
    ImageShared,          // one HEX or ELF file for two memories the chip data cannot tell apart
    ImageRequired,        // the chip needs an image that was not given (VX36 embedded SPI flash)
    ImageNotOrdered,      // an image for a memory the chip has not, or the family does not order
    NoImage,              // neither APROM nor LDROM is given
    CustomerNameEmpty,    // "Customer name cannot be empty."
    CustomerCodeEmpty,    // "Customer code cannot be empty."
    FormPathEmpty,        // "Please choose the form file location."
    FormPathIsArchive,    // the form is named .7z: the archive would replace it
    FormPathIsImage,      // the form, archive or read-me path is one of the chosen images
    DataFlashRule,        // a data flash rule of the family (the message line's text)
    OptionValue,          // an option value the family does not allow
    OptionDependency,     // an option given without the option it needs
    // Warnings: the order may go ahead when the user (or --strict) agrees.
    PreflightWarning,     // the usual mistakes (an erased image, one file for two memories, ...)
    ValueAdjusted,        // a value was changed to one the chip can hold (TQ60's base clamp)
};

struct OrderIssue
{
    enum Severity
    {
        Refusal,
        Warning,
    };
    Severity severity = Refusal;
    OrderIssueCode code = OrderIssueCode::UnknownChip;
    QString text;    // the message as the front ends show it
    QString field;   // what it concerns: an option key, "APROM", "CustomerName", "FormPath", ...
};

using OrderIssues = QList<OrderIssue>;

inline bool HasRefusal(const OrderIssues& issues)
{
    for (const OrderIssue& issue : issues)
        if (issue.severity == OrderIssue::Refusal)
            return true;
    return false;
}
