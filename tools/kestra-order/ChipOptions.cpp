#include "ChipOptions.h"

#include "ChipDefaults.h"
#include "ChipItemRegistry.h"
#include "Dialog.h"
#include "DialogDriver.h"
#include "DialogTemplate.h"
#include "FormInfo.h"
#include "I_Kestra.h"
#include "IniDocument.h"
#include "IniProfile.h"
#include "ItemProperty.h"
#include "KestraFactory.h"
#include "ScriptedHands.h"
#include "TemplateFamilyDlg.h"
#include "VarCombo.h"
#include "VarControl.h"
#include "headless/ScriptedUi.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const QString kSection = QStringLiteral("GenformWizard");

QList<quint32> HexList(I_ItemProperty* pItem, const char* pszKey)
{
    int nCount = 0;
    const QString* pValues = pItem->GetStringList(QString::fromLatin1(pszKey), &nCount);
    QList<quint32> words;
    for (int i = 0; pValues && i < nCount; ++i)
        words.append(ParseHexWord(pValues[i]));
    return words;
}

// The text a user reads for a control: its own caption, or for a list or an
// edit the nearest label before it in the template.
QString CaptionOf(const DialogTemplate& tmpl, int nID, bool bLabel = false)
{
    QString strLabel;
    for (const ControlTemplate& control : tmpl.controls) {
        if (control.nID == nID)
            return control.strCaption.isEmpty() || bLabel ? strLabel : control.strCaption;
        if ((control.kind == ControlKind::Static || control.kind == ControlKind::GroupBox)
            && !control.strCaption.isEmpty())
            strLabel = control.strCaption;
    }
    return strLabel;
}

QString Plain(QString strCaption)
{
    // "&&" shows one ampersand, a single "&" marks the access key.
    strCaption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    strCaption.remove(QLatin1Char('&'));
    strCaption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return strCaption.trimmed();
}

C_TemplateFamilyDlg* TemplateDialog(I_Kestra* pKestra)
{
    return dynamic_cast<C_TemplateFamilyDlg*>(pKestra);
}

// The words after one binding wrote its member for one value.
QList<quint32> WordsFor(C_TemplateFamilyDlg& dlg, I_VarControl& var, const QString& strValue)
{
    if (int* pInt = var.GetIntMember())
        *pInt = strValue.toInt();
    else if (QString* pText = var.GetStringMember())
        *pText = strValue;
    var.MemberToConfig();
    return {dlg.Config0(), dlg.Config1()};
}

// The values an option is tried with: its own, or for an edit two that
// differ in every bit.
QStringList ProbesOf(const ChipOption& option)
{
    if (!option.IsFreeText())
        return option.values;
    return {QStringLiteral("0"), QStringLiteral("FFFFFFFF")};
}

// Sets option nOption to strValue the way the family does and answers the
// words then.
using SetOption = std::function<QList<quint32>(int nOption, const QString& strValue)>;

// Which bits of which word option nOption sets: the bits that change between
// its values, each written by the family's own conversion, with every other
// option at its default and then with each other option in turn at each of
// its values. So an option whose bits only move while another one is on (a
// power-down that only counts with its watchdog) still owns them. Every
// option is left at its default. nWord is the first word with bits.
void FindBits(QList<ChipOption>& options, int nOption, int nWordCount, const SetOption& set)
{
    ChipOption& option = options[nOption];
    const QStringList probes = ProbesOf(option);
    if (probes.size() < 2)
        return;
    QList<quint32> diff(nWordCount, 0);
    const auto tryValues = [&] {
        const QList<quint32> first = set(nOption, probes.first());
        for (int i = 1; i < probes.size(); ++i) {
            const QList<quint32> words = set(nOption, probes.at(i));
            for (int w = 0; w < nWordCount && w < words.size() && w < first.size(); ++w)
                diff[w] |= words.at(w) ^ first.at(w);
        }
    };
    // Every option back at its default: a dialog may move others with one.
    const auto defaults = [&] {
        for (int i = 0; i < options.size(); ++i)
            set(i, options.at(i).strDefault);
    };
    tryValues();
    defaults();
    for (int nOther = 0; nOther < options.size(); ++nOther) {
        if (nOther == nOption)
            continue;
        const ChipOption& other = options.at(nOther);
        for (const QString& strValue : ProbesOf(other))
            if (strValue != other.strDefault) {
                set(nOther, strValue);
                tryValues();
                defaults();
            }
    }
    for (int w = 0; w < nWordCount && option.nWord < 0; ++w)
        if (diff.at(w) != 0) {
            option.nWord = w;
            option.dwMask = diff.at(w);
        }
}

