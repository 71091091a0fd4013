/*
 * Recovers values from a finished order form, with three kinds of reading side by side.
 * ReadFormTrailer splits off the last line with its version and check value, MatchTemplate runs a
 * template backwards against a form, and the VX36 functions pick fields from known lines.
 * MatchTemplate compiles the template into a list of Instr and lets a Matcher search for values
 * with which that list reproduces the whole form. Trailer, template and block failures are told in
 * the result's strProblem.
 */
#include "OrderFormText.h"

#include "TemplateTags.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Trailer

const QRegularExpression& TrailerPattern()
{
    // The version takes as much as it can while the line still ends in |Check: and eight digits,
    // so a | inside the version stays part of it.
    static const QRegularExpression pattern(
        QStringLiteral("^Encoding:UTF-8\\|Version:(.*)\\|Check:([0-9A-F]{8})$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// ---------------------------------------------------------------------------
// Template matching
//
// The template becomes a flat program: literal texts, value tags and the
// sections' open and end marks (a section holds a text value, so a shown
// section's contents run once). Matching walks the program against the
// form; the only choices are where an unknown value ends and whether a
// section whose value is still unknown is shown, so backtracking stays
// shallow on real forms, and a step budget bounds it on any other input.

enum class Op
{
    Literal,
    Value,
    Open,
    End,
};

// Which fields count depends on op. nEnd is an index and not a pointer, because the program vector
// still grows while a section is open.
struct Instr
{
    Op op = Op::Literal;
    std::string text;        // literal text or value name
    bool bInverted = false;  // Open: a "^" section
    std::size_t nEnd = 0;    // Open: index of its End
};

constexpr long kStepBudget = 4000000;
constexpr int kDepthLimit = 4096;

bool Compile(const std::string& strTemplate, std::vector<Instr>* pProgram, QString* pProblem)
{
    // The shortened text is scanned again below, as offsets from this first scan no longer fit
    // once tag lines are taken out.
    const std::string strText = WithoutStandaloneTagLines(strTemplate, ScanTemplateSpans(strTemplate));
    std::vector<std::size_t> open;
    std::size_t nPos = 0;
    // Emits the text between the last tag and the next. Adjacent tags emit nothing, so a Literal
    // is never empty.
    auto literal = [&](std::size_t nUpTo) {
        if (nUpTo > nPos)
            pProgram->push_back({Op::Literal, strText.substr(nPos, nUpTo - nPos), false, 0});
    };
    for (const TemplateTagSpan& span : ScanTemplateSpans(strText)) {
        literal(span.nBegin);
        nPos = span.nEnd;
        switch (span.chSigil) {
        case '#':
        case '^':
            // Remembered until the closing tag fills in nEnd. Text a followed by section x around
            // text b gives Literal 0, Open 1, Literal 2 and End 3; nEnd is 3, so a hidden section
            // goes on at 4.
            open.push_back(pProgram->size());
            pProgram->push_back({Op::Open, span.contents, span.chSigil == '^', 0});
            break;
        case '/':
            // Sections must close innermost first, so the name is compared with the last one
            // opened.
            if (open.empty() || (*pProgram)[open.back()].text != span.contents) {
                *pProblem = QStringLiteral("the template closes a section it never opened (line %1)").arg(span.nLine);
                return false;
            }
            (*pProgram)[open.back()].nEnd = pProgram->size();
            open.pop_back();
            pProgram->push_back({Op::End, span.contents, false, 0});
            break;
        // Nothing is emitted, but nPos has already moved past the tag, so its text is not taken
        // for a literal.
        case '!':
        case '=':
            break;
        case '>':
            *pProblem = QStringLiteral("the template uses a partial (line %1)").arg(span.nLine);
            return false;
        default:
            pProgram->push_back({Op::Value, span.contents, false, 0});
            break;
        }
    }
    literal(strText.size());
    if (!open.empty()) {
        *pProblem = QStringLiteral("the template leaves a section open");
        return false;
    }
    return true;
}

// Searches depth first. m_values and m_needs hold the guesses of the current path, and the method
// that adds an entry removes it when the rest does not match. Program and form are held by
// reference and must outlive the object.
class Matcher
{
public:
    Matcher(const std::vector<Instr>& program, const std::string& strForm) : m_program(program), m_form(strForm) {}

    bool Run() { return Step(0, 0, 0); }
    bool OverBudget() const { return m_nSteps > kStepBudget; }
    std::size_t Farthest() const { return m_nFarthest; }
    std::map<std::string, std::string> Values() const { return m_values; }

private:
    // How an unknown value is constrained by a section decided before it.
    enum class Need
    {
        Empty,
        NotEmpty,
    };

    // Loops while nothing has to be guessed. At a guess it hands over to Decide or Bind, which
    // call Step one level deeper for the remainder.
    bool Step(std::size_t ip, std::size_t pos, int nDepth)
    {
        if (nDepth > kDepthLimit) {
            // Spending the budget makes pending alternatives give up as well, instead of each
            // running to the same depth.
            m_nSteps = kStepBudget + 1;  // as irregular as an exhausted budget
            return false;
        }
        while (ip < m_program.size()) {
            if (++m_nSteps > kStepBudget)
                return false;
            const Instr& instr = m_program[ip];
            switch (instr.op) {
            case Op::Literal:
                // pos moves only over matched text and so never passes the form's end; near the
                // end compare sees a shorter piece and reports a difference.
                if (m_form.compare(pos, instr.text.size(), instr.text) != 0)
                    return false;
                pos += instr.text.size();
                m_nFarthest = std::max(m_nFarthest, pos);
                ++ip;
                break;
            case Op::End:
                ++ip;
                break;
            case Op::Open: {
                const auto value = m_values.find(instr.text);
                const auto need = m_needs.find(instr.text);
                // Neither a bound value nor an earlier section has settled this name, so both ways
                // are tried, shown first.
                if (value == m_values.end() && need == m_needs.end())
                    return Decide(ip, pos, nDepth, true) || Decide(ip, pos, nDepth, false);
                // A bound value outranks a need. An empty value shows a ^ section and hides a #
                // one; hiding continues behind the End mark.
                const bool bEmpty = value != m_values.end() ? value->second.empty() : need->second == Need::Empty;
                ip = (bEmpty == instr.bInverted) ? ip + 1 : instr.nEnd + 1;
                break;
            }
            case Op::Value: {
                const auto value = m_values.find(instr.text);
                if (value != m_values.end()) {
                    // A value met again must repeat the text bound at its first place.
                    if (m_form.compare(pos, value->second.size(), value->second) != 0)
                        return false;
                    pos += value->second.size();
                    ++ip;
                    break;
                }
                return Bind(ip, pos, nDepth);
            }
            }
        }
        // Form text left over after the last instruction is a mismatch too.
        return pos == m_form.size();
    }

    // A section of a value not seen yet: shown or hidden, and the value
    // found later must agree.
    bool Decide(std::size_t ip, std::size_t pos, int nDepth, bool bShown)
    {
        const Instr& instr = m_program[ip];
        // A shown # section or a hidden ^ one needs some text; the other two cases need an empty
        // value.
        m_needs[instr.text] = (bShown != instr.bInverted) ? Need::NotEmpty : Need::Empty;
        if (Step(bShown ? ip + 1 : instr.nEnd + 1, pos, nDepth + 1))
            return true;
        m_needs.erase(instr.text);
        return false;
    }

    // A value seen for the first time: the shortest text on this line that
    // lets the rest of the form follow the template.
    bool Bind(std::size_t ip, std::size_t pos, int nDepth)
    {
        const std::string& strName = m_program[ip].text;
        const auto need = m_needs.find(strName);
        std::size_t nLineEnd = m_form.find_first_of("\r\n", pos);
        if (nLineEnd == std::string::npos)
            nLineEnd = m_form.size();
        // A literal right after the value lets find jump from one possible end to the next instead
        // of trying every character.
        const Instr* pNext = ip + 1 < m_program.size() && m_program[ip + 1].op == Op::Literal ? &m_program[ip + 1]
                                                                                              : nullptr;
        // With "-" as the next literal, "AB-C-D" is read as "AB" first, and as "AB-C" if the rest
        // then fails.
        for (std::size_t nEnd = pos; nEnd <= nLineEnd; ++nEnd) {
            if (++m_nSteps > kStepBudget)
                return false;
            if (pNext != nullptr) {
                // Only where the next literal text follows.
                nEnd = m_form.find(pNext->text, nEnd);
                if (nEnd == std::string::npos || nEnd > nLineEnd)
                    return false;
            }
            const bool bEmpty = nEnd == pos;
            if (need != m_needs.end() && bEmpty != (need->second == Need::Empty))
            {
                if (!bEmpty)
                    return false;  // only the empty text was allowed
                continue;
            }
            m_values[strName] = m_form.substr(pos, nEnd - pos);
            if (Step(ip + 1, nEnd, nDepth + 1))
                return true;
            // Unbound again, so that an earlier choice tried differently does not meet this guess.
            m_values.erase(strName);
        }
        return false;
    }

    const std::vector<Instr>& m_program;
    const std::string& m_form;
    std::map<std::string, std::string> m_values;
    std::map<std::string, Need> m_needs;
    long m_nSteps = 0;
    // Kept across backtracking, so a mismatch is reported where the literals got farthest and not
    // where the search ended.
    std::size_t m_nFarthest = 0;
};

// ---------------------------------------------------------------------------
// VX36 form

const char kBlockBelow[] = "===DONOT==MODIFY==LINES==BELOW===";
const char kBlockAbove[] = "===DONOT==MODIFY==LINES==ABOVE===";

QList<QByteArray> FormLines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    // Forms with \r\n and with \n line ends come out alike, which the comparisons with whole lines
    // rely on.
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// "r0: 00 00 00 13" -> 0x00000013.
bool ReadWordLine(const QByteArray& line, const char* pszKey, quint32* pWord)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z0-9]+): ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch() || match.captured(1) != QLatin1String(pszKey))
        return false;
    *pWord = 0;
    // Most significant byte first: 01 02 03 04 grows from 0x1 through 0x102 and 0x10203 to
    // 0x1020304.
    for (int i = 2; i <= 5; ++i)
        *pWord = (*pWord << 8) | match.captured(i).toUInt(nullptr, 16);
    return true;
}

