/*
 * Composes a request form in one of two layouts and saves it. Each WriteRequestForm function packs
 * its arguments into a VX36FormData and gives WriteForm a callback to its compose function;
 * WriteForm loads the clauses, runs the callback and writes the result, stopping at the first
 * failure. The compose functions touch no file: they work on the data and clauses they are given.
 * Both layouts are put together from the same block helpers, so a change in a helper alters both
 * forms.
 */
#include "VX36RequestForm.h"

#include "ChipItemRegistry.h"
#include "ItemProperty.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ZyLog.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

const char* const kSource = "VX36RequestForm";

// The form is built with "\n" line ends and turned into CR LF once at the end.
class FormText
{
public:
    // Line ends the line; Put leaves it open for what follows, such as an option's value or a
    // second file name.
    void Line(const char* text) { m_text += text; m_text += '\n'; }
    void Line(const QByteArray& text) { m_text += text; m_text += '\n'; }
    void Put(const QByteArray& text) { m_text += text; }
    void Put(const char* text) { m_text += text; }

    QByteArray WithCrLf() const
    {
        QByteArray out = m_text;
        // Every "\n" gains a "\r", so no text added to the form may already hold CR LF.
        out.replace("\n", "\r\n");
        return out;
    }

private:
    QByteArray m_text;
};

// Pads with zeros but never cuts: with 6 digits, 0xABC gives "000ABC" and 0x1234567 gives all
// seven digits.
QByteArray Hex(quint32 value, int nMinDigits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", nMinDigits, static_cast<unsigned>(value));
    return buffer;
}

// "97 A0 00 02": the word's bytes, most significant first.
QByteArray WordBytes(quint32 value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X", unsigned(value >> 24) & 0xFFu,
                  unsigned(value >> 16) & 0xFFu, unsigned(value >> 8) & 0xFFu, unsigned(value) & 0xFFu);
    return buffer;
}

// A header field as UTF-8 on one line.
QByteArray Field(const QString& text)
{
    return OnOneLine(text).toUtf8();
}

// The file name of the form without folder and extension.
QByteArray BaseName(const QString& strFormPath)
{
    QString name;
    SplitPath(strFormPath, nullptr, &name, nullptr);
    return Field(name);
}

// Bit 0 is the lowest; bit must lie in 0 to 31.
bool Bit(quint32 word, int bit) { return ((word >> bit) & 1u) != 0; }

const QByteArray kStars(59, '*');
const QByteArray kRule(59, '=');

// The title is 25 characters and the star pairs take 4, so the two blank counts must add up to 30
// for the line to match the 59 stars. The layouts pass 15 and 15, or 14 and 16.
void TitleBlock(FormText& form, int nBlanksBefore, int nBlanksAfter)
{
    form.Line(kStars);
    form.Line("**" + QByteArray(nBlanksBefore, ' ') + "Corvane VX36 Request Form" + QByteArray(nBlanksAfter, ' ')
              + "**");
    form.Line(kStars);
}

void HeaderAfterPartNo(FormText& form, const VX36FormData& data)
{
    // The code line joins part number and customer code with a hyphen.
    form.Line("CUSTOMER CODE: " + Field(data.strPartNo) + "-" + Field(data.strCustomerCode));
    form.Line("CUSTOMER: " + Field(data.strCustomerName));
}

// Options both layouts share, in the order each writes them.
void ThresholdWatchdogDetector(FormText& form, quint32 dwConfig0)
{
    // Bits 21 and 31 count as on when set, but bit 23 works the other way round: set means the
    // detector is disabled. A Config0 of 0x80200000 prints 3.0, watchdog Enable and detector
    // Enable.
    form.Put("\t\tVoltage Detector Threshold: ");
    form.Line(Bit(dwConfig0, 21) ? "3.0" : "2.7");
    form.Put("\t\tWatchdog: ");
    form.Line(Bit(dwConfig0, 31) ? "Enable" : "Disable");
    form.Put("\t\tVoltage Detector: ");
    form.Line(Bit(dwConfig0, 23) ? "Disable" : "Enable");
}

