// The options file reader of kestra-order on arbitrary text, for a chip of
// each family (the first byte picks it; the rest is the file).
//
// The reader either refuses with a message that names the file and leaves
// the values alone, or gives only options the chip lets a file change, in
// their own spellings. What it gives reads back the same when written out
// as an options file again, the file on disk answers as the text does, and
// the words the values encode to are a fixed point of decoding and encoding.

#include "ChipDescription.h"
#include "FuzzSupport.h"
#include "ModuleInfo.h"
#include "OptionsFile.h"
#include "OrderCodec.h"

#include <vector>

namespace {

const char* const kChips[] = {"TQ600A16", "TQ600B128", "VX31A64D", "VX31B32F", "VX43E64A",
                              "VX43F256C", "VX48G128",  "VX36U16A"};

const std::vector<ChipDescription>& Chips()
{
    static const std::vector<ChipDescription> chips = [] {
        SetModuleFolderForTesting(QStringLiteral(KESTRA_MODULE_DIR));
        std::vector<ChipDescription> list;
        for (const char* name : kChips) {
            ChipDescription chip;
            QString error;
            if (!DescribeChip(QLatin1String(name), &chip, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                FUZZ_CHECK(false);
            }
            list.push_back(chip);
        }
        return list;
    }();
    return chips;
}

// What a value the reader gives must be: the option's own spelling.
bool IsOwnSpelling(const FamilyOption& option, const QString& value)
{
    if (option.kind == OptionKind::Hex)
        return NormalizedHex(value) == value;
    const OptionChoice* choice = option.ChoiceOf(value);
    return choice != nullptr && choice->value == value;
}

QByteArray OptionsText(const OptionValues& values)
{
    QByteArray text = QByteArray("[") + kOptionsSection + "]\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return text;
}

void CheckValues(const ChipDescription& chip, const OptionValues& values)
{
    const QList<const FamilyOption*> choosable = ChoosableOptions(*chip.family, chip.facts);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FamilyOption* option = chip.family->Option(it.key());
        FUZZ_CHECK(option != nullptr && option->key == it.key());
        FUZZ_CHECK(choosable.contains(option));
        FUZZ_CHECK(IsOwnSpelling(*option, it.value()));
    }
}

void CheckEncoding(const ChipDescription& chip, const OptionValues& values)
{
    OrderIssues issues;
    const QList<quint32> words = Encode(*chip.family, chip.facts, values, &issues);
    FUZZ_CHECK(words.size() == chip.family->wordCount);
    const OptionValues decoded = Decode(*chip.family, chip.facts, words);
    OrderIssues again;
    FUZZ_CHECK(Encode(*chip.family, chip.facts, decoded, &again) == words);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const ChipDescription& chip = Chips()[data[0] % std::size(kChips)];
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString name = QStringLiteral("fuzz.ini");

    const OptionValues untouched{{QStringLiteral("untouched"), QStringLiteral("yes")}};
    OptionValues values = untouched;
    QString error;
    const bool read = ParseOptionsText(text, name, *chip.family, chip.facts, &values, &error);

    // The file on disk answers as its text does.
    const QString path = WriteFile(FreshFolder(), name, text);
    OptionValues fromFile = untouched;
    QString fileError;
    FUZZ_CHECK(ReadOptionsFile(path, *chip.family, chip.facts, &fromFile, &fileError) == read);
    FUZZ_CHECK(fromFile == values);
    FUZZ_CHECK(fileError == (read ? QString() : path + error.mid(name.size())));

    if (!read) {
        FUZZ_CHECK(values == untouched);
        FUZZ_CHECK(error.startsWith(name + QLatin1Char(':')));
        return 0;
    }
    CheckValues(chip, values);
    OptionValues reread;
    QString rereadError;
    FUZZ_CHECK(ParseOptionsText(OptionsText(values), name, *chip.family, chip.facts, &reread, &rereadError));
    FUZZ_CHECK(reread == values);
    CheckEncoding(chip, values);
    return 0;
}
