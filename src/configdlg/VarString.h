#pragma once

#include "VarControl.h"

#include <functional>

// Text to word: takes the member's text and the current word, gives the new word.
using VarToWordConverter = std::function<quint32(const QString& strText, quint32 dwWord)>;
// Word to text.
using VarToTextConverter = std::function<QString(quint32 dwWord)>;

// An edit's text. With converters it also moves to and from a configuration
// word; without them it only takes part in data exchange and the profile.
class C_VarString : public C_VarControlBase
{
public:
    // Only stores what it is given; pConfig may be null when the text has no
    // word. The profile location's default is the text a missing key gives.
    C_VarString(unsigned int nControlId, QString* pMember, quint32* pConfig,
                const C_VarProfileLocation& profile = {});

    // An empty function removes that converter.
    void SetConverters(VarToWordConverter toWord, VarToTextConverter toText);

    bool MemberToConfig() override;
    bool ConfigToMember() override;
    void Exchange(DataExchange* pDX) override;

private:
    quint32* m_pConfig;
    VarToWordConverter m_toWord;
    VarToTextConverter m_toText;
};
