#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A tag of a template that refers to something by name.
struct TemplateTag
{
    enum Kind { Value, Section, InvertedSection, Partial };
    Kind kind = Value;
    std::string name; // as written, trimmed: "ChipConfig.PartNo"
    int nLine = 1;    // 1-based line of the tag's opening delimiter
};

// Every tag of a template as the scanner finds it, delimiter changes included.
struct TemplateTagSpan
{
    std::size_t nBegin = 0; // offset of the opening delimiter
    std::size_t nEnd = 0;   // offset just past the closing delimiter
    // '#', '^', '/', '!', '=', '>', '&'; '{' for {{{name}}}; '\0' for a plain value.
    char chSigil = '\0';
    std::string contents;   // trimmed, without the sigil
    int nLine = 1;
};

// The tags in the order they appear, following delimiter changes
// ({{=<% %>=}}) the way the renderer does. Scanning stops at a tag that is
// never closed.
std::vector<TemplateTagSpan> ScanTemplateSpans(const std::string& strText);

// Lists the named tags of a template in the order they appear (section ends
// and comments left out). The template must already have parsed without error.
std::vector<TemplateTag> ScanTemplateTags(const std::string& strText);

// The deepest nesting of sections (opened with # or ^, closed with /), and
// the line where it is first reached.
struct SectionNesting
{
    int nDepth = 0;
    int nLine = 1;
};
SectionNesting DeepestSectionNesting(const std::vector<TemplateTagSpan>& spans);

// The template with every line that holds nothing but blanks and section,
// comment or delimiter tags cut down to those tags, so that the line and its
// line break vanish whether a section is shown or not.
std::string WithoutStandaloneTagLines(const std::string& strText, const std::vector<TemplateTagSpan>& spans);

// The template with each run of text between tags and line breaks taken out
// into a value: the run becomes the value tag {{<TextValueName(i)>}}, its
// text (*texts)[i]. The parser makes a piece of every word and blank of the
// text it reads, which costs far more than the tags; a run as one value
// renders the same bytes, and the line breaks stay in the template, so the
// renderer's lines (and its rule for lines that hold only section tags and
// blanks) are the same. Nothing when the template changes its delimiters or
// holds a tag it never closes, where the template is parsed as it is. spans
// are those of strText.
std::optional<std::string> TemplateWithTextAsValues(const std::string& strText,
                                                    const std::vector<TemplateTagSpan>& spans,
                                                    std::vector<std::string>* texts);

// The name of the value that holds run i: no tag of a template names it, as
// a template's names are Table.Key.
std::string TextValueName(std::size_t i);

// 1-based line of byte offset nPos in strText.
int LineOfOffset(const std::string& strText, std::size_t nPos);