QString MemberValue(const I_VarControl& var)
{
    if (const int* pInt = var.GetIntMember())
        return QString::number(*pInt);
    if (const QString* pText = var.GetStringMember())
        return *pText;
    return QString();
}

// The key the binding keeps its member under: what it writes into an empty
// profile file.
QString KeyOf(I_VarControl& var, const QString& strProfile)
{
    QFile::remove(strProfile);
    var.SaveProfile();
    QFile file(strProfile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    C_IniDocument doc;
    doc.Parse(file.readAll());
    const QStringList keys = doc.KeyNames(kSection);
    return keys.isEmpty() ? QString() : keys.first();
}

ChipOption DescribeBinding(const C_TemplateFamilyDlg& dlg, I_VarControl& var, const QString& strProfile)
{
    const DialogTemplate* pTmpl = dlg.GetTemplate();
    ChipOption option;
    option.nControlId = int(var.GetControlId());
    option.nKind = var.GetVarType();
    option.strDefault = MemberValue(var);
    // A radio group is named by its label, each button by its own caption.
    option.strCaption = pTmpl ? Plain(CaptionOf(*pTmpl, option.nControlId,
                                                option.nKind == I_VarControl::VarTypeRadio))
                              : QString();
    switch (option.nKind) {
    case I_VarControl::VarTypeCheck:
        option.values = {QStringLiteral("0"), QStringLiteral("1")};
        option.valueTexts = {QStringLiteral("unchecked"), QStringLiteral("checked")};
        break;
    case I_VarControl::VarTypeCombo:
        if (const auto* pCombo = dynamic_cast<const C_VarCombo*>(&var))
            option.values = option.valueTexts = pCombo->Items();
        break;
    case I_VarControl::VarTypeRadio:
        if (pTmpl) {
            const std::vector<int> group = pTmpl->RadioGroup(option.nControlId);
            for (size_t i = 0; i < group.size(); ++i) {
                option.values.append(QString::number(i));
                option.valueTexts.append(Plain(CaptionOf(*pTmpl, group[i])));
            }
        }
        break;
    default:  // an edit: free text, hexadecimal where it holds bits
        break;
    }
    option.strKey = KeyOf(var, strProfile);
    return option;
}

QList<ChipMemory> MemoriesOf(I_ItemProperty* pItem)
{
    const quint32 nAprom = pItem->GetUInt(QStringLiteral("ApRomSize"));
    return {
        {QStringLiteral("APROM"), true, nAprom},
        {QStringLiteral("LDROM"), pItem->GetBool(QStringLiteral("LDROM")) != 0,
         pItem->GetUInt(QStringLiteral("LdRomSize"))},
        {QStringLiteral("Data Flash"), pItem->GetBool(QStringLiteral("HasDataFlash")) != 0, nAprom},
        {QStringLiteral("SPI Flash"), pItem->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0,
         pItem->GetUInt(QStringLiteral("EmbeddedSPIFSize")) / 8},
    };
}


// ---- Families without a binding table: read through their dialog --------
//
// The dialog runs on the headless backend and a scripted user tries every
// option control: the bits a control changes (alone and beside each value of
// every other control) are the bits it sets, and the profile key whose saved
// value follows the control is its key (the dialog saves its profile when OK
// gets past the customer fields).

int WordCountOf(I_Kestra& kestra)
{
    quint32 words[16];
    for (int n = 1; n <= 2; ++n)
        if (kestra.GetConfigs(words, n))
            return n;
    return 0;
}

QList<quint32> KestraWords(I_Kestra& kestra, int nCount)
{
    quint32 words[16];
    QList<quint32> list;
    if (nCount > 0 && kestra.GetConfigs(words, nCount))
        for (int i = 0; i < nCount; ++i)
            list.append(words[i]);
    return list;
}

// The option controls of a template: check boxes, lists and the first
// button of each radio group; the part list is the chip itself.
QList<const ControlTemplate*> OptionControls(const DialogTemplate& tmpl)
{
    QList<const ControlTemplate*> controls;
    int nLastGroup = -1;
    for (const ControlTemplate& control : tmpl.controls) {
        if (control.nID == IDC_PART_LIST)
            continue;
        if (control.kind == ControlKind::RadioButton) {
            const std::vector<int> group = tmpl.RadioGroupOf(control.nID);
            if (!group.empty() && group.front() != nLastGroup) {
                nLastGroup = group.front();
                controls.append(tmpl.Find(group.front()));
            }
        } else if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::ComboList) {
            controls.append(&control);
        }
    }
    return controls;
}

