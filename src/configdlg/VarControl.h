#pragma once

#include <QString>
#include <QtGlobal>

class DataExchange;

// A binding between one dialog control, a member of the dialog that the
// data exchange fills from that control, and a bit field of a configuration
// word. A family dialog keeps its bindings in one ordered list and works
// through this interface only. Bindings never own the members or words they
// point at: those belong to the dialog.
class I_VarControl
{
public:
    enum VarType
    {
        VarTypeCheck = 0,   // check box  <-> int member
        VarTypeCombo = 1,   // drop-down list text <-> text member
        VarTypeString = 2,  // edit text <-> text member
        VarTypeRadio = 3,   // radio group index <-> int member
    };

    virtual ~I_VarControl() = default;

    virtual unsigned int GetControlId() const = 0;
    virtual int GetVarType() const = 0;
    // The int member (check box, radio group); null for the text kinds.
    virtual int* GetIntMember() const = 0;
    // The text member (combo box, text edit); null for the int kinds.
    virtual QString* GetStringMember() const = 0;
    // Writes the member into its field of the word; false leaves the word.
    virtual bool MemberToConfig() = 0;
    // Sets the member from its field of the word; false leaves the member.
    virtual bool ConfigToMember() = 0;
    // Sets the member from the profile file (section "GenformWizard").
    virtual bool LoadProfile() = 0;
    // Writes the member to the profile file; a binding without a profile
    // location writes nothing.
    virtual bool SaveProfile() = 0;
    // Moves the member to or from its control, in the direction of pDX.
    virtual void Exchange(DataExchange* pDX) = 0;
};

// Where a binding keeps its member in profile mode: a key of section
// "GenformWizard" of a profile file, with the value a missing key gives. A
// request-mode binding has an empty location: it reads nothing and writes
// nothing.
class C_VarProfileLocation
{
public:
    C_VarProfileLocation() = default;
    // strDefault is the text a missing key gives; an integer member reads
    // its leading integer (empty: 0).
    C_VarProfileLocation(const QString& strFile, const QString& strKey, const QString& strDefault = QString());

    bool IsSet() const { return !m_strFile.isEmpty(); }
    const QString& File() const { return m_strFile; }
    const QString& Section() const { return m_strSection; }
    const QString& Key() const { return m_strKey; }
    const QString& Default() const { return m_strDefault; }

    // Without a location each of these leaves member and file alone.
    // An integer member: the leading integer of the value, the default when
    // it is missing; written back as signed decimal text.
    void Load(int* pMember) const;
    void Save(const int* pMember) const;
    // A text member: the value cut to 255 characters, the default when it is
    // missing.
    void Load(QString* pMember) const;
    void Save(const QString* pMember) const;

private:
    QString m_strFile;
    QString m_strSection;
    QString m_strKey;
    QString m_strDefault;
};

// Holds what every binding has: the control, its kind, the member it fills
// and where that member is kept in profile mode, and moves the member to and
// from the profile (an integer as decimal text, a text as it is). The
// conversions and the exchange are left to the kinds.
class C_VarControlBase : public I_VarControl
{
public:
    unsigned int GetControlId() const override { return m_nControlId; }
    int GetVarType() const override { return m_nVarType; }
    int* GetIntMember() const override { return m_pIntMember; }
    QString* GetStringMember() const override { return m_pStringMember; }
    bool LoadProfile() override;
    bool SaveProfile() override;

protected:
    // Exactly one of pIntMember and pStringMember is given.
    C_VarControlBase(unsigned int nControlId, int nVarType, int* pIntMember, QString* pStringMember,
                     const C_VarProfileLocation& profile)
        : m_nControlId(nControlId), m_nVarType(nVarType),
          m_pIntMember(pIntMember), m_pStringMember(pStringMember), m_profile(profile)
    {
    }

private:
    unsigned int m_nControlId;
    int m_nVarType;
    int* m_pIntMember;
    QString* m_pStringMember;
    C_VarProfileLocation m_profile;
};

// Position of the lowest set bit of a (nonzero) mask, and its number of set
// bits: the field of a binding is (word & mask) >> shift.
int MaskShift(quint32 dwMask);
int MaskBitCount(quint32 dwMask);

// Moves one binding's member to or from its control through the binding's
// own Exchange: check box state (DDX_Check), combo selected text
// (DDX_CBStringExact), edit text (DDX_Text), or the index of the checked
// button of the radio group that begins at the control (DDX_Radio, -1 when
// none is checked). A null binding is skipped.
void DDX_VarControl(DataExchange* pDX, I_VarControl* pVar);