// A clear bit 1 means locked, so 0xFFFFFFFF prints Disable. The empty line at the end closes the
// option list, which is why both layouts call this last among the options.
void SecurityLock(FormText& form, quint32 dwConfig0)
{
    form.Put("\t\tSecurity Lock: ");
    form.Line(Bit(dwConfig0, 1) ? "Disable" : "Enable");
    form.Line("");
}

void ChecksumAndRawBlock(FormText& form, const VX36FormData& data)
{
    const QByteArray base = BaseName(data.strFormPath);
    form.Line("Checksum Information:");
    form.Line("\tBinary Code Checksum: " + Hex(data.dwApromSum, 6));
    // The same flag governs this line and the SPI file name below, so a form has both or neither.
    if (data.bWithSpiFlash)
        form.Line("\tSPI Flash Checksum: " + Hex(data.dwSpiSum, 6));
    form.Line("");
    form.Line("===DONOT==MODIFY==LINES==BELOW===");
    // The words stand here as raw bytes, whatever the options above made of them: a c0 of
    // 0xFFFFFF7F is written "FF FF FF 7F".
    form.Line("r0: " + WordBytes(data.dwMap0));
    form.Line("r2: " + WordBytes(data.dwMap2));
    form.Line("c0: " + WordBytes(data.dwConfig0));
    form.Line("bin_filename: " + base + ".bin");
    if (data.bWithSpiFlash)
        form.Line("spiflash_filename: " + base + "_SPIFlash.bin");
    form.Line("===DONOT==MODIFY==LINES==ABOVE===");
    form.Line("");
}

void ClosingBlock(FormText& form, const VX36Clauses& clauses)
{
    form.Line(kRule);
    form.Line(" ");
    form.Line("CUSTOMER'S   SIGNATURE:____________________DATE________");
    form.Line(" ");
    form.Line("Corvane REPRESENTATIVE:____________________DATE________");
    form.Line(" ");
    form.Line(kRule);
    form.Line(" ");
    form.Line("ALL SOUND AND FEATURES ARE SUBJECT TO THE OTP SUBMITTED");
    form.Line("Note:");
    form.Line("Indemnification :");
    // Latin-1 loses nothing here, because LoadVX36Clauses accepts only printable ASCII. The lines
    // keep the indent they have in the clause file.
    for (const QString& line : clauses.indemnification)
        form.Line(line.toLatin1());
    form.Line(" ");
    for (const QString& line : clauses.maskKeeping)
        form.Line(line.toLatin1());
}

// Returns false in every case, so a caller can report and leave in one statement; a null pError
// just drops the reason.
bool Fail(QString* pError, const QString& reason)
{
    if (pError != nullptr)
        *pError = reason;
    return false;
}

// The part description that follows "Part No: <part>" in the F072 layout;
// empty when map 0 names neither size, so the next line joins this one.
const char* PartDescription(bool bOtp, quint32 dwMap0)
{
    // Only the two lowest bits choose the size; bit 4 matters for a 72KB OTP part alone. With
    // bOtp, 0x13 gives the 64KB OTP + 8KB Flash text and 0x03 the 72KB OTP one. Each text brings
    // its own line end.
    switch (dwMap0 & 3u) {
    case 3:
        if (bOtp)
            return (dwMap0 & 0x10u) != 0 ? "(64KB OTP + 8KB Flash)\n" : "(72KB OTP)\n";
        return "(72KB Flash)\n";
    case 1:
        return bOtp ? "(48KB OTP)\n" : "(48KB Flash)\n";
    default:
        return "";
    }
}

