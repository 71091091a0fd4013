/*
 * Finds the mustache tags of a template and rewrites the template ahead of the real parser.
 * ScanTemplateSpans does the finding, and the tag list, the nesting check and both rewriting steps
 * work from its spans. Spans are byte offsets, so they hold only for the exact text they were
 * scanned from; a rewritten text must be scanned again. Text moved out into values comes back only
 * if the caller stores each one under its TextValueName.
 */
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
    // The shortest usable form is "=a b=", five characters.
    if (strContents.size() < 5 || strContents.back() != '=')
        return;
    // "=<% %>=" becomes "<% %>"; the space at index 2 splits it into "<%" and "%>".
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

bool IsSigil(char ch)
{
    return ch == '#' || ch == '^' || ch == '/' || ch == '!' || ch == '=' || ch == '>' || ch == '&';
}

// Tags that render nothing in place and so may stand alone on a line.
bool IsStandaloneKind(char chSigil)
{
    return chSigil == '#' || chSigil == '^' || chSigil == '/' || chSigil == '!' || chSigil == '=';
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

} // namespace

int LineOfOffset(const std::string& strText, std::size_t nPos)
{
    nPos = std::min(nPos, strText.size());
    return 1 + static_cast<int>(std::count(strText.begin(), strText.begin() + static_cast<std::ptrdiff_t>(nPos), '\n'));
}

std::vector<TemplateTagSpan> ScanTemplateSpans(const std::string& strText)
{
    std::vector<TemplateTagSpan> spans;
    std::string strBegin = kBraceBegin;
    std::string strEnd = kBraceEnd;
    std::size_t nPos = 0;
    // Line breaks are counted up to here; each round adds only those since the previous tag's
    // start, which takes in breaks inside that tag and counts none twice.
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
        // An unclosed tag ends the scan; the spans found before it are still returned.
        if (nClose == std::string::npos)
            break;
        // Must be worked out before ApplyDelimiterTag runs: strClose refers to strEnd itself, so
        // its length can change with the delimiters.
        nPos = nClose + strClose.size();

        TemplateTagSpan span;
        span.nBegin = nStart;
        span.nEnd = nPos;
        span.nLine = nLine;
        std::string strContents = kainjow::mustache::trim(strText.substr(nContents, nClose - nContents));
        if (bTriple) {
            // The triple form takes no further sigil: {{{#a}}} is the name "#a", not a section.
            span.chSigil = '{';
        } else if (!strContents.empty() && IsSigil(strContents[0])) {
            span.chSigil = strContents[0];
            // New delimiters count from the next tag on, as the search resumes behind this one.
            if (span.chSigil == '=')
                ApplyDelimiterTag(strContents, strBegin, strEnd);
            strContents = kainjow::mustache::trim(strContents.substr(1));
        }
        span.contents = std::move(strContents);
        spans.push_back(std::move(span));
    }
    return spans;
}

