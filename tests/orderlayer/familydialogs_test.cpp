// The family tables against the family dialogs: for every chip of the chip
// data, the words the dialog in request mode makes when its user sets the
// option controls are the words Encode makes of the same values, Decode
// names the values back, and the form values are the dialog's.

#include "FamilyDialogRunner.h"

#include "Order.h"

namespace {

// One value of every option at a time from the defaults, the base at two
// places, a few combinations and the watchdog pair. An option that needs
// another gets it on.
QList<OptionValues> CasesOf(const FamilyDescription& family, const ChipFacts& chip)
{
    const OptionValues defaults = DefaultValues(family, chip);
    auto withNeeds = [&](const FamilyOption& option, OptionValues values) {
        if (!option.requires.isEmpty())
            values.insert(option.requires, QStringLiteral("1"));
        return values;
    };
    QList<OptionValues> cases = {OptionValues()};
    OptionValues first;
    OptionValues last;
    for (const FamilyOption& option : family.options)
    {
        if (!defaults.contains(option.key))
            continue;  // not offered on this part
        if (option.kind == OptionKind::Hex)
        {
            const quint32 align = quint32(family.dataFlash.alignment);
            const quint32 middle = chip.apromSize / 2 / align * align;
            for (quint32 base : {middle, chip.apromSize})
                cases.append(withNeeds(option, {{option.key, QString::asprintf("%08X", base)}}));
            continue;
        }
        for (const OptionChoice& choice : option.choices)
            if (choice.value != defaults.value(option.key))
                cases.append(withNeeds(option, {{option.key, choice.value}}));
        first.insert(option.key, option.choices.first().value);
        last = withNeeds(option, last);
        last.insert(option.key, option.choices.last().value);
    }
    cases << first << last;
    // Data flash on takes a base inside the APROM (alone it is refused).
    const QString& enable = family.dataFlash.enableKey;
    for (OptionValues& values : cases)
        if (values.value(enable) == QLatin1String("1") && !values.contains(family.dataFlash.baseKey))
            values.insert(family.dataFlash.baseKey,
                          QString::asprintf("%08X", chip.apromSize / 4 / quint32(family.dataFlash.alignment)
                                                        * quint32(family.dataFlash.alignment)));
    if (family.Option(QStringLiteral("WatchDogPowerDown")) != nullptr)
        cases << OptionValues{{QStringLiteral("WatchDog"), QStringLiteral("1")},
                              {QStringLiteral("WatchDogPowerDown"), QStringLiteral("0")}}
              << OptionValues{{QStringLiteral("WatchDog"), QStringLiteral("1")},
                              {QStringLiteral("WatchDogPowerDown"), QStringLiteral("1")}};
    return cases;
}

// The values of an order: the defaults with the given ones over them.
OptionValues Applied(const OptionValues& defaults, const OptionValues& given)
{
    OptionValues values = defaults;
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// Only the options that count: one whose needed option is off says nothing.
OptionValues Counting(const FamilyDescription& family, const OptionValues& values)
{
    OptionValues counting;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        const FamilyOption* option = family.Option(it.key());
        if (option != nullptr && (option->requires.isEmpty() || values.value(option->requires) == QLatin1String("1")))
            counting.insert(it.key(), it.value());
    }
    return counting;
}

// The family keys of the dialog's value table: those after the shared ones.
FormValueList FamilyFormValues(const FormValueList& all)
{
    FormValueList family;
    bool after = false;
    for (const auto& value : all)
    {
        if (after)
            family.append(value);
        after = after || value.first == QLatin1String("OptDataFlashSize");
    }
    return family;
}

class FamilyDialogsTest : public FamilyDialogFixture
{
};

} // namespace