// Loads the clauses beside the library and writes what compose made of them.
template <class Compose>
bool WriteForm(const QString& strFormPath, QString* pError, Compose compose)
{
    QString reason;
    VX36Clauses clauses;
    QByteArray text;
    // The order matters: the target is touched only once the clauses are loaded and the form is
    // composed, so a refused order leaves an earlier form as it was. The steps report into the
    // local reason, which is thus there for the log even when pError is null.
    const bool bDone = !strFormPath.isEmpty() && LoadVX36Clauses(VX36ClauseFilePath(), &clauses, &reason)
        && compose(clauses, &text, &reason) && WriteWholeFile(strFormPath, text, &reason);
    if (bDone)
        return true;
    // An empty path stops the chain before any step could set a reason, so it is given here.
    if (strFormPath.isEmpty())
        reason = QStringLiteral("No form file path was given.");
    ZYLOG_AT(ZYLOG_ERROR, kSource, reason);
    return Fail(pError, reason);
}

// A null item counts as no embedded flash: the form then leaves out its SPI lines instead of
// failing.
bool HasEmbeddedSpiFlash(const QString& strPartNo)
{
    I_ItemProperty* pItem = GetChipItem(strPartNo);
    return pItem != nullptr && pItem->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0;
}

} // namespace

QString VX36ClauseFilePath()
{
    return JoinPath(ModuleFolder(), {QStringLiteral("VX36Clauses.txt")});
}

// Parses into a local VX36Clauses and hands it over only after both sections pass their line
// count, so *pClauses is unchanged on failure. The sections may come in either order.
bool LoadVX36Clauses(const QString& strPath, VX36Clauses* pClauses, QString* pError)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(pError, QStringLiteral("Cannot read the form clause file %1: %2").arg(strPath, file.errorString()));
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark would otherwise sit before the first character, hiding a ';' or '['
    // there and failing the ASCII check.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    // A line number of 0 stands for a fault of the whole file, and the message then names no line.
    const auto malformed = [&](int nLine, const QString& why) {
        return Fail(pError, nLine > 0 ? QStringLiteral("Malformed form clause file %1, line %2: %3").arg(strPath).arg(nLine).arg(why)
                                      : QStringLiteral("Malformed form clause file %1: %2").arg(strPath, why));
    };

    VX36Clauses clauses;
    // The list now being filled; null until the first heading, so text before it is refused.
    QStringList* pSection = nullptr;
    bool bSeenIndemnification = false;
    bool bSeenMaskKeeping = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // Comment lines leave before the ASCII check and may hold other characters. A line of
        // blanks is not empty: it goes on to the checks below and can count as a clause line.
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // Tabs are refused as well, so an indent has to be made of blanks.
        for (char ch : line)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
                return malformed(i + 1, QStringLiteral("only printable ASCII characters are allowed"));
        if (line.startsWith('[')) {
            bool* pSeen = nullptr;
            if (line == "[Indemnification]") {
                pSection = &clauses.indemnification;
                pSeen = &bSeenIndemnification;
            } else if (line == "[MaskKeeping]") {
                pSection = &clauses.maskKeeping;
                pSeen = &bSeenMaskKeeping;
            } else {
                return malformed(i + 1, QStringLiteral("unknown section %1").arg(QString::fromLatin1(line)));
            }
            // The flag, not the list, tells a repeated heading, so a second one is caught even if
            // no line followed the first.
            if (*pSeen)
                return malformed(i + 1, QStringLiteral("section %1 appears twice").arg(QString::fromLatin1(line)));
            *pSeen = true;
            continue;
        }
        if (pSection == nullptr)
            return malformed(i + 1, QStringLiteral("text outside a section"));
        if (!line.startsWith(QByteArray(VX36Clauses::kIndent, ' ')))
            return malformed(i + 1, QStringLiteral("a clause line must begin with %1 blanks").arg(VX36Clauses::kIndent));
        *pSection << QString::fromLatin1(line);
    }

    // The counts must match exactly, neither fewer nor more. A heading without any line under it
    // is reported as missing too.
    const auto checkCount = [&](const QStringList& section, const char* name, int nExpected) {
        if (section.isEmpty())
            return malformed(0, QStringLiteral("section [%1] is missing").arg(QLatin1String(name)));
        if (section.size() == nExpected)
            return true;
        return malformed(0, QStringLiteral("section [%1] must have %2 lines, it has %3")
                                .arg(QLatin1String(name)).arg(nExpected).arg(section.size()));
    };
    if (!checkCount(clauses.indemnification, "Indemnification", VX36Clauses::kIndemnificationLines)
        || !checkCount(clauses.maskKeeping, "MaskKeeping", VX36Clauses::kMaskKeepingLines))
        return false;
    *pClauses = clauses;
    return true;
}

