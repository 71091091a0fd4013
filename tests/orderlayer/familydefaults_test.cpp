// What an order applies for a key it does not give: the values the chip's
// own default words select, for every option of every chip, and the words
// those values make are the dialog's own for the chip's default request.

#include "FamilyDialogRunner.h"

#include "ChipFamilies.h"

namespace {

class FamilyDefaultsTest : public FamilyDialogFixture
{
};

} // namespace

TEST_F(FamilyDefaultsTest, EveryDefaultIsWhatTheChipsDefaultWordsSelect)
{
    const QStringList chips = AvailableChips();
    ASSERT_FALSE(chips.isEmpty());
    for (const QString& chipName : chips)
    {
        SCOPED_TRACE(chipName.toStdString());
        const ChipFacts chip = Facts(chipName);
        const FamilyDescription& family = *FindFamily(chip.family);
        const OptionValues defaults = DefaultValues(family, chip);
        // The dialog opened on the default request shows these values; its
        // words after a recompute are the normalised default words.
        OptionValues shown;
        const QList<quint32> normalised = DialogWords(family, chip, {}, [&](DialogDriver& d, I_Kestra&) {
            for (const FamilyOption& option : family.options)
                if (d.IsEnabled(option.controlId) && option.kind != OptionKind::Hex)
                    shown.insert(option.key, ControlValue(d, option));
        });
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(defaults.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(defaults.keys(), Decode(family, chip, normalised).keys());

        OrderIssues issues;
        EXPECT_EQ(Hex(Encode(family, chip, {}, &issues)), Hex(normalised));
        EXPECT_TRUE(issues.isEmpty());
        // Giving the listed default of an option changes nothing.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(Hex(Encode(family, chip, {{it.key(), it.value()}}, &issues)), Hex(normalised));
            EXPECT_TRUE(issues.isEmpty()) << issues.value(0).text.toStdString();
        }
    }
}

// The chip of the issue: an empty options file keeps BOD at 4.6 V.
TEST_F(FamilyDefaultsTest, AnEmptyOptionsFileGivesTheChipsDefaultWords)
{
    const ChipFacts chip = Facts(QStringLiteral("VX31B32F"));
    OrderIssues issues;
    EXPECT_EQ(Hex(Encode(*FindFamily(chip.family), chip, {}, &issues)), Hex({0xFFFFFF7Fu, 0x000FFFFFu}));
    EXPECT_EQ(DefaultValues(*FindFamily(chip.family), chip).value(QStringLiteral("BodVoltage")), QStringLiteral("4.6V"));
}

