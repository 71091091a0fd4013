#pragma once
// Reading a finished order's form file back: the trailer line of a rendered
// form, the values a rendered form states where its template's tags stand,
// and the fields of a VX36 form with its raw block. Nothing here touches a
// file: every reader takes the bytes and says what it found, so that any
// input, however damaged, gives an answer.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <string>

// The last line of a rendered form: "Encoding:UTF-8|Version:<v>|Check:<8 hex>"
// after a CR LF, no line break after it.
struct FormTrailer
{
    bool bPresent = false;    // the last line is a trailer line, well-formed or not
    bool bWellFormed = false;
    QByteArray body;          // what the check covers: the bytes before the trailer's CR LF
    QString strVersion;
    quint32 dwStatedCrc = 0;
    QString strProblem;       // why the trailer is absent or malformed
};

FormTrailer ReadFormTrailer(const QByteArray& file);

// The values of a rendered form, read through the template it was rendered
// from: the form must be exactly the template with each value tag replaced
// by one text (the same text wherever the tag repeats; no line break in
// it) and each section shown exactly when its value is not empty, as the
// engine renders. Standalone section lines vanish as they do in rendering.
struct TemplateMatch
{
    bool bMatched = false;
    std::map<std::string, std::string> values;  // "ChipConfig.PartNo" -> "VX31B32F"
    int nFormLine = 0;        // without a match: the first form line the template cannot explain
    QString strProblem;
};

TemplateMatch MatchTemplate(const std::string& strTemplate, const std::string& strForm);

// A VX36 form: the block between "===DONOT==MODIFY==LINES==BELOW===" and
// "===DONOT==MODIFY==LINES==ABOVE===" and the fields the readable part states.
struct VX36FormFields
{
    bool bBlockRead = false;
    QString strProblem;      // why the block or a field could not be read
    quint32 dwMap0 = 0;      // "r0:"
    quint32 dwMap2 = 0;      // "r2:"
    quint32 dwConfig0 = 0;   // "c0:"
    QString strBinName;      // "bin_filename:"
    QString strSpiName;      // "spiflash_filename:"; empty when the block has none

    QString strPartNo;       // "Part No:"
    QString strCustomerCode; // "CUSTOMER CODE: <part>-<code>"
    QString strCustomerName; // "CUSTOMER:"
    bool bStatedConfig0 = false;
    quint32 dwStatedConfig0 = 0;  // "Config0:" of the option list
    bool bApromSum = false;
    quint32 dwApromSum = 0;       // "Binary Code Checksum:"
    bool bSpiSum = false;
    quint32 dwSpiSum = 0;         // "SPI Flash Checksum:"
};

// Whether the bytes hold the VX36 marker line at the start of a line.
bool HasVX36Block(const QByteArray& file);
VX36FormFields ReadVX36Form(const QByteArray& file);
