#pragma once
// The family dialogs as the reference for the order layer's tables: each
// chip's dialog made in request mode from the chip's default words, its
// option controls set by a scripted user to given values, its words taken.

#include "ChipDefaults.h"
#include "ChipFacts.h"
#include "ChipItemRegistry.h"
#include "ConfigurationDlgTQ60.h"
#include "ConfigurationDlgVX31.h"
#include "ConfigurationDlgVX36F072.h"
#include "ConfigurationDlgVX43.h"
#include "ConfigurationDlgVX48.h"
#include "DialogDriver.h"
#include "DialogTemplate.h"
#include "FamilyDescription.h"
#include "FormInfo.h"
#include "ItemProperty.h"
#include "OrderCodec.h"
#include "TemplateFamilyFixture.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// A family dialog, released through its own face.
struct KestraRelease
{
    void operator()(I_Kestra* kestra) const { kestra->Release(); }
};
using KestraHandle = std::unique_ptr<I_Kestra, KestraRelease>;

// What differs between the families' dialogs: how one is made and its template.
struct FamilyDialogKind
{
    const char* familyKey;
    int templateId;
    std::function<DialogTemplate()> makeTemplate;
    std::function<KestraHandle(FormInfo*)> make;
};

inline const QList<FamilyDialogKind>& FamilyDialogKinds()
{
    static const QList<FamilyDialogKind> kinds = {
        {"TQ600", 26004, [] { return C_ConfigurationDlgTQ60::FamilyRow().makeTemplate(); },
         [](FormInfo* p) { return KestraHandle(new C_ConfigurationDlgTQ60(p)); }},
        {"VX31", 26002, [] { return C_ConfigurationDlgVX31::FamilyRow().makeTemplate(); },
         [](FormInfo* p) { return KestraHandle(new C_ConfigurationDlgVX31(p)); }},
        {"VX43", 26005, [] { return C_ConfigurationDlgVX43::FamilyRow().makeTemplate(); },
         [](FormInfo* p) { return KestraHandle(new C_ConfigurationDlgVX43(p)); }},
        {"VX48", 26003, [] { return C_ConfigurationDlgVX48::FamilyRow().makeTemplate(); },
         [](FormInfo* p) { return KestraHandle(new C_ConfigurationDlgVX48(p)); }},
        {"VX36", C_ConfigurationDlgVX36F072::kTemplateId, [] { return C_ConfigurationDlgVX36F072::Template(); },
         [](FormInfo* p) { return KestraHandle(new C_ConfigurationDlgVX36F072(p)); }},
    };
    return kinds;
}

inline const FamilyDialogKind& DialogKindOf(const QString& familyKey)
{
    for (const FamilyDialogKind& kind : FamilyDialogKinds())
        if (familyKey == QLatin1String(kind.familyKey))
            return kind;
    ADD_FAILURE() << "no dialog for family " << familyKey.toStdString();
    return FamilyDialogKinds().front();
}

class FamilyDialogFixture : public TemplateFamilyFixture
{
protected:
    // Every chip the bundled chip data offers, in its order.
    QStringList AvailableChips() const
    {
        C_ItemProperty root(QStringLiteral("AureloKestra"), ModulePath(QStringLiteral("ChipProperty.cfg")));
        int count = 0;
        const QString* names = root.GetStringList(QStringLiteral("AvailableChips"), &count);
        QStringList chips;
        for (int i = 0; names != nullptr && i < count; ++i)
            chips << names[i];
        return chips;
    }

    ChipFacts Facts(const QString& chip)
    {
        ChipFacts facts;
        QString error;
        EXPECT_TRUE(LoadChipFacts(chip, &facts, &error)) << error.toStdString();
        return facts;
    }

    // The value a control shows for the option: "0"/"1", the list's text,
    // the radio position, the edit's text; empty when nothing is chosen.
    static QString ControlValue(DialogDriver& d, const FamilyOption& option)
    {
        switch (option.kind)
        {
        case OptionKind::Check:
            return d.IsChecked(option.controlId) ? QStringLiteral("1") : QStringLiteral("0");
        case OptionKind::List:
            return d.SelectedItem(option.controlId);
        case OptionKind::Radio: {
            const std::vector<int> group = d.Dlg().GetTemplate()->RadioGroup(option.controlId);
            for (size_t i = 0; i < group.size(); ++i)
                if (d.IsChecked(group[i]))
                    return QString::number(i);
            return QString();
        }
        case OptionKind::Hex:
            break;
        }
        return d.Text(option.controlId);
    }

