#include "TemplateTags.h"

#include <kainjow/mustache.hpp>

#include <algorithm>

namespace {

const std::string kBraceBegin = "{{";
const std::string kBraceEnd = "}}";
const std::string kTripleEnd = "}}}";

// "{{=<% %>=}}" contents without the braces: "=<% %>=". Leaves the delimiters
// alone when the tag is malformed; the renderer has rejected those already.
void ApplyDelimiterTag(const std::string& strContents, std::string& strBegin, std::string& strEnd)
{
    if (strContents.size() < 5 || strContents.back() != '=')
        return;
    const std::string strInner = kainjow::mustache::trim(strContents.substr(1, strContents.size() - 2));
    const auto nSpace = strInner.find(' ');
    if (nSpace == std::string::npos)
        return;
    const auto nSecond = strInner.find_first_not_of(' ', nSpace + 1);
    if (nSecond == std::string::npos)
        return;
    strBegin = strInner.substr(0, nSpace);
    strEnd = strInner.substr(nSecond);
}

} // namespace

int LineOfOffset(const std::string& strText, std::size_t nPos)
{
    nPos = std::min(nPos, strText.size());
    return 1 + static_cast<int>(std::count(strText.begin(), strText.begin() + static_cast<std::ptrdiff_t>(nPos), '\n'));
}

std::vector<TemplateTag> ScanTemplateTags(const std::string& strText)
{
    std::vector<TemplateTag> tags;
    std::string strBegin = kBraceBegin;
    std::string strEnd = kBraceEnd;
    std::size_t nPos = 0;
    std::size_t nLinePos = 0;
    int nLine = 1;

    for (;;) {
        const std::size_t nStart = strText.find(strBegin, nPos);
        if (nStart == std::string::npos)
            break;
        nLine += static_cast<int>(std::count(strText.begin() + static_cast<std::ptrdiff_t>(nLinePos),
                                             strText.begin() + static_cast<std::ptrdiff_t>(nStart), '\n'));
        nLinePos = nStart;

        std::size_t nContents = nStart + strBegin.size();
        // Only the brace delimiters have the triple form {{{name}}}.
        const bool bTriple = strBegin == kBraceBegin && strEnd == kBraceEnd && nContents < strText.size()
                             && strText[nContents] == '{';
        if (bTriple)
            ++nContents;
        const std::string& strClose = bTriple ? kTripleEnd : strEnd;
        const std::size_t nClose = strText.find(strClose, nContents);
        if (nClose == std::string::npos)
            break;
        nPos = nClose + strClose.size();

        const std::string strContents = kainjow::mustache::trim(strText.substr(nContents, nClose - nContents));
        TemplateTag tag;
        tag.nLine = nLine;
        if (bTriple) {
            tag.name = strContents;
            tags.push_back(tag);
            continue;
        }
        const char chSigil = strContents.empty() ? '\0' : strContents[0];
        switch (chSigil) {
        case '=':
            ApplyDelimiterTag(strContents, strBegin, strEnd);
            continue;
        case '!':
        case '/':
            continue;
        case '#': tag.kind = TemplateTag::Section; break;
        case '^': tag.kind = TemplateTag::InvertedSection; break;
        case '>': tag.kind = TemplateTag::Partial; break;
        case '&': break;
        default:
            tag.name = strContents;
            tags.push_back(tag);
            continue;
        }
        tag.name = kainjow::mustache::trim(strContents.substr(1));
        tags.push_back(tag);
    }
    return tags;
}