QString ControlValue(DialogDriver& d, const ChipOption& option)
{
    switch (option.nKind) {
    case I_VarControl::VarTypeCheck:
        return d.IsChecked(option.nControlId) ? QStringLiteral("1") : QStringLiteral("0");
    case I_VarControl::VarTypeCombo:
        return d.SelectedItem(option.nControlId);
    case I_VarControl::VarTypeRadio: {
        const std::vector<int> group = d.Dlg().GetTemplate()->RadioGroup(option.nControlId);
        for (size_t i = 0; i < group.size(); ++i)
            if (d.IsChecked(group[i]))
                return QString::number(i);
        return QString();
    }
    default:
        return d.Text(option.nControlId);
    }
}

void SetControlValue(DialogDriver& d, const ChipOption& option, const QString& strValue)
{
    if (ControlValue(d, option) == strValue)
        return;
    switch (option.nKind) {
    case I_VarControl::VarTypeCheck:
        d.Click(option.nControlId);
        break;
    case I_VarControl::VarTypeCombo:
        d.Select(option.nControlId, strValue);
        break;
    case I_VarControl::VarTypeRadio: {
        const std::vector<int> group = d.Dlg().GetTemplate()->RadioGroup(option.nControlId);
        if (strValue.toUInt() < group.size())
            d.Click(group[strValue.toUInt()]);
        break;
    }
    default:
        break;
    }
}

ChipOption OptionOfControl(DialogDriver& d, const DialogTemplate& tmpl, const ControlTemplate& control)
{
    ChipOption option;
    option.nControlId = control.nID;
    if (control.kind == ControlKind::CheckBox) {
        option.nKind = I_VarControl::VarTypeCheck;
        option.strCaption = Plain(control.strCaption);
        option.values = {QStringLiteral("0"), QStringLiteral("1")};
        option.valueTexts = {QStringLiteral("unchecked"), QStringLiteral("checked")};
    } else if (control.kind == ControlKind::ComboList) {
        option.nKind = I_VarControl::VarTypeCombo;
        option.strCaption = Plain(CaptionOf(tmpl, control.nID, true));
        option.values = option.valueTexts = d.Items(control.nID);
    } else {
        option.nKind = I_VarControl::VarTypeRadio;
        option.strCaption = Plain(CaptionOf(tmpl, control.nID, true));
        const std::vector<int> group = tmpl.RadioGroup(control.nID);
        for (size_t i = 0; i < group.size(); ++i) {
            option.values.append(QString::number(i));
            option.valueTexts.append(Plain(CaptionOf(tmpl, group[i])));
        }
    }
    option.strDefault = ControlValue(d, option);
    return option;
}

QMap<QString, QString> ProfileValues(const QString& strProfile)
{
    QMap<QString, QString> values;
    QFile file(strProfile);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    C_IniDocument doc;
    doc.Parse(file.readAll());
    for (const QString& strKey : doc.KeyNames(kSection))
        values.insert(strKey, ProfileGetString(kSection, strKey, QString(), strProfile));
    return values;
}