    // The user sets the control of the option to value, as a person would.
    static void SetControl(DialogDriver& d, const FamilyOption& option, const QString& value)
    {
        if (ControlValue(d, option) == value)
            return;
        switch (option.kind)
        {
        case OptionKind::Check:
            d.Click(option.controlId);
            break;
        case OptionKind::List:
            d.Select(option.controlId, value);
            break;
        case OptionKind::Radio:
            d.Click(d.Dlg().GetTemplate()->RadioGroup(option.controlId).at(size_t(value.toInt())));
            break;
        case OptionKind::Hex:
            // The edit types over its digits from the caret.
            d.SelectText(option.controlId, 0, 0);
            d.Type(option.controlId, value);
            break;
        }
        EXPECT_EQ(ControlValue(d, option), value) << option.key.toStdString();
    }

    // The request the application hands in for the chip: its default words
    // (and map words), with the fields of the options the dialog keeps out
    // of the user's reach (hidden lists) set to values.
    static FormInfo DefaultRequest(const FamilyDescription& family, const ChipFacts& chip, const DialogTemplate& tmpl,
                                   const OptionValues& values)
    {
        FormInfo info = MakeChipDefaults(GetChipItem(chip.name));
        info.strPartNo = chip.name;
        info.strCustomerName = QStringLiteral("Acme");
        info.strCustomerCode = QStringLiteral("C-17");
        for (const FamilyOption& option : family.options)
        {
            const ControlTemplate* control = tmpl.Find(option.controlId);
            const OptionChoice* choice = option.ChoiceOf(values.value(option.key));
            if (control != nullptr && !control->bVisible && choice != nullptr)
                info.dwConfig[option.word] = (info.dwConfig[option.word] & ~option.mask) | choice->field;
        }
        return info;
    }

    // The dialog's words after its user set every option of values (in the
    // order of the family's table) and the recompute ran once more; inspect
    // (may be empty) sees the dialog before it is closed.
    QList<quint32> DialogWords(const FamilyDescription& family, const ChipFacts& chip, const OptionValues& values,
                               const std::function<void(DialogDriver&, I_Kestra&)>& inspect = {})
    {
        const FamilyDialogKind& kind = DialogKindOf(family.key);
        const DialogTemplate tmpl = kind.makeTemplate();
        FormInfo info = DefaultRequest(family, chip, tmpl, values);
        KestraHandle dlg = kind.make(&info);
        EXPECT_TRUE(dlg->GetErrorText().isEmpty()) << dlg->GetErrorText().toStdString();
        const int recompute = family.Option(QStringLiteral("SecurityLock"))->controlId;
        RunAsUser(*dlg, kind.templateId, [&](DialogDriver& d) {
            // An option whose needed option is off has no say (its control
            // is disabled or shows a fixed text).
            for (const FamilyOption& option : family.options)
                if (values.contains(option.key) && tmpl.Find(option.controlId)->bVisible
                    && (option.requires.isEmpty() || values.value(option.requires) == QLatin1String("1")))
                    SetControl(d, option, values.value(option.key));
            // Twice: the option is back as it was, and the words are the
            // dialog's own (never the request's as handed in).
            d.Click(recompute);
            d.Click(recompute);
            if (inspect)
                inspect(d, *dlg);
        });
        quint32 words[2] = {0, 0};
        EXPECT_TRUE(dlg->GetConfigs(words, family.wordCount));
        return QList<quint32>(words, words + family.wordCount);
    }
};

inline std::string Hex(const QList<quint32>& words)
{
    QStringList texts;
    for (quint32 word : words)
        texts << QString::asprintf("0x%08X", word);
    return texts.join(QLatin1Char(' ')).toStdString();
}

inline std::string Describe(const OptionValues& values)
{
    QStringList texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts << it.key() + QLatin1Char('=') + it.value();
    return texts.join(QStringLiteral(", ")).toStdString();
}
