#pragma once

#include <QString>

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

// Lists the named tags of a template in the order they appear (section ends
// and comments left out), following delimiter changes ({{=<% %>=}}) the way
// the renderer does. The template must already have parsed without error.
std::vector<TemplateTag> ScanTemplateTags(const std::string& strText);

// 1-based line of byte offset nPos in strText.
int LineOfOffset(const std::string& strText, std::size_t nPos);