bool ReadNameLine(const QByteArray& line, const char* pszKey, QString* pName)
{
    const QByteArray prefix = QByteArray(pszKey) + ": ";
    // A key with nothing after it is refused, so a name read here is not empty.
    if (!line.startsWith(prefix) || line.size() == prefix.size())
        return false;
    *pName = QString::fromUtf8(line.mid(prefix.size()));
    return true;
}

bool ReadBlock(const QList<QByteArray>& lines, VX36FormFields* pFields)
{
    const int nBelow = int(lines.indexOf(QByteArray(kBlockBelow)));
    const int nAbove = int(lines.indexOf(QByteArray(kBlockAbove)));
    if (nBelow < 0 || nAbove < 0 || nAbove < nBelow) {
        pFields->strProblem = QStringLiteral("the block between \"%1\" and \"%2\" is not there whole")
                                  .arg(QLatin1String(kBlockBelow), QLatin1String(kBlockAbove));
        return false;
    }
    const QList<QByteArray> block = lines.mid(nBelow + 1, nAbove - nBelow - 1);
    const auto fail = [&](int nIndex, const char* pszWhat) {
        pFields->strProblem = QStringLiteral("line %1 of the form: %2 expected in the block")
                                  .arg(nBelow + 2 + nIndex)
                                  .arg(QLatin1String(pszWhat));
        return false;
    };
    // Checked before any indexing: four lines are required and a fifth is optional. A short block
    // reports the place of its first missing line.
    if (block.size() < 4 || block.size() > 5)
        return fail(int(std::min<qsizetype>(block.size(), 4)), block.size() < 4 ? "another line" : "the block's end");
    if (!ReadWordLine(block[0], "r0", &pFields->dwMap0))
        return fail(0, "\"r0: XX XX XX XX\"");
    if (!ReadWordLine(block[1], "r2", &pFields->dwMap2))
        return fail(1, "\"r2: XX XX XX XX\"");
    if (!ReadWordLine(block[2], "c0", &pFields->dwConfig0))
        return fail(2, "\"c0: XX XX XX XX\"");
    if (!ReadNameLine(block[3], "bin_filename", &pFields->strBinName))
        return fail(3, "\"bin_filename: <name>\"");
    if (block.size() == 5 && !ReadNameLine(block[4], "spiflash_filename", &pFields->strSpiName))
        return fail(4, "\"spiflash_filename: <name>\"");
    return true;
}

