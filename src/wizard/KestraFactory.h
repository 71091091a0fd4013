#pragma once

#include <QString>

#include <type_traits>

struct FormInfo;
class I_ItemProperty;
class I_Kestra;

// One row of the factory's family table: the family name a chip's item must
// answer IsA with, and how its dialog is built in each mode. A family whose
// dialog does not exist yet has null creators and ends every run with
// "Fail to create Kestra.".
struct KestraFamily
{
    using RequestCreator = I_Kestra* (*)(FormInfo* pFormInfo);
    using ProfileCreator = I_Kestra* (*)(const QString& strPartNo, const QString& strProfileFile);

    const char* pszFamily;
    RequestCreator fromRequest;
    ProfileCreator fromProfile;

    // The row of a family dialog class Dlg: built from the request, or from
    // the part number and the profile file (a dialog whose profile
    // constructor takes the part number only gets just that).
    template <class Dlg>
    static constexpr KestraFamily Of(const char* pszFamily)
    {
        return {pszFamily, &FromRequest<Dlg>, &FromProfile<Dlg>};
    }
    static constexpr KestraFamily Pending(const char* pszFamily) { return {pszFamily, nullptr, nullptr}; }

private:
    template <class Dlg>
    static I_Kestra* FromRequest(FormInfo* pFormInfo)
    {
        return new Dlg(pFormInfo);
    }
    template <class Dlg>
    static I_Kestra* FromProfile(const QString& strPartNo, const QString& strProfileFile)
    {
        if constexpr (std::is_constructible_v<Dlg, const QString&, const QString&>)
            return new Dlg(strPartNo, strProfileFile);
        else
            return new Dlg(strPartNo);
    }
};

// Picks and builds the configuration dialog of a chip's family. The caller
// owns the answer and ends it with Release.
class KestraFactory
{
public:
    // Request mode: the chip is pFormInfo->strPartNo and the dialog is built
    // from the request. Null without a usable chip item, for a chip of no
    // known family and for a null request.
    static I_Kestra* CreateKestra(FormInfo* pFormInfo);
    // Profile mode: the dialog takes its options from the profile file.
    static I_Kestra* CreateKestra(const QString& strPartNo, const QString& strProfileFile);

    // The family the item belongs to: the first of "VX36", "VX31", "VX48",
    // "VX43", "TQ600" that the item answers IsA with; null when none.
    static const char* FamilyOf(I_ItemProperty* pItem);

    // Whether the family (a name of ChipFamilyNames()) has its dialog yet.
    static bool HasDialog(const QString& strFamily);
};