// Runs the dialog of pKestra with the script; the dialog is cancelled after it.
void RunScripted(I_Kestra& kestra, const std::function<void(DialogDriver&)>& script)
{
    ScriptedUi ui;
    ui.OnDialog(dynamic_cast<Dialog&>(kestra).GetTemplateId(), [&](DialogDriver& d) {
        script(d);
        if (d.IsOpen())
            d.PressEsc();
    });
    kestra.Run(true);
}

bool DescribeByDialog(I_Kestra& kestra, const QString& strProfile, ChipDescription* pChip)
{
    pChip->nWordCount = WordCountOf(kestra);
    if (pChip->nWordCount == 0)
        return false;
    RunScripted(kestra, [&](DialogDriver& d) {
        const DialogTemplate& tmpl = *d.Dlg().GetTemplate();
        const QList<QPair<int, QString>> texts = {{IDC_CUSTOMER_NAME, d.Text(IDC_CUSTOMER_NAME)},
                                                  {IDC_CUSTOMER_CODE, d.Text(IDC_CUSTOMER_CODE)},
                                                  {IDC_FORM_FILE_PATH, d.Text(IDC_FORM_FILE_PATH)}};
        // OK then stops at the empty form file location, after the save.
        TypeOver(d, IDC_CUSTOMER_NAME, QStringLiteral("\x01name"));
        TypeOver(d, IDC_CUSTOMER_CODE, QStringLiteral("\x01code"));
        TypeOver(d, IDC_FORM_FILE_PATH, QString());
        auto save = [&] {
            QFile::remove(strProfile);
            d.Click(IDOK);
            return ProfileValues(strProfile);
        };
        const QMap<QString, QString> base = save();
        QStringList mapped;
        QList<int> enabled;  // the options the user can change on this part
        for (const ControlTemplate* pControl : OptionControls(tmpl)) {
            ChipOption option = OptionOfControl(d, tmpl, *pControl);
            if (d.IsEnabled(option.nControlId)) {
                for (const QString& strValue : option.values) {
                    if (strValue == option.strDefault)
                        continue;
                    SetControlValue(d, option, strValue);
                    const QMap<QString, QString> saved = save();
                    for (auto it = saved.cbegin(); option.strKey.isEmpty() && it != saved.cend(); ++it)
                        if (base.value(it.key()) != it.value() && !mapped.contains(it.key()))
                            option.strKey = it.key();
                }
                SetControlValue(d, option, option.strDefault);
                enabled.append(pChip->options.size());
            } else {
                option.strCaption += QStringLiteral(" (disabled for this part)");
            }
            if (!option.strKey.isEmpty())
                mapped.append(option.strKey);
            pChip->options.append(option);
        }
        // The bits: each control the user can change, tried by the user.
        QList<ChipOption> controls;
        for (int i : enabled)
            controls.append(pChip->options.at(i));
        const SetOption set = [&](int nOption, const QString& strValue) {
            SetControlValue(d, controls.at(nOption), strValue);
            return KestraWords(kestra, pChip->nWordCount);
        };
        for (int i = 0; i < controls.size(); ++i) {
            FindBits(controls, i, pChip->nWordCount, set);
            pChip->options[enabled.at(i)] = controls.at(i);
        }
        // A list the part does not offer still keeps its key: the one whose
        // saved text is one of its items.
        for (ChipOption& option : pChip->options)
            for (auto it = base.cbegin(); option.strKey.isEmpty() && option.nKind == I_VarControl::VarTypeCombo
                                          && it != base.cend(); ++it)
                if (!mapped.contains(it.key()) && option.values.contains(it.value())) {
                    option.strKey = it.key();
                    mapped.append(it.key());
                }
        // What is left are the texts: the three edits typed above, and keys
        // of options this part does not offer (their controls are disabled).
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            if (mapped.contains(it.key()))
                continue;
            ChipOption option;
            option.nKind = I_VarControl::VarTypeString;
            option.strKey = it.key();
            const int nEdit = it.value() == QLatin1String("\x01name")   ? IDC_CUSTOMER_NAME
                              : it.value() == QLatin1String("\x01code") ? IDC_CUSTOMER_CODE
                              : it.value().isEmpty()                    ? IDC_FORM_FILE_PATH
                                                                        : 0;
            for (const auto& [nID, strText] : texts)
                if (nID == nEdit) {
                    option.nControlId = nID;
                    option.strDefault = strText;
                    option.strCaption = Plain(CaptionOf(tmpl, nID, true));
                }
            if (nEdit == 0) {
                option.strDefault = it.value();
                option.strCaption = QStringLiteral("(not offered on this part)");
            }
            pChip->options.append(option);
        }
    });
    return true;
}