// The first line that starts with prefix, without it; null when none does.
const QByteArray* LineAfter(const QList<QByteArray>& lines, const QByteArray& prefix, QByteArray* pRest)
{
    for (const QByteArray& line : lines)
        if (line.startsWith(prefix)) {
            *pRest = line.mid(prefix.size());
            return &line;
        }
    return nullptr;
}

bool ReadHex(const QList<QByteArray>& lines, const char* pszPrefix, quint32* pValue)
{
    QByteArray rest;
    // Eight digits at most fit into 32 bits.
    if (!LineAfter(lines, pszPrefix, &rest) || rest.isEmpty() || rest.size() > 8)
        return false;
    bool bOk = false;
    *pValue = rest.toUInt(&bOk, 16);
    // toUInt also accepts a 0x prefix, so every character is checked as well. The cast keeps
    // isxdigit defined for bytes above 127.
    return bOk && std::all_of(rest.begin(), rest.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

void ReadStatedFields(const QList<QByteArray>& lines, VX36FormFields* pFields)
{
    // "Part No: <part>" is followed by the part description, or, for a map
    // word without one, directly by the customer code line.
    QByteArray rest;
    if (LineAfter(lines, "Part No: ", &rest)) {
        // For "ABC(72KB OTP)CUSTOMER CODE: ABC-123" the part is cut before the code label and
        // loses its description, leaving "ABC"; rest becomes "ABC-123" and the customer code
        // "123".
        const int nCode = int(rest.indexOf("CUSTOMER CODE: "));
        QByteArray part = nCode >= 0 ? rest.left(nCode) : rest;
        for (const char* pszDescription : {"(64KB OTP + 8KB Flash)", "(72KB OTP)", "(48KB OTP)", "(72KB Flash)",
                                           "(48KB Flash)"})
            if (part.endsWith(pszDescription))
                part.chop(int(qstrlen(pszDescription)));
        pFields->strPartNo = QString::fromUtf8(part);
        // 15 is the length of "CUSTOMER CODE: ".
        if (nCode >= 0)
            rest = rest.mid(nCode + 15);
        else if (!LineAfter(lines, "CUSTOMER CODE: ", &rest))
            rest.clear();
        // The code counts only when it repeats the part number and a hyphen; otherwise
        // strCustomerCode stays as it was.
        const QByteArray partPrefix = part + '-';
        if (rest.startsWith(partPrefix))
            pFields->strCustomerCode = QString::fromUtf8(rest.mid(partPrefix.size()));
    }
    if (LineAfter(lines, "CUSTOMER: ", &rest))
        pFields->strCustomerName = QString::fromUtf8(rest);
    // Look at the flag before the number: a failed ReadHex may leave the number untouched or
    // already overwritten.
    pFields->bStatedConfig0 = ReadHex(lines, "\tConfig0: ", &pFields->dwStatedConfig0);
    pFields->bApromSum = ReadHex(lines, "\tBinary Code Checksum: ", &pFields->dwApromSum);
    pFields->bSpiSum = ReadHex(lines, "\tSPI Flash Checksum: ", &pFields->dwSpiSum);
}

} // namespace

FormTrailer ReadFormTrailer(const QByteArray& file)
{
    FormTrailer trailer;
    trailer.body = file;
    const int nFeed = int(file.lastIndexOf('\n'));
    // Without a line feed nFeed is -1 and the whole file is the last line. A file ending in a line
    // feed has an empty last line and so no trailer.
    const QByteArray last = file.mid(nFeed + 1);
    if (!last.startsWith("Encoding:")) {
        trailer.strProblem = QStringLiteral("the form has no trailer line");
        return trailer;
    }
    trailer.bPresent = true;
    const QRegularExpressionMatch match = TrailerPattern().match(QString::fromUtf8(last));
    // nFeed < 1 is asked first, so that at(nFeed - 1) does not reach before the file's start.
    if (nFeed < 1 || file.at(nFeed - 1) != '\r' || !match.hasMatch()) {
        trailer.strProblem = QStringLiteral("the trailer line is malformed: %1").arg(QString::fromUtf8(last.left(120)));
        return trailer;
    }
    trailer.bWellFormed = true;
    // Drops the \r\n before the trailer as well: in "A\r\nEncoding:..." nFeed is 2 and the body is
    // "A". The stated check value is only read here, not compared with the body.
    trailer.body = file.left(nFeed - 1);
    trailer.strVersion = match.captured(1);
    trailer.dwStatedCrc = match.captured(2).toUInt(nullptr, 16);
    return trailer;
}

TemplateMatch MatchTemplate(const std::string& strTemplate, const std::string& strForm)
{
    TemplateMatch result;
    std::vector<Instr> program;
    if (!Compile(strTemplate, &program, &result.strProblem))
        return result;
    Matcher matcher(program, strForm);
    result.bMatched = matcher.Run();
    if (result.bMatched) {
        result.values = matcher.Values();
        return result;
    }
    const std::size_t nFarthest = std::min(matcher.Farthest(), strForm.size());
    result.nFormLine = 1 + int(std::count(strForm.begin(), strForm.begin() + std::ptrdiff_t(nFarthest), '\n'));
    result.strProblem = matcher.OverBudget()
                            ? QStringLiteral("the form is too irregular to be read through its template")
                            : QStringLiteral("line %1 of the form differs from the template").arg(result.nFormLine);
    return result;
}

bool HasVX36Block(const QByteArray& file)
{
    // Looks for the opening marker alone; ReadBlock decides whether the block is whole.
    return FormLines(file).contains(QByteArray(kBlockBelow));
}

VX36FormFields ReadVX36Form(const QByteArray& file)
{
    VX36FormFields fields;
    const QList<QByteArray> lines = FormLines(file);
    fields.bBlockRead = ReadBlock(lines, &fields);
    // Runs even when the block could not be read, as these fields come from other lines.
    ReadStatedFields(lines, &fields);
    return fields;
}
