#include "OrderFormText.h"

#include "TemplateTags.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>
#include <cctype>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Trailer

const QRegularExpression& TrailerPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^Encoding:UTF-8\\|Version:(.*)\\|Check:([0-9A-F]{8})$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// ---------------------------------------------------------------------------
// Template matching
//
// The template becomes a flat program: literal texts, line breaks, value tags
// and the sections' open and end marks (a section holds a text value, so a
// shown section's contents run once). Matching walks the program against the
// form. Besides the standalone lines cut before rendering, the renderer
// leaves out every output line (with its break) that had a shown section's
// tag on it and came out empty or blank; each line that could be such a line
// is tried both ways. The other choices are where an unknown value ends and
// whether a section whose value is still unknown is shown, so backtracking
// stays shallow on real forms, and a step budget bounds it on any other input.

enum class Op
{
    Literal,   // text without a line break
    Newline,   // "\r\n", "\n" or "\r", as the renderer splits lines
    Value,
    Open,
    End,
};

struct Instr
{
    Op op = Op::Literal;
    std::string text;            // literal text, line break or value name
    bool bInverted = false;      // Open: a "^" section
    std::size_t nEnd = 0;        // Open: index of its End
    bool bLineDroppable = false; // first of a template line that may vanish: section tags and blanks only
};

constexpr long kStepBudget = 4000000;
constexpr int kDepthLimit = 4096;

bool IsBlankText(const std::string& strText)
{
    return std::all_of(strText.begin(), strText.end(), [](char c) { return c == ' ' || c == '\t'; });
}

void AddLiteral(const std::string& strText, std::vector<Instr>* pProgram)
{
    std::string strRun;
    for (std::size_t i = 0; i < strText.size();) {
        const std::size_t nBreak = strText.compare(i, 2, "\r\n") == 0 ? 2
                                   : (strText[i] == '\n' || strText[i] == '\r') ? 1
                                                                                : 0;
        if (nBreak == 0) {
            strRun += strText[i++];
            continue;
        }
        if (!strRun.empty())
            pProgram->push_back({Op::Literal, strRun, false, 0, false});
        strRun.clear();
        pProgram->push_back({Op::Newline, strText.substr(i, nBreak), false, 0, false});
        i += nBreak;
    }
    if (!strRun.empty())
        pProgram->push_back({Op::Literal, strRun, false, 0, false});
}

void MarkDroppableLines(std::vector<Instr>* pProgram)
{
    std::size_t nLineStart = 0;
    bool bTags = false;
    bool bBlank = true;
    for (std::size_t i = 0; i <= pProgram->size(); ++i) {
        const bool bLineEnd = i == pProgram->size() || (*pProgram)[i].op == Op::Newline;
        if (i < pProgram->size() && !bLineEnd) {
            const Instr& instr = (*pProgram)[i];
            bTags = bTags || instr.op == Op::Open || instr.op == Op::End;
            bBlank = bBlank && (instr.op != Op::Literal || IsBlankText(instr.text));
        }
        if (!bLineEnd)
            continue;
        if (nLineStart < pProgram->size())
            (*pProgram)[nLineStart].bLineDroppable = bTags && bBlank;
        nLineStart = i + 1;
        bTags = false;
        bBlank = true;
    }
}

bool Compile(const std::string& strTemplate, std::vector<Instr>* pProgram, QString* pProblem)
{
    const std::string strText = WithoutStandaloneTagLines(strTemplate, ScanTemplateSpans(strTemplate));
    std::vector<std::size_t> open;
    std::size_t nPos = 0;
    for (const TemplateTagSpan& span : ScanTemplateSpans(strText)) {
        AddLiteral(strText.substr(nPos, span.nBegin - nPos), pProgram);
        nPos = span.nEnd;
        switch (span.chSigil) {
        case '#':
        case '^':
            open.push_back(pProgram->size());
            pProgram->push_back({Op::Open, span.contents, span.chSigil == '^', 0, false});
            break;
        case '/':
            if (open.empty() || (*pProgram)[open.back()].text != span.contents) {
                *pProblem = QStringLiteral("the template closes a section it never opened (line %1)").arg(span.nLine);
                return false;
            }
            (*pProgram)[open.back()].nEnd = pProgram->size();
            open.pop_back();
            pProgram->push_back({Op::End, span.contents, false, 0, false});
            break;
        case '!':
        case '=':
            break;
        case '>':
            *pProblem = QStringLiteral("the template uses a partial (line %1)").arg(span.nLine);
            return false;
        default:
            pProgram->push_back({Op::Value, span.contents, false, 0, false});
            break;
        }
    }
    AddLiteral(strText.substr(nPos), pProgram);
    if (!open.empty()) {
        *pProblem = QStringLiteral("the template leaves a section open");
        return false;
    }
    MarkDroppableLines(pProgram);
    return true;
}