std::vector<TemplateTag> ScanTemplateTags(const std::string& strText)
{
    std::vector<TemplateTag> tags;
    for (const TemplateTagSpan& span : ScanTemplateSpans(strText)) {
        TemplateTag tag;
        tag.nLine = span.nLine;
        tag.name = span.contents;
        switch (span.chSigil) {
        case '=':
        case '!':
        case '/':
            // Goes on with the next span, so these three kinds never reach the list.
            continue;
        case '#': tag.kind = TemplateTag::Section; break;
        case '^': tag.kind = TemplateTag::InvertedSection; break;
        case '>': tag.kind = TemplateTag::Partial; break;
        // Plain names, '&' and the triple form keep the kind a new TemplateTag has.
        default: break;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

SectionNesting DeepestSectionNesting(const std::vector<TemplateTagSpan>& spans)
{
    SectionNesting deepest;
    int nDepth = 0;
    for (const TemplateTagSpan& span : spans) {
        if (span.chSigil == '#' || span.chSigil == '^') {
            // Strictly greater, so the line reported is that of the first tag to reach the
            // greatest depth.
            if (++nDepth > deepest.nDepth)
                deepest = {nDepth, span.nLine};
        } else if (span.chSigil == '/' && nDepth > 0) {
            // Names are not compared, and a closing tag with nothing open is ignored, so the depth
            // cannot go below zero.
            --nDepth;
        }
    }
    return deepest;
}

std::string WithoutStandaloneTagLines(const std::string& strText, const std::vector<TemplateTagSpan>& spans)
{
    std::string strOut;
    strOut.reserve(strText.size());
    auto span = spans.begin();
    std::size_t nLineStart = 0;
    while (nLineStart < strText.size()) {
        const std::size_t nFeed = strText.find('\n', nLineStart);
        const std::size_t nNext = nFeed == std::string::npos ? strText.size() : nFeed + 1;
        std::size_t nContentEnd = nFeed == std::string::npos ? strText.size() : nFeed;
        if (nContentEnd > nLineStart && strText[nContentEnd - 1] == '\r')
            --nContentEnd;

        // Relies on spans being in text order. A tag begun on an earlier line is passed over; its
        // closing delimiter is not blank, so the line it ends on is copied as it stands.
        while (span != spans.end() && span->nBegin < nLineStart)
            ++span;
        // The line qualifies when its tags lie wholly on it, are all of a kind
        // that renders nothing, and only blanks lie between them.
        std::string strTags;
        bool bStandalone = false;
        std::size_t nPos = nLineStart;
        for (auto it = span; it != spans.end() && it->nBegin < nContentEnd; ++it) {
            if (it->nEnd > nContentEnd || !IsStandaloneKind(it->chSigil)
                || !std::all_of(strText.begin() + static_cast<std::ptrdiff_t>(nPos),
                                strText.begin() + static_cast<std::ptrdiff_t>(it->nBegin), IsBlank)) {
                // An earlier tag may have set this: in "{{#T.A}}{{T.B}}" the first sets it and the
                // second clears it, so the line is copied whole.
                bStandalone = false;
                break;
            }
            strTags.append(strText, it->nBegin, it->nEnd - it->nBegin);
            nPos = it->nEnd;
            bStandalone = true;
        }
        // "  {{#T.A}}  \r\n" leaves just "{{#T.A}}", without blanks or line break. A line with no
        // tags fails the first test and is copied with its break.
        if (bStandalone
            && std::all_of(strText.begin() + static_cast<std::ptrdiff_t>(nPos),
                           strText.begin() + static_cast<std::ptrdiff_t>(nContentEnd), IsBlank))
            strOut += strTags;
        else
            strOut.append(strText, nLineStart, nNext - nLineStart);
        nLineStart = nNext;
    }
    return strOut;
}

std::string TextValueName(std::size_t i)
{
    // The leading control character keeps these names apart from ordinary table names in the same
    // root object. There is no dot, which mustache would read as a step into an object.
    return "\x01" + std::to_string(i);
}

std::optional<std::string> TemplateWithTextAsValues(const std::string& strText,
                                                    const std::vector<TemplateTagSpan>& spans,
                                                    std::vector<std::string>* texts)
{
    texts->clear();
    std::string strOut;
    // Each run of text between tags, split at the line breaks.
    const auto takeText = [&](std::size_t nBegin, std::size_t nEnd) {
        // "ab\ncd" becomes two value tags with the break between them, and texts gets "ab" and
        // "cd". Breaks stay in the template, and an empty run, as between '\r' and '\n', makes no
        // value.
        while (nBegin < nEnd) {
            const std::size_t nBreak = std::min(strText.find_first_of("\r\n", nBegin), nEnd);
            if (nBreak > nBegin) {
                // The name is made before the text is added, so that value i is texts[i].
                strOut += kBraceBegin + TextValueName(texts->size()) + kBraceEnd;
                texts->push_back(strText.substr(nBegin, nBreak - nBegin));
            }
            if (nBreak < nEnd)
                strOut += strText[nBreak];
            nBegin = nBreak + 1;
        }
    };
    std::size_t nPos = 0;
    for (const TemplateTagSpan& span : spans) {
        // The value tags are written with the standard braces, which would not be tags after a
        // delimiter change. On this return texts may already hold earlier runs, so it has meaning
        // only together with a returned template.
        if (span.chSigil == '=')
            return std::nullopt;
        takeText(nPos, span.nBegin);
        strOut.append(strText, span.nBegin, span.nEnd - span.nBegin);
        nPos = span.nEnd;
    }
    // A tag opened after the last whole one is never closed: the parser is
    // to see it, and say so.
    if (strText.find(kBraceBegin, nPos) != std::string::npos)
        return std::nullopt;
    takeText(nPos, strText.size());
    return strOut;
}