bool ComposeRequestFormF065(const VX36FormData& data, const VX36Clauses& clauses, QByteArray* pText,
                            QString* pError)
{
    // Bits 24 to 26 hold the clock source: 0x01000000 gives 1 (Ext Xtal), 0xFFFFFFFF gives 7 (Int
    // RC), and 0xF8FFFFFF gives 0 and is refused. This comes before any text is built, so *pText
    // stays as it was.
    const quint32 dwClock = (data.dwConfig0 >> 24) & 7u;
    if (dwClock != 1 && dwClock != 7)
        return Fail(pError, QStringLiteral("Config0 %1 holds the clock source %2, which is neither 1 nor 7.")
                                .arg(QString::fromLatin1(Hex(data.dwConfig0, 8)))
                                .arg(dwClock));
    FormText form;
    TitleBlock(form, 15, 15);
    form.Line("Part No: " + Field(data.strPartNo));
    HeaderAfterPartNo(form, data);
    form.Line("FILE NAME: " + BaseName(data.strFormPath) + ".bin");
    form.Line("MASK OPTION LIST:");
    form.Line("\tUSB: YES");
    form.Line("\tConfig0: " + Hex(data.dwConfig0, 8));
    form.Put("\t\tClock Source: ");
    form.Line(dwClock == 1 ? "Ext Xtal" : "Int RC");
    ThresholdWatchdogDetector(form, data.dwConfig0);
    // The clock filter belongs to this layout alone and must come before SecurityLock, which
    // closes the option list.
    form.Put("\t\tClock Filter: ");
    form.Line(Bit(data.dwConfig0, 28) ? "Enable" : "Disable");
    SecurityLock(form, data.dwConfig0);
    ChecksumAndRawBlock(form, data);
    ClosingBlock(form, clauses);
    *pText = form.WithCrLf();
    return true;
}

// Has no way to fail: the table indexes are masked to 0 to 3 and an unnamed size only leaves out
// the description. The error parameter is therefore unnamed, and the result is true in every case.
bool ComposeRequestFormF072(const VX36FormData& data, bool bOtp, const VX36Clauses& clauses, QByteArray* pText,
                            QString*)
{
    // "the the" is the maker's own wording of this line; kept as it is.
    static const char* const kCoarse[4] = {
        "\t\treceiving data clock is same as the the SPI0_CLK",
        "\t\treceiving data clock is delayed 2 half SPI0_CLK",
        "\t\treceiving data clock is delayed 3 half SPI0_CLK",
        "\t\treceiving data clock is delayed 1 half SPI0_CLK",
    };
    static const char* const kFine[4] = {
        "\t\treceiving data clock has extra 7.5ns delay",
        "\t\treceiving data clock has extra 5.0ns delay",
        "\t\treceiving data clock has extra 2.5ns delay",
        "\t\treceiving data clock has no extra delay",
    };
    const QByteArray base = BaseName(data.strFormPath);
    FormText form;
    TitleBlock(form, 14, 16);
    // Put, not Line: the description continues this line and ends it.
    form.Put("Part No: " + Field(data.strPartNo));
    form.Put(PartDescription(bOtp, data.dwMap0));
    HeaderAfterPartNo(form, data);
    form.Put("FILE NAME: " + base + ".bin");
    if (data.bWithSpiFlash)
        form.Put(", " + base + "_SPIFlash.bin");
    form.Line("");
    form.Line("MASK OPTION LIST:");
    form.Line("\tConfig0: " + Hex(data.dwConfig0, 8));
    // Bits 6 and 7 choose the coarse delay, bits 4 and 5 the fine one. The coarse table does not
    // rise with its index: 3 means 1 half clock. A low byte of 0x90 gives coarse 2, a delay of 3
    // half clocks, and fine 1, an extra 5.0ns.
    form.Line(kCoarse[(data.dwConfig0 >> 6) & 3u]);
    form.Line(kFine[(data.dwConfig0 >> 4) & 3u]);
    ThresholdWatchdogDetector(form, data.dwConfig0);
    // Bit 2 is inverted like the lock bit: clear means protected.
    form.Put("\t\tProtection On 8K Bytes Flash: ");
    form.Line(Bit(data.dwConfig0, 2) ? "Disable" : "Enable");
    SecurityLock(form, data.dwConfig0);
    ChecksumAndRawBlock(form, data);
    ClosingBlock(form, clauses);
    *pText = form.WithCrLf();
    return true;
}

