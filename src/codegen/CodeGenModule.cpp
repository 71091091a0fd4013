#include "CodeGenModule.h"

#include "TemplateTags.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringList>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mustache = kainjow::mustache;

namespace {

// Far beyond any real form (a few KB, sections two deep); checked before
// parsing, since the parser's memory grows with the square of the nesting.
constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;
constexpr int kMaxSectionNesting = 64;
// A name quoted in an error is cut to this many bytes.
constexpr std::size_t kMaxQuotedName = 64;

// Cuts the quoted part of a parser message ("Unclosed section \"X\"") so a
// hostile name cannot flood the error text; never inside a UTF-8 sequence.
std::string ShortenQuoted(const std::string& strText)
{
    const auto nOpen = strText.find('"');
    const auto nClose = strText.rfind('"');
    if (nOpen == std::string::npos || nClose <= nOpen || nClose - nOpen - 1 <= kMaxQuotedName)
        return strText;
    std::size_t nCut = nOpen + 1 + kMaxQuotedName;
    while (nCut > nOpen + 1 && (static_cast<unsigned char>(strText[nCut]) & 0xC0) == 0x80)
        --nCut;
    return strText.substr(0, nCut) + "..." + strText.substr(nClose);
}

// The parser reports byte offsets ("Unclosed section \"X\" at 42"); authors
// need lines. The suffix is taken apart by hand: a regular expression over a
// long message runs out of stack.
QString DescribeSyntaxError(const std::string& strMessage, const std::string& strTemplate)
{
    static const std::string kAt = " at ";
    const auto nAt = strMessage.rfind(kAt);
    const auto nDigits = nAt == std::string::npos ? strMessage.size() : nAt + kAt.size();
    const bool bOffset = nDigits < strMessage.size() && nDigits + 20 > strMessage.size()
                         && std::all_of(strMessage.begin() + static_cast<std::ptrdiff_t>(nDigits), strMessage.end(),
                                        [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!bOffset)
        return QString::fromStdString(ShortenQuoted(strMessage));
    const auto nOffset = static_cast<std::size_t>(std::stoull(strMessage.substr(nDigits)));
    return QStringLiteral("%1 at line %2")
        .arg(QString::fromStdString(ShortenQuoted(strMessage.substr(0, nAt))))
        .arg(LineOfOffset(strTemplate, nOffset));
}

bool IsUtf8(const std::string& strText)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString strDecoded = decoder(QByteArrayView(strText.data(), static_cast<qsizetype>(strText.size())));
    Q_UNUSED(strDecoded);
    return !decoder.hasError();
}

// An empty value is false, so that {{#T.Key}}..{{/T.Key}} shows only when the
// value is set and {{^T.Key}}..{{/T.Key}} only when it is empty.
mustache::data ValueData(const QString& strValue)
{
    if (strValue.isEmpty())
        return mustache::data(mustache::data::type::bool_false);
    return mustache::data(strValue.toStdString());
}

} // namespace

void C_CodeGenModule::Release()
{
    delete this;
}

I_CodeGenTable* C_CodeGenModule::NewTable()
{
    try {
        m_tables.push_back(std::make_unique<C_CodeGenTable>());
        return m_tables.back().get();
    } catch (...) {
        return nullptr;
    }
}

void C_CodeGenModule::AddTable(const char16_t* name, I_CodeGenTable* table)
{
    if (!name || !table)
        return;
    const auto owned = std::find_if(m_tables.begin(), m_tables.end(),
                                    [table](const auto& p) { return p.get() == table; });
    if (owned == m_tables.end())
        return;
    m_named[QString::fromUtf16(name)] = owned->get();
}