class Matcher
{
public:
    Matcher(const std::vector<Instr>& program, const std::string& strForm) : m_program(program), m_form(strForm) {}

    bool Run() { return StartLine(0, 0, 0); }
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

    // The output line being matched.
    struct Line
    {
        bool bDropped = false;  // assumed left out by the renderer: it consumes no form text
        bool bSection = false;  // a shown section's tag stands on it
        bool bBlank = true;     // its output so far is blanks only
    };

    bool TooDeep(int nDepth)
    {
        if (nDepth <= kDepthLimit)
            return false;
        m_nSteps = kStepBudget + 1;  // as irregular as an exhausted budget
        return true;
    }

    // A new output line: kept, or, where it may vanish, left out.
    bool StartLine(std::size_t ip, std::size_t pos, int nDepth)
    {
        if (ip < m_program.size() && m_program[ip].bLineDroppable)
            return Step(ip, pos, Line{}, nDepth + 1) || Step(ip, pos, Line{true, false, true}, nDepth + 1);
        return Step(ip, pos, Line{}, nDepth + 1);
    }

    bool Step(std::size_t ip, std::size_t pos, Line line, int nDepth)
    {
        if (TooDeep(nDepth))
            return false;
        while (ip < m_program.size()) {
            if (++m_nSteps > kStepBudget)
                return false;
            const Instr& instr = m_program[ip];
            switch (instr.op) {
            case Op::Literal:
                if (line.bDropped) {
                    if (!IsBlankText(instr.text))
                        return false;
                } else {
                    if (m_form.compare(pos, instr.text.size(), instr.text) != 0)
                        return false;
                    pos += instr.text.size();
                    line.bBlank = line.bBlank && IsBlankText(instr.text);
                    m_nFarthest = std::max(m_nFarthest, pos);
                }
                ++ip;
                break;
            case Op::Newline:
                if (line.bDropped ? !line.bSection : line.bSection && line.bBlank)
                    return false;
                if (!line.bDropped) {
                    if (m_form.compare(pos, instr.text.size(), instr.text) != 0)
                        return false;
                    pos += instr.text.size();
                    m_nFarthest = std::max(m_nFarthest, pos);
                }
                ++ip;
                if (ip < m_program.size() && m_program[ip].bLineDroppable)
                    return StartLine(ip, pos, nDepth);
                line = Line{};
                break;
            case Op::End:
                line.bSection = true;
                ++ip;
                break;
            case Op::Open: {
                const auto value = m_values.find(instr.text);
                const auto need = m_needs.find(instr.text);
                if (value == m_values.end() && need == m_needs.end())
                    return Decide(ip, pos, line, nDepth, true) || Decide(ip, pos, line, nDepth, false);
                const bool bEmpty = value != m_values.end() ? value->second.empty() : need->second == Need::Empty;
                const bool bShown = bEmpty == instr.bInverted;
                line.bSection = line.bSection || bShown;
                ip = bShown ? ip + 1 : instr.nEnd + 1;
                break;
            }
            case Op::Value: {
                const auto value = m_values.find(instr.text);
                if (value == m_values.end())
                    return line.bDropped ? Blank(ip, pos, line, nDepth) : Bind(ip, pos, line, nDepth);
                if (line.bDropped) {
                    if (!IsBlankText(value->second))
                        return false;
                } else {
                    if (m_form.compare(pos, value->second.size(), value->second) != 0)
                        return false;
                    pos += value->second.size();
                    line.bBlank = line.bBlank && IsBlankText(value->second);
                }
                ++ip;
                break;
            }
            }
        }
        // The last line has no break; left out, it is simply not there.
        if (line.bDropped ? !line.bSection : line.bSection && line.bBlank)
            return false;
        return pos == m_form.size();
    }

    // A section of a value not seen yet: shown or hidden, and the value
    // found later must agree.
    bool Decide(std::size_t ip, std::size_t pos, Line line, int nDepth, bool bShown)
    {
        const Instr& instr = m_program[ip];
        m_needs[instr.text] = (bShown != instr.bInverted) ? Need::NotEmpty : Need::Empty;
        line.bSection = line.bSection || bShown;
        if (Step(bShown ? ip + 1 : instr.nEnd + 1, pos, line, nDepth + 1))
            return true;
        m_needs.erase(instr.text);
        return false;
    }

    // A value first met on a line left out: all that is known is that it is
    // blank.
    bool Blank(std::size_t ip, std::size_t pos, Line line, int nDepth)
    {
        const std::string& strName = m_program[ip].text;
        const bool bNew = m_blank.insert(strName).second;
        if (Step(ip + 1, pos, line, nDepth + 1))
            return true;
        if (bNew)
            m_blank.erase(strName);
        return false;
    }