TEST_F(FamilyDialogsTest, EncodeMakesTheDialogsWordsForEveryValueOfEveryChip)
{
    const QStringList chips = AvailableChips();
    ASSERT_EQ(chips.size(), 18);
    int checked = 0;
    for (const QString& chipName : chips)
    {
        SCOPED_TRACE(chipName.toStdString());
        const ChipFacts chip = Facts(chipName);
        const FamilyDescription* family = FindFamily(chip.family);
        ASSERT_NE(family, nullptr);
        const OptionValues defaults = DefaultValues(*family, chip);
        for (const OptionValues& given : CasesOf(*family, chip))
        {
            SCOPED_TRACE(Describe(given));
            const OptionValues values = Applied(defaults, given);
            FormValueList dialogForm;
            const QList<quint32> dialogWords =
                DialogWords(*family, chip, values, [&](DialogDriver&, I_Kestra& dlg) {
                    if (auto* templateDlg = dynamic_cast<C_ConfigurationDlgBase*>(&dlg))
                        dialogForm = FamilyFormValues(templateDlg->FormValues());
                });
            OrderIssues issues;
            const QList<quint32> words = Encode(*family, chip, given, &issues);
            EXPECT_EQ(Hex(words), Hex(dialogWords));
            EXPECT_TRUE(issues.isEmpty()) << issues.value(0).text.toStdString();
            EXPECT_EQ(Describe(Counting(*family, Decode(*family, chip, words))), Describe(Counting(*family, values)));
            if (family->addFormValues != nullptr)
            {
                FormValueList form;
                family->addFormValues(Order(), Decode(*family, chip, words), &form);
                EXPECT_EQ(form, dialogForm);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 18 * 10);
}

// The tables say what the dialogs show: every caption, list text and radio
// button of an option is the control's own.
TEST_F(FamilyDialogsTest, TheTablesNameWhatTheDialogsShow)
{
    for (const FamilyDialogKind& kind : FamilyDialogKinds())
    {
        SCOPED_TRACE(kind.familyKey);
        const FamilyDescription* family = FindFamily(QString::fromLatin1(kind.familyKey));
        ASSERT_NE(family, nullptr);
        const DialogTemplate tmpl = kind.makeTemplate();
        for (const FamilyOption& option : family->options)
        {
            SCOPED_TRACE(option.key.toStdString());
            const ControlTemplate* control = tmpl.Find(option.controlId);
            ASSERT_NE(control, nullptr);
            if (option.kind == OptionKind::Check)
            {
                EXPECT_EQ(VisibleCaption(control->strCaption), option.caption);
            }
            if (option.kind == OptionKind::Radio)
            {
                const std::vector<int> group = tmpl.RadioGroup(option.controlId);
                ASSERT_EQ(int(group.size()), option.choices.size());
                for (size_t i = 0; i < group.size(); ++i)
                {
                    EXPECT_EQ(VisibleCaption(tmpl.Find(group[i])->strCaption), option.choices[int(i)].text);
                }
            }
        }
    }
}

// The lists of every dialog hold exactly the texts of the table's values.
TEST_F(FamilyDialogsTest, ListTextsAreTheDialogsItems)
{
    for (const QString& chipName : {QStringLiteral("TQ600A16"), QStringLiteral("VX31A64D"), QStringLiteral("VX43E64A"),
                                    QStringLiteral("VX48G128"), QStringLiteral("VX36F072"), QStringLiteral("VX36F065")})
    {
        SCOPED_TRACE(chipName.toStdString());
        const ChipFacts chip = Facts(chipName);
        const FamilyDescription& family = *FindFamily(chip.family);
        DialogWords(family, chip, DefaultValues(family, chip), [&](DialogDriver& d, I_Kestra&) {
            for (const FamilyOption& option : family.options)
            {
                if (option.kind != OptionKind::List)
                    continue;
                QStringList texts;
                for (const OptionChoice& choice : option.choices)
                    texts << choice.text;
                EXPECT_EQ(d.Items(option.controlId), texts) << option.key.toStdString();
            }
        });
    }
}