// The chip data as the dialogs read it, and damage named, never read as a
// size of 0xFFFFFFFF or a word of 0.
TEST_F(FamilyDefaultsTest, ChipFactsAreReadOrTheDamageIsNamed)
{
    WriteFile(ModulePath(QStringLiteral("ChipProperty.cfg")),
              "[VX31]\nLdRomSize=4096\nDefaultCfg={0xFFFFFF7F, 0x000FFFFF}\n"
              "[VX36]\nApRomSize=73728\nDefaultCfg={0xFFFFFFFF}\nDefaultMap={0xFFFFFFFF, 0xFFFFFFFE}\n"
              "[GOOD]\nISA=[VX31]\nApRomSize=0x8000\nHasEmbeddedSPIF=1\nEmbeddedSPIFSize=4194304\nCustomerCodeChip=GD\n"
              "[NOAPROM]\nISA=[VX31]\n"
              "[BADSIZE]\nISA=[VX31]\nApRomSize=4M\n"
              "[NOSPISIZE]\nISA=[VX31]\nApRomSize=0x8000\nHasEmbeddedSPIF=1\n"
              "[BADWORD]\nISA=[VX31]\nApRomSize=0x8000\nDefaultCfg={0xFFFFFF7F, zz}\n"
              "[ONEWORD]\nISA=[VX31]\nApRomSize=0x8000\nDefaultCfg={0xFFFFFF7F}\n"
              "[VX36OK]\nISA=[VX36]\n"
              "[VX36NOMAP]\nISA=[VX36]\nDefaultMap={0xFFFFFFFF}\n"
              "[NOFAMILY]\nApRomSize=0x8000\n"
              "[BASES]\nISA=[VX31]\nApRomSize=0x8000\nLdRomBase=0x100000\nDataFlashBase=0x1F000\n"
              "[BADBASE]\nISA=[VX31]\nApRomSize=0x8000\nSpiFlashBase=high\n");
    ResetChipItemRegistryForTesting();

    ChipFacts facts;
    QString error;
    ASSERT_TRUE(LoadChipFacts(QStringLiteral("GOOD"), &facts, &error)) << error.toStdString();
    EXPECT_EQ(facts.family, QStringLiteral("VX31"));
    EXPECT_EQ(facts.apromSize, 0x8000u);
    EXPECT_EQ(facts.ldromSize, 4096u);
    EXPECT_TRUE(facts.hasSpiFlash);
    EXPECT_EQ(facts.spiFlashSize, 524288u);
    EXPECT_EQ(facts.defaultWords, (QList<quint32>{0xFFFFFF7Fu, 0x000FFFFFu}));
    EXPECT_EQ(facts.customerCodeChip, QStringLiteral("GD"));
    // No base stated: a HEX or ELF image starts at its lowest address.
    EXPECT_EQ(facts.ldromBase, -1);
    EXPECT_EQ(facts.dataFlashBase, -1);
    EXPECT_EQ(facts.spiFlashBase, -1);

    ASSERT_TRUE(LoadChipFacts(QStringLiteral("BASES"), &facts, &error)) << error.toStdString();
    EXPECT_EQ(facts.ldromBase, 0x100000);
    EXPECT_EQ(facts.dataFlashBase, 0x1F000);
    EXPECT_EQ(facts.spiFlashBase, -1);

    ASSERT_TRUE(LoadChipFacts(QStringLiteral("VX36OK"), &facts, &error)) << error.toStdString();
    EXPECT_EQ(facts.ldromSize, 0u);  // a family without LDROM may leave it out
    EXPECT_EQ(facts.mapWords, (QList<quint32>{0xFFFFFFFFu, 0xFFFFFFFEu}));
    EXPECT_EQ(facts.customerCodeChip, QStringLiteral("VX36OK"));

    const struct
    {
        const char* chip;
        const char* named;  // what the error must name
    } cases[] = {
        {"NOAPROM", "\"ApRomSize\""},
        {"BADSIZE", "\"ApRomSize\""},
        {"NOSPISIZE", "\"EmbeddedSPIFSize\""},
        {"BADWORD", "\"DefaultCfg\""},
        {"ONEWORD", "\"DefaultCfg\""},
        {"VX36NOMAP", "\"DefaultMap\""},
        {"NOFAMILY", "no chip family"},
        {"BADBASE", "\"SpiFlashBase\""},
        {"MISSING", "Fail to load chip info MISSING"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chip);
        error.clear();
        EXPECT_FALSE(LoadChipFacts(QString::fromLatin1(c.chip), &facts, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("4194304")));
    }
}

TEST_F(FamilyDefaultsTest, FamiliesComeInTheOrderChipsAreTestedAgainstThem)
{
    QStringList keys;
    for (const FamilyDescription* family : FamilyDescriptions())
        keys << family->key;
    EXPECT_EQ(keys, ChipFamilyNames());
    EXPECT_EQ(FindFamily(QStringLiteral("vx43")), FindFamily(QStringLiteral("VX43")));
    EXPECT_EQ(FindFamily(QStringLiteral("TQ60")), nullptr);
    EXPECT_EQ(FindFamily(QStringLiteral("VX31"))->Option(QStringLiteral("bodvoltage"))->key, QStringLiteral("BodVoltage"));
    EXPECT_EQ(FindFamily(QStringLiteral("VX31"))->Option(QStringLiteral("BodVoltage"))->ChoiceOf(QStringLiteral("4.6v"))->field,
              0x03C00000u);
    EXPECT_EQ(OrderImageLabel(OrderImage::DataFlash), QStringLiteral("Data Flash"));
    EXPECT_EQ(OrderImageLabel(OrderImage::SpiFlash), QStringLiteral("SPI Flash"));
}