bool DecodeByDialog(I_Kestra& kestra, const ChipDescription& chip, QList<DecodedOption>* pDecoded)
{
    pDecoded->clear();
    RunScripted(kestra, [&](DialogDriver& d) {
        for (const ChipOption& option : chip.options)
            if (option.nWord >= 0)
                pDecoded->append({option, ControlValue(d, option)});
    });
    return true;
}
} // namespace

QString ChipOption::TextOf(const QString& strValue) const
{
    const int i = values.indexOf(strValue);
    return (i >= 0 && i < valueTexts.size()) ? valueTexts.at(i) : strValue;
}

bool DescribeChip(const QString& strChip, ChipDescription* pDescription, QString* pError)
{
    I_ItemProperty* pItem = GetChipItem(strChip);
    const char* pszFamily = pItem && pItem->IsValid() ? KestraFactory::FamilyOf(pItem) : nullptr;
    if (pszFamily == nullptr) {
        *pError = QStringLiteral("unknown chip %1").arg(strChip);
        return false;
    }
    ChipDescription chip;
    chip.strChip = strChip;
    chip.strFamily = QString::fromLatin1(pszFamily);
    chip.memories = MemoriesOf(pItem);
    chip.defaultConfig = HexList(pItem, "DefaultCfg");
    chip.defaultMap = HexList(pItem, "DefaultMap");

    // The family dialog in profile mode on an empty profile: its members
    // then hold the defaults, and each binding shows its own key and bits.
    QTemporaryDir dir;
    const QString strProfile = dir.filePath(QStringLiteral("options.ini"));
    KestraPtr pKestra(KestraFactory::CreateKestra(strChip, strProfile));
    C_TemplateFamilyDlg* pDlg = TemplateDialog(pKestra.get());
    if (pKestra && pDlg == nullptr && dir.isValid() && DescribeByDialog(*pKestra, strProfile, &chip)) {
        *pDescription = chip;
        return true;
    }
    if (!dir.isValid() || pDlg == nullptr) {
        *pError = QStringLiteral("chip %1 (family %2) has no option table to read").arg(strChip, chip.strFamily);
        return false;
    }
    pDlg->Run(false);  // completes construction; nothing is shown
    chip.nWordCount = 2;
    const auto& vars = pDlg->VarControls();
    for (const std::unique_ptr<I_VarControl>& pVar : vars)
        chip.options.append(DescribeBinding(*pDlg, *pVar, strProfile));
    const SetOption set = [&](int nOption, const QString& strValue) {
        return WordsFor(*pDlg, *vars[size_t(nOption)], strValue);
    };
    for (int i = 0; i < chip.options.size(); ++i)
        FindBits(chip.options, i, chip.nWordCount, set);
    *pDescription = chip;
    return true;
}

// Per word, the bits that lie outside every option.
static bool CoveredBits(const ChipDescription& chip, QList<quint32>* pOutsideBits)
{
    QList<quint32> covered(chip.nWordCount, 0);
    for (const ChipOption& option : chip.options)
        if (option.nWord >= 0 && option.nWord < chip.nWordCount)
            covered[option.nWord] |= option.dwMask;
    pOutsideBits->clear();
    for (quint32 dwCovered : covered)
        pOutsideBits->append(~dwCovered);
    return true;
}

