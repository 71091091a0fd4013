#pragma once

// The fixed-layout request form of the VX36 family. Unlike the template
// families, whose forms are rendered by the engine, this text is written
// here, byte for byte:
//
// - every line ends with CR LF, on every platform;
// - fixed texts are ASCII; the part number, customer name, customer code and
//   form file name are written as UTF-8 (ASCII stays one byte a character),
//   with any control character in them (CR, LF, tab, ...) written as a blank
//   so that each field stays on its own line and cannot forge the raw block;
// - the two legal clauses of the closing block come from "VX36Clauses.txt"
//   beside the wizard library (sections [Indemnification], 9 lines, and
//   [MaskKeeping], 16 lines, each line beginning with at least 14 blanks);
// - the form is complete or absent: it is written to a temporary file beside
//   the target and renamed over it only when complete, so a failure (an
//   invalid clock source, a missing or malformed clause file, a write error)
//   leaves whatever was at the path before.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The two clauses, each line as written (with its leading blanks).
struct VX36Clauses
{
    static constexpr int kIndemnificationLines = 9;
    static constexpr int kMaskKeepingLines = 16;
    static constexpr int kIndent = 14;

    QStringList indemnification;
    QStringList maskKeeping;
};

// "VX36Clauses.txt" in the wizard library's folder.
QString VX36ClauseFilePath();

// Reads and checks a clause file. False, with the reason in *pError, when it
// cannot be read or is malformed: a missing or repeated section, a line
// outside a section, a wrong number of lines, a line with fewer than 14
// leading blanks, or a character that is not printable ASCII. Lines starting
// with ";" and empty lines are skipped.
bool LoadVX36Clauses(const QString& strPath, VX36Clauses* pClauses, QString* pError);

// What goes into one form besides the clauses.
struct VX36FormData
{
    quint32 dwConfig0 = 0xFFFFFFFFu;
    quint32 dwApromSum = 0;   // ByteSum of the APROM image, all 32 bits
    quint32 dwSpiSum = 0;     // ByteSum of the SPI flash image, all 32 bits
    quint32 dwMap0 = 0xFFFFFFFFu;
    quint32 dwMap2 = 0xFFFFFFFFu;
    QString strFormPath;      // its file name without folder and extension names the .bin files
    QString strPartNo;
    QString strCustomerName;
    QString strCustomerCode;
    bool bWithSpiFlash = false;  // writes the SPI checksum and the _SPIFlash file name
};

// The whole form text with CR LF line ends. The F065 layout (clock source
// options) fails, with the reason in *pError, when Config0 bits 26..24 are
// neither 1 nor 7. The F072 layout (SPI timing options) takes the part
// description from bOtp and map 0.
bool ComposeRequestFormF065(const VX36FormData& data, const VX36Clauses& clauses,
                            QByteArray* pText, QString* pError);
bool ComposeRequestFormF072(const VX36FormData& data, bool bOtp, const VX36Clauses& clauses,
                            QByteArray* pText, QString* pError);

// Writes bytes to strPath through a temporary file beside it, renamed over
// the path only when everything was written.
bool WriteWholeFile(const QString& strPath, const QByteArray& bytes, QString* pError);

// The two writers. The part's chip item says whether it has an embedded SPI
// flash ("HasEmbeddedSPIF"); the first writer then always names the SPI
// flash, the second only when nSpiDataPresent is non-zero too. The clauses
// are read from VX36ClauseFilePath(). On failure nothing is written and
// *pError (when given) says why.
bool WriteRequestFormF065(quint32 dwConfig0, quint32 dwApromSum, quint32 dwSpiSum, quint32 dwMap0,
                          quint32 dwMap2, const QString& strFormPath, const QString& strPartNo,
                          const QString& strCustomerName, const QString& strCustomerCode,
                          QString* pError = nullptr);
// 1 on success, 0 on failure.
int WriteRequestFormF072(quint32 dwConfig0, quint32 dwApromSum, quint32 dwSpiSum, quint32 dwMap0,
                         quint32 dwMap2, const QString& strFormPath, bool bOtp, const QString& strPartNo,
                         const QString& strCustomerName, const QString& strCustomerCode, int nSpiDataPresent,
                         QString* pError = nullptr);