int C_CodeGenModule::Render(const char* templateText, const char16_t* outputPath, const char16_t* templateName)
{
    m_strError.clear();
    m_strTemplateName = templateName && *templateName ? QString::fromUtf16(templateName) : QStringLiteral("template");
    try {
        if (!templateText)
            return Fail(QStringLiteral("no template text"));
        if (!outputPath || !*outputPath)
            return Fail(QStringLiteral("no output path"));
        std::string strOutput;
        if (!RenderToText(templateText, strOutput))
            return 0;
        return WriteWhole(QString::fromUtf16(outputPath), strOutput) ? 1 : 0;
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("internal error: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return Fail(QStringLiteral("internal error"));
    }
}

const char16_t* C_CodeGenModule::GetErrorText()
{
    return reinterpret_cast<const char16_t*>(m_strError.utf16());
}

bool C_CodeGenModule::RenderToText(const std::string& strTemplate, std::string& strOutput)
{
    if (strTemplate.size() > kMaxTemplateBytes)
        return Fail(QStringLiteral("the template is larger than %1 bytes").arg(kMaxTemplateBytes));
    if (!IsUtf8(strTemplate))
        return Fail(QStringLiteral("the template is not UTF-8 text"));
    const std::vector<TemplateTagSpan> spans = ScanTemplateSpans(strTemplate);
    const SectionNesting nesting = DeepestSectionNesting(spans);
    if (nesting.nDepth > kMaxSectionNesting)
        return Fail(QStringLiteral("sections nested deeper than %1 levels (line %2)")
                        .arg(kMaxSectionNesting)
                        .arg(nesting.nLine));
    // The renderer keeps the line break of a hidden section's standalone
    // lines; cut those lines down to their tags first, so that they vanish
    // as the template guide says. Cutting only drops blanks around tags, so
    // the template is parsed once, as cut (its text taken out into values,
    // which the parser reads far faster); only a template that fails is
    // parsed as written, to report the error against its own lines.
    const std::string strCut = WithoutStandaloneTagLines(strTemplate, spans);
    std::vector<std::string> texts;
    const std::optional<std::string> textAsValues = TemplateWithTextAsValues(strCut, ScanTemplateSpans(strCut), &texts);
    mustache::mustache tmpl(textAsValues ? *textAsValues : strCut);
    if (!tmpl.is_valid() && textAsValues) {
        // The error as the cut template gives it.
        texts.clear();
        tmpl = mustache::mustache(strCut);
    }
    if (!tmpl.is_valid()) {
        mustache::mustache written(strTemplate);
        if (!written.is_valid())
            return Fail(
                QStringLiteral("syntax error: %1").arg(DescribeSyntaxError(written.error_message(), strTemplate)));
        return Fail(QStringLiteral("syntax error: %1").arg(QString::fromStdString(ShortenQuoted(tmpl.error_message()))));
    }
    // The renderer shows a name it cannot resolve as nothing; a form with a
    // silently empty field must not leave here.
    if (!CheckNames(strTemplate))
        return false;

    mustache::data root(mustache::data::type::object);
    for (const auto& [strName, pTable] : m_named) {
        mustache::data table(mustache::data::type::object);
        for (auto it = pTable->Values().constBegin(); it != pTable->Values().constEnd(); ++it)
            table.set(it.key().toStdString(), ValueData(it.value()));
        root.set(strName.toStdString(), table);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        root.set(TextValueName(i), mustache::data(texts[i]));
    // Forms are plain text: values appear exactly as typed.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    tmpl.render(root, [&strOutput](const std::string& s) { strOutput += s; });
    if (!tmpl.is_valid())
        return Fail(QStringLiteral("render error: %1").arg(QString::fromStdString(tmpl.error_message())));
    return true;
}

// Every name must be Table.Key of an added table; partials have nothing to
// come from.
bool C_CodeGenModule::CheckNames(const std::string& strTemplate)
{
    QStringList unknown;
    QStringList other;
    for (const TemplateTag& tag : ScanTemplateTags(strTemplate)) {
        const QString strName = QString::fromStdString(tag.name);
        const QString strWhere = QStringLiteral(" (line %1)").arg(tag.nLine);
        if (tag.kind == TemplateTag::Partial) {
            other << QStringLiteral("partial %1 is not supported").arg(strName) + strWhere;
            continue;
        }
        if (strName.isEmpty()) {
            other << QStringLiteral("empty tag") + strWhere;
            continue;
        }
        const QStringList parts = strName.split(QLatin1Char('.'));
        const auto table = parts.size() == 2 ? m_named.find(parts[0]) : m_named.end();
        if (table == m_named.end() || !table->second->Lookup(parts[1], nullptr))
            unknown << strName + strWhere;
    }
    if (!unknown.isEmpty())
        other.prepend((unknown.size() == 1 ? QStringLiteral("unknown value ") : QStringLiteral("unknown values "))
                      + unknown.join(QStringLiteral(", ")));
    return other.isEmpty() || Fail(other.join(QStringLiteral("; ")));
}

// A new file beside strPath, "<path>.XXXXXX", made with the mode a new file
// gets (0666 under the umask), or the mode of the file it will replace.
int C_CodeGenModule::CreateBeside(const QByteArray& path, QByteArray* temporary)
{
    struct stat old {};
    const bool replaces = ::stat(path.constData(), &old) == 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The system generator: the global one seeds itself first, which
        // costs more than the whole form.
        *temporary = path + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        const int fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && replaces)
            ::fchmod(fd, old.st_mode & 07777);
        return fd;
    }
    return -1;
}

// Written beside the target and renamed over it, so the form is either
// complete or untouched. Not synced: whoever keeps the form (the order
// writer) syncs its own copy, and most renders are read back and removed.
bool C_CodeGenModule::WriteWhole(const QString& strPath, const std::string& strOutput)
{
    // A link is written through, as a plain write would: the link stays.
    const QFileInfo info(strPath);
    const QByteArray path = QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : strPath);
    QByteArray temporary;
    const int fd = CreateBeside(path, &temporary);
    if (fd < 0)
        return Fail(QStringLiteral("cannot write %1: %2").arg(strPath, QString::fromLocal8Bit(std::strerror(errno))));
    std::size_t done = 0;
    int cause = 0;
    while (done < strOutput.size() && cause == 0) {
        const ssize_t n = ::write(fd, strOutput.data() + done, strOutput.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cause = n < 0 ? errno : ENOSPC;
        else
            done += std::size_t(n);
    }
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        cause = errno;
    if (cause == 0)
        return true;
    ::unlink(temporary.constData());
    return Fail(QStringLiteral("cannot write %1: %2").arg(strPath, QString::fromLocal8Bit(std::strerror(cause))));
}

bool C_CodeGenModule::Fail(const QString& strProblem)
{
    m_strError = m_strTemplateName + QStringLiteral(": ") + strProblem;
    return false;
}

I_CodeGenModule* NewCodeGenModule()
{
    return new C_CodeGenModule();
}