// QSaveFile writes beside the target and replaces it at commit, so a failure at any step leaves an
// existing file whole.
bool WriteWholeFile(const QString& strPath, const QByteArray& bytes, QString* pError)
{
    QSaveFile file(strPath);
    // Unbuffered, so that a failed write shows in the count returned by write rather than only at
    // commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(pError, QStringLiteral("Cannot write %1: %2").arg(strPath, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which puts its own message in place of the cause.
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(pError, QStringLiteral("Cannot write %1: %2").arg(strPath, reason));
    }
    if (!file.commit())
        return Fail(pError, QStringLiteral("Cannot write %1: %2").arg(strPath, file.errorString()));
    return true;
}

bool WriteRequestFormF065(quint32 dwConfig0, quint32 dwApromSum, quint32 dwSpiSum, quint32 dwMap0, quint32 dwMap2,
                          const QString& strFormPath, const QString& strPartNo, const QString& strCustomerName,
                          const QString& strCustomerCode, QString* pError)
{
    // The fields are filled by position. The first five are all quint32, so the compiler would not
    // notice two of them swapped. The SPI flag follows from the part number alone in this layout.
    const VX36FormData data{dwConfig0, dwApromSum, dwSpiSum, dwMap0, dwMap2, strFormPath,
                            strPartNo, strCustomerName, strCustomerCode, HasEmbeddedSpiFlash(strPartNo)};
    return WriteForm(strFormPath, pError, [&](const VX36Clauses& clauses, QByteArray* pText, QString* pReason) {
        return ComposeRequestFormF065(data, clauses, pText, pReason);
    });
}

int WriteRequestFormF072(quint32 dwConfig0, quint32 dwApromSum, quint32 dwSpiSum, quint32 dwMap0, quint32 dwMap2,
                         const QString& strFormPath, bool bOtp, const QString& strPartNo,
                         const QString& strCustomerName, const QString& strCustomerCode, int nSpiDataPresent,
                         QString* pError)
{
    // Here the SPI lines need both a part with embedded flash and a nonzero nSpiDataPresent;
    // either one missing drops them.
    const VX36FormData data{dwConfig0, dwApromSum, dwSpiSum, dwMap0, dwMap2, strFormPath,
                            strPartNo, strCustomerName, strCustomerCode,
                            HasEmbeddedSpiFlash(strPartNo) && nSpiDataPresent != 0};
    // The callback holds references to locals, which is fine because WriteForm runs it before
    // returning. The bool becomes 1 for written and 0 for failed.
    return WriteForm(strFormPath, pError, [&](const VX36Clauses& clauses, QByteArray* pText, QString* pReason) {
        return ComposeRequestFormF072(data, bOtp, clauses, pText, pReason);
    }) ? 1 : 0;
}