    // A value seen for the first time: the shortest text on this line that
    // lets the rest of the form follow the template.
    bool Bind(std::size_t ip, std::size_t pos, Line line, int nDepth)
    {
        const std::string& strName = m_program[ip].text;
        const auto need = m_needs.find(strName);
        const bool bMustBeBlank = m_blank.count(strName) != 0;
        std::size_t nLineEnd = m_form.find_first_of("\r\n", pos);
        if (nLineEnd == std::string::npos)
            nLineEnd = m_form.size();
        const Instr* pNext = ip + 1 < m_program.size() && m_program[ip + 1].op == Op::Literal ? &m_program[ip + 1]
                                                                                              : nullptr;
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
            if (need != m_needs.end() && bEmpty != (need->second == Need::Empty)) {
                if (!bEmpty)
                    return false;  // only the empty text was allowed
                continue;
            }
            const std::string strValue = m_form.substr(pos, nEnd - pos);
            const bool bBlank = IsBlankText(strValue);
            if (bMustBeBlank && !bBlank)
                return false;  // longer texts are not blank either
            m_values[strName] = strValue;
            Line after = line;
            after.bBlank = after.bBlank && bBlank;
            if (Step(ip + 1, nEnd, after, nDepth + 1))
                return true;
            m_values.erase(strName);
        }
        return false;
    }

    const std::vector<Instr>& m_program;
    const std::string& m_form;
    std::map<std::string, std::string> m_values;
    std::map<std::string, Need> m_needs;
    std::set<std::string> m_blank;  // values met only on lines left out
    long m_nSteps = 0;
    std::size_t m_nFarthest = 0;
};

// ---------------------------------------------------------------------------
// VX36 form

const char kBlockBelow[] = "===DONOT==MODIFY==LINES==BELOW===";
const char kBlockAbove[] = "===DONOT==MODIFY==LINES==ABOVE===";

QList<QByteArray> FormLines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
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
    for (int i = 2; i <= 5; ++i)
        *pWord = (*pWord << 8) | match.captured(i).toUInt(nullptr, 16);
    return true;
}

bool ReadNameLine(const QByteArray& line, const char* pszKey, QString* pName)
{
    const QByteArray prefix = QByteArray(pszKey) + ": ";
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
    if (!LineAfter(lines, pszPrefix, &rest) || rest.isEmpty() || rest.size() > 8)
        return false;
    bool bOk = false;
    *pValue = rest.toUInt(&bOk, 16);
    return bOk && std::all_of(rest.begin(), rest.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

void ReadStatedFields(const QList<QByteArray>& lines, VX36FormFields* pFields)
{
    // "Part No: <part>" is followed by the part description, or, for a map
    // word without one, directly by the customer code line.
    QByteArray rest;
    if (LineAfter(lines, "Part No: ", &rest)) {
        const int nCode = int(rest.indexOf("CUSTOMER CODE: "));
        QByteArray part = nCode >= 0 ? rest.left(nCode) : rest;
        for (const char* pszDescription : {"(64KB OTP + 8KB Flash)", "(72KB OTP)", "(48KB OTP)", "(72KB Flash)",
                                           "(48KB Flash)"})
            if (part.endsWith(pszDescription))
                part.chop(int(qstrlen(pszDescription)));
        pFields->strPartNo = QString::fromUtf8(part);
        if (nCode >= 0)
            rest = rest.mid(nCode + 15);
        else if (!LineAfter(lines, "CUSTOMER CODE: ", &rest))
            rest.clear();
        const QByteArray partPrefix = part + '-';
        if (rest.startsWith(partPrefix))
            pFields->strCustomerCode = QString::fromUtf8(rest.mid(partPrefix.size()));
    }
    if (LineAfter(lines, "CUSTOMER: ", &rest))
        pFields->strCustomerName = QString::fromUtf8(rest);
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
    const QByteArray last = file.mid(nFeed + 1);
    if (!last.startsWith("Encoding:")) {
        trailer.strProblem = QStringLiteral("the form has no trailer line");
        return trailer;
    }
    trailer.bPresent = true;
    const QRegularExpressionMatch match = TrailerPattern().match(QString::fromUtf8(last));
    if (nFeed < 1 || file.at(nFeed - 1) != '\r' || !match.hasMatch()) {
        trailer.strProblem = QStringLiteral("the trailer line is malformed: %1").arg(QString::fromUtf8(last.left(120)));
        return trailer;
    }
    trailer.bWellFormed = true;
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
    return FormLines(file).contains(QByteArray(kBlockBelow));
}

VX36FormFields ReadVX36Form(const QByteArray& file)
{
    VX36FormFields fields;
    const QList<QByteArray> lines = FormLines(file);
    fields.bBlockRead = ReadBlock(lines, &fields);
    ReadStatedFields(lines, &fields);
    return fields;
}
