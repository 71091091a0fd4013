#pragma once
// A chip's options as its family dialog defines them: read from the family's
// own binding list and dialog template, never from a table of this tool.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One option of a family dialog: one binding of its list.
struct ChipOption
{
    int nControlId = 0;
    int nKind = 0;            // I_VarControl::VarType
    QString strKey;           // profile key in section "GenformWizard"; empty when none
    QString strCaption;       // the control's caption, or the label before it
    QStringList values;       // what the options file may hold, in field order
    QStringList valueTexts;   // the same values as the dialog shows them
    QString strDefault;       // the value a missing key gives
    int nWord = -1;           // 0: Config0, 1: Config1, -1: no configuration bits
    quint32 dwMask = 0;       // the bits of that word the option sets

    bool IsFreeText() const { return values.isEmpty(); }
    // The dialog's text for a profile value; the value itself when it has none.
    QString TextOf(const QString& strValue) const;
};

struct ChipMemory
{
    QString strName;   // "APROM", "LDROM", "Data Flash", "SPI Flash"
    bool bPresent = false;
    quint32 nSize = 0; // bytes (the data flash lies inside the APROM)
};

struct ChipDescription
{
    QString strChip;
    QString strFamily;
    QList<ChipMemory> memories;
    QList<quint32> defaultConfig;  // "DefaultCfg"
    QList<quint32> defaultMap;     // "DefaultMap"
    int nWordCount = 0;            // configuration words the family dialog takes
    QList<ChipOption> options;
};

struct DecodedOption
{
    ChipOption option;
    QString strValue;   // profile value; empty when the bits name no value
};

// The chip's family, memories and every option of its dialog. False with
// *pError for a chip that is not in the chip data or whose family has no
// option table the tool can read.
bool DescribeChip(const QString& strChip, ChipDescription* pDescription, QString* pError);

// The options the words select, as the dialog shows them for those words,
// and per word the bits that lie outside every option.
bool DecodeWords(const ChipDescription& chip, const QList<quint32>& words, QList<DecodedOption>* pDecoded,
                 QList<quint32>* pOutsideBits, QString* pError);

// Checks an options file against the chip's options: every key of section
// "GenformWizard" must be an option key, every value one the option allows.
bool CheckOptionsFile(const ChipDescription& chip, const QString& strFile, QString* pError);

// The words the family dialog makes of an options file (its profile mode).
bool WordsFromOptionsFile(const QString& strChip, const QString& strFile, int nWordCount,
                          QList<quint32>* pWords, QString* pError);