bool DecodeWords(const ChipDescription& chip, const QList<quint32>& words, QList<DecodedOption>* pDecoded,
                 QList<quint32>* pOutsideBits, QString* pError)
{
    // The dialog in request mode, built from the words as the window would
    // hand them in, shows the options they select.
    FormInfo info;
    info.strPartNo = chip.strChip;
    info.nConfigCount = chip.defaultConfig.size();
    for (int i = 0; i < chip.defaultConfig.size() && i < 16; ++i)
        info.dwConfig[i] = chip.defaultConfig.at(i);
    for (int i = 0; i < words.size() && i < 16; ++i)
        info.dwConfig[i] = words.at(i);
    info.nMapCount = chip.defaultMap.size();
    for (int i = 0; i < chip.defaultMap.size() && i < 16; ++i)
        info.dwMap[i] = chip.defaultMap.at(i);
    KestraPtr pKestra(KestraFactory::CreateKestra(&info));
    C_TemplateFamilyDlg* pDlg = TemplateDialog(pKestra.get());
    if (pKestra && pDlg == nullptr && pKestra->GetErrorText().isEmpty()) {
        DecodeByDialog(*pKestra, chip, pDecoded);
        return CoveredBits(chip, pOutsideBits);
    }
    if (pDlg == nullptr || !pKestra->GetErrorText().isEmpty()) {
        *pError = pKestra ? pKestra->GetErrorText() : QStringLiteral("unknown chip %1").arg(chip.strChip);
        if (pError->isEmpty())
            *pError = QStringLiteral("chip %1 has no option table to read").arg(chip.strChip);
        return false;
    }
    pDlg->Run(false);
    const auto& vars = pDlg->VarControls();
    if (int(vars.size()) != chip.options.size()) {
        *pError = QStringLiteral("the dialog of %1 binds its options differently in each mode").arg(chip.strChip);
        return false;
    }
    pDecoded->clear();
    for (int i = 0; i < chip.options.size(); ++i)
        if (chip.options.at(i).nWord >= 0)
            pDecoded->append({chip.options.at(i), MemberValue(*vars[size_t(i)])});
    return CoveredBits(chip, pOutsideBits);
}

bool CheckOptionsFile(const ChipDescription& chip, const QString& strFile, QString* pError)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *pError = QStringLiteral("cannot read the options file %1: %2").arg(strFile, file.errorString());
        return false;
    }
    C_IniDocument doc;
    if (!doc.Parse(file.readAll())) {
        *pError = QStringLiteral("the options file %1 is not an INI file").arg(strFile);
        return false;
    }
    for (const QString& strKey : doc.KeyNames(kSection)) {
        const ChipOption* pOption = nullptr;
        for (const ChipOption& option : chip.options)
            if (!option.strKey.isEmpty() && option.strKey.compare(strKey, Qt::CaseInsensitive) == 0)
                pOption = &option;
        if (pOption == nullptr) {
            *pError = QStringLiteral("%1: unknown option key %2 for %3").arg(strFile, strKey, chip.strChip);
            return false;
        }
        const QString strValue = ProfileGetString(kSection, strKey, QString(), strFile);
        if (!pOption->IsFreeText() && !pOption->values.contains(strValue)) {
            *pError = QStringLiteral("%1: %2 = %3 is not one of: %4")
                          .arg(strFile, pOption->strKey, strValue, pOption->values.join(QStringLiteral(", ")));
            return false;
        }
    }
    return true;
}

bool WordsFromOptionsFile(const QString& strChip, const QString& strFile, int nWordCount, QList<quint32>* pWords,
                          QString* pError)
{
    KestraPtr pKestra(KestraFactory::CreateKestra(strChip, strFile));
    if (!pKestra) {
        *pError = QStringLiteral("unknown chip %1").arg(strChip);
        return false;
    }
    pKestra->Run(false);  // the profile is read and normalised; nothing is shown
    quint32 words[16];
    if (!pKestra->GetConfigs(words, nWordCount)) {
        *pError = pKestra->GetErrorText();
        return false;
    }
    pWords->clear();
    for (int i = 0; i < nWordCount; ++i)
        pWords->append(words[i]);
    return true;
}
