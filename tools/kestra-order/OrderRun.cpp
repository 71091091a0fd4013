/*
 * Runs one order from request to exit code by playing both dialogs with scripted answers.
 * MakeOrder settles the paths, the chip and the option words, queues the answers and registers one
 * handler per dialog, all before DoModal starts, because the handlers run inside it. The handlers
 * and the wizard wrapper leave their findings in one RunState. Afterwards ExitOf weighs that
 * state, the main dialog's result and the message texts taken from the transcript, and picks the
 * exit code.
 */
#include "OrderRun.h"

#include "PreflightWarnings.h"

#include "ChipItemRegistry.h"
#include "ChipOptions.h"
#include "DialogDriver.h"
#include "GenformWizard.h"
#include "I_Kestra.h"
#include "ItemProperty.h"
#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "KestraDlgBase.h"
#include "KestraFactory.h"
#include "ReadmeFile.h"
#include "ScriptedHands.h"
#include "TemplateFamilyDlg.h"
#include "ConfigurationDlgVX36F072.h"
#include "WizardHandle.h"
#include "WizardSource.h"
#include "headless/ScriptedUi.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Messages after which an order stays undone because a check refused it (as
// opposed to a failure while writing).
const char* const kRefusals[] = {
    "Customer name cannot be empty", "Customer code cannot be empty", "Please choose the form file location.",
    "Form file location should be specified!", "Abort", "Processing Canceled!", "Process canceled.",
    "The form file ",  // a form named like its own archive
};

// Compares beginnings only and case-sensitively, so a message that goes on with a path or a name
// still counts, such as "The form file " followed by anything.
bool IsRefusal(const QString& strMessage)
{
    for (const char* pszText : kRefusals)
        if (strMessage.startsWith(QLatin1String(pszText)))
            return true;
    return false;
}

// The window's wizard with the order's words handed in, as a "Back" from an
// earlier run of the dialog would have handed them in.
class OrderWizard final : public I_GenformWizard
{
public:
    // pResult is written during Run and read after the wizard is gone, so it must point at
    // something that outlives this object.
    OrderWizard(const QList<quint32>& words, int* pResult) : m_words(words), m_pResult(pResult) {}

    int Reserved(quint32 a, quint32 b, quint32 c, quint32 d, quint32 e) override
    {
        return m_pInner->Reserved(a, b, c, d, e);
    }
    // Ends both lifetimes: the inner wizard goes through its own Release, then this object deletes
    // itself. Nothing may touch the object after this call.
    void Release() override
    {
        m_pInner->Release();
        delete this;
    }
    int Run(FormInfo* pFormInfo) override
    {
        // The words go in before the inner Run, which starts from them. At most 16 are copied, and
        // an empty list leaves the caller's dwConfig as it was.
        for (int i = 0; i < m_words.size() && i < 16; ++i)
            pFormInfo->dwConfig[i] = m_words.at(i);
        *m_pResult = m_pInner->Run(pFormInfo);
        return *m_pResult;
    }
    int RunForConfig(const QString& strPartNo, const QString& strProfileFile, quint32* pConfigs,
                     int nCount) override
    {
        return m_pInner->RunForConfig(strPartNo, strProfileFile, pConfigs, nCount);
    }
    const QString& GetErrorText() const override { return m_pInner->GetErrorText(); }

private:
    // Private, so the object can live only on the heap and end only through Release; a stack
    // instance or an outside delete does not compile.
    ~OrderWizard() = default;

    I_GenformWizard* m_pInner = new C_GenformWizard();
    QList<quint32> m_words;
    int* m_pResult;
};

// Gives the main dialog a fresh OrderWizard at each Open, with the same words and the same result
// slot, so the slot holds the result of the latest run.
class OrderWizards : public WizardSource
{
public:
    OrderWizards(const QList<quint32>& words, int* pResult) : m_words(words), m_pResult(pResult) {}
    std::unique_ptr<WizardHandle> Open(QString*) override
    {
        return std::make_unique<WizardHandle>(new OrderWizard(m_words, m_pResult), std::function<void()>());
    }

private:
    QList<quint32> m_words;
    int* m_pResult;
};

// The template id of the chip's family dialog; 0 when it has none.
int FamilyDialogId(const QString& strChip)
{
    // The object is created only to be asked for its template id. A null pointer stays null
    // through dynamic_cast, so a failed creation and an object that is no Dialog both give 0.
    KestraPtr pKestra(KestraFactory::CreateKestra(strChip, QString()));
    const auto* pDlg = dynamic_cast<const Dialog*>(pKestra.get());
    return pDlg ? pDlg->GetTemplateId() : 0;
}

// The words the family dialog holds now.
QList<quint32> DialogWords(Dialog& dlg)
{
    // The list is as long as the dialog's word count: two for the template family, one for the
    // VX36F072 dialog, and empty for a dialog of another type.
    if (auto* pTemplate = dynamic_cast<C_TemplateFamilyDlg*>(&dlg))
        return {pTemplate->Config0(), pTemplate->Config1()};
    if (auto* pVX36 = dynamic_cast<C_ConfigurationDlgVX36F072*>(&dlg))
        return {pVX36->Config0()};
    return {};
}

// The text of a message box from its transcript line:
//   MessageBox <icon> <buttons> "<caption>": <text> -> <answer>[ note]
QString MessageText(const QString& strLine)
{
    // The first closing quote with its colon ends the caption, and the last arrow starts the
    // answer, so an arrow inside the text survives. In MessageBox I B "K": Abort -> Ok, nStart is
    // 17 and nEnd is 25, so mid(20, 5) gives Abort.
    const int nStart = strLine.indexOf(QStringLiteral("\": "));
    const int nEnd = strLine.lastIndexOf(QStringLiteral(" -> "));
    // A line without either marker comes back whole, so no message is lost.
    if (nStart < 0 || nEnd < nStart)
        return strLine;
    return strLine.mid(nStart + 3, nEnd - nStart - 3);
}

// Filled by reference from the dialog handlers and the wizard while DoModal runs, and read once it
// has returned.
struct RunState
{
    bool bUsageError = false;
    bool bRefused = false;
    // Tells a refusal at "Next", before the family dialog opened, from an end that came later.
    bool bFamilyRan = false;
    // Stays -1 when no wizard ran.
    int nWizardResult = -1;
    QStringList notes;       // what the tool itself has to say
    QString strMessageLine;  // the family dialog's verdict when it refused OK
    QList<quint32> words;
};

void FillFamilyDialog(ScriptedUi& ui, DialogDriver& f, const OrderRequest& request, RunState& state)
{
    state.bFamilyRan = true;
    TypeOver(f, IDC_CUSTOMER_NAME, request.strCustomer);
    TypeOver(f, IDC_CUSTOMER_CODE, request.strCode);
    // Reading the field back shows whether the typed name was taken.
    if (f.Text(IDC_CUSTOMER_NAME) != request.strCustomer) {
        // A customer delivery keeps the name of its customer file.
        state.notes.append(QStringLiteral("The customer name of this delivery is \"%1\"; it cannot be changed.")
                               .arg(f.Text(IDC_CUSTOMER_NAME)));
        state.bRefused = true;
        f.PressEsc();
        return;
    }
    // The answer is queued before the click, because the click opens the file dialog that uses it
    // up.
    ui.AnswerFileDialog(request.strFormPath);
    f.Click(IDC_FORM_FILE_OPEN);
    f.Click(IDOK);
    // Read after OK and before any Esc, so the words are recorded even when OK was refused.
    state.words = DialogWords(f.Dlg());
    // A dialog still open after OK has refused. Its message line is copied first, then Esc closes
    // it, so that the modal run can end.
    if (f.IsOpen()) {
        if (f.IsVisible(IDC_MESSAGE_LINE))
            state.strMessageLine = f.Text(IDC_MESSAGE_LINE);
        f.PressEsc();
    }
}

void FillMainDialog(ScriptedUi& ui, DialogDriver& d, const OrderRequest& request, RunState& state)
{
    // The cast holds because this handler is registered for IDD_KESTRADESK_DIALOG alone, which
    // MakeOrder runs as a CKestraDeskDlg.
    auto& main = static_cast<CKestraDeskDlg&>(d.Dlg());
    // Finds the listed spelling whatever the case of the request, then its index in the list. The
    // menu command is counted from that index: position 3 answers with ID_CHIP_FIRST + 3.
    const QString strListed = main.Chips().FindIgnoringCase(request.strChip);
    int nPosition = -1;
    for (size_t i = 0; i < main.Chips().Entries().size(); ++i)
        if (main.Chips().Entries()[i].strName == strListed)
            nPosition = int(i);
    if (strListed.isEmpty() || nPosition < 0) {
        // The chip menu offers only the chips made for this customer.
        state.notes.append(QStringLiteral("chip %1 is not offered in this delivery").arg(request.strChip));
        state.bUsageError = true;
        d.Click(IDCANCEL);
        return;
    }
    // The chip is picked before the images, since the check below asks whether the selector is
    // enabled for that chip.
    ui.AnswerMenu(ID_CHIP_FIRST + nPosition);
    d.Click(IDC_MENU_BUTTON);
    for (int i = 0; i < 4; ++i) {
        if (request.images[i].isEmpty())
            continue;
        DialogDriver& s = d.Child(i);
        if (!s.IsEnabled(IDC_SELECT_ENABLE)) {
            state.notes.append(QStringLiteral("%1 has no %2").arg(strListed, OrderImageNames().at(i)));
            state.bUsageError = true;
            d.Click(IDCANCEL);
            return;
        }
        ui.AnswerFileDialog(request.images[i]);
        s.Click(IDC_SELECT_BROWSER);
        // Clicked only when unchecked, because a click on a checked box would clear it again.
        if (!s.IsChecked(IDC_SELECT_ENABLE))
            s.Click(IDC_SELECT_ENABLE);
    }
    d.Click(IDOK);  // "Next"
    // A "Next" that was refused leaves the dialog open; Cancel closes it so that DoModal returns.
    if (d.IsOpen())
        d.Click(IDCANCEL);
}

// The order of the tests matters: a wrong call outranks everything, then comes success, then the
// refusals that were recorded, and the message texts decide only what is left.
int ExitOf(const RunState& state, int nMainResult, const QStringList& messages)
{
    if (state.bUsageError)
        return OrderUsageError;
    if (nMainResult == IDOK) {
        // The main dialog can end with IDOK although the read-me failed, so the messages are
        // searched before the order counts as written.
        for (const QString& strMessage : messages)
            if (strMessage.startsWith(QLatin1String("Cannot write the read-me file")))
                return OrderWriteFailed;
        return OrderWritten;
    }
    if (state.bRefused || !state.strMessageLine.isEmpty())
        return OrderRefused;
    // From here on the last message is a message box text: tool notes come only with bUsageError
    // or bRefused, and a message line has already returned above.
    if (state.nWizardResult == 3)
        return (!messages.isEmpty() && messages.last() == QLatin1String("Fail to create Kestra.")) ? OrderWriteFailed
                                                                                                   : OrderRefused;
    if (!state.bFamilyRan)
        return OrderRefused;  // "Next" refused: no image, or a missing one
    return (!messages.isEmpty() && IsRefusal(messages.last())) ? OrderRefused : OrderWriteFailed;
}

} // namespace

const QStringList& OrderImageNames()
{
    // Built once on first use; the index is that of OrderRequest::images and of the main dialog's
    // child selectors.
    static const QStringList names = {QStringLiteral("APROM"), QStringLiteral("LDROM"), QStringLiteral("Data Flash"),
                                      QStringLiteral("SPI Flash")};
    return names;
}

OrderResult MakeOrder(const OrderRequest& request)
{
    OrderResult result;
    // Made absolute first, so that the archive and read-me paths derived from it do not depend on
    // the working directory.
    result.strFormPath = QFileInfo(request.strFormPath).absoluteFilePath();
    result.strArchivePath = QFileInfo(result.strFormPath).absolutePath() + QLatin1Char('/')
        + ArchiveNameFor(result.strFormPath);
    result.strReadmePath = ReadmePathFor(result.strFormPath);

    I_ItemProperty* pItem = GetChipItem(request.strChip);
    const char* pszFamily = pItem->IsValid() ? KestraFactory::FamilyOf(pItem) : nullptr;
    if (pszFamily == nullptr) {
        result.messages.append(QStringLiteral("unknown chip %1").arg(request.strChip));
        result.nExit = OrderUsageError;
        return result;
    }
    result.strFamily = QString::fromLatin1(pszFamily);
    // A family without its dialog yet ends in the wizard's "Fail to create
    // Kestra.", as in the window.
    const int nDialogId = FamilyDialogId(request.strChip);

    // Stays empty without an options file, and then OrderWizard overwrites no word.
    QList<quint32> words;
    if (!request.strOptionsFile.isEmpty()) {
        ChipDescription chip;
        QString strError;
        // The steps run left to right and stop at the first failure, so strError holds that step's
        // reason; the later ones need the chip description filled by the first.
        if (!DescribeChip(request.strChip, &chip, &strError) || !CheckOptionsFile(chip, request.strOptionsFile, &strError)
            || !WordsFromOptionsFile(request.strChip, request.strOptionsFile, chip.nWordCount, &words, &strError)) {
            result.messages.append(strError);
            result.nExit = OrderUsageError;
            return result;
        }
    }

    RunState state;
    ScriptedUi ui;
    // The questions come in this order; the tool's answers are fixed: a
    // missing folder is made (one level, as the dialog does), an existing
    // archive is replaced only when the call says so.
    const QFileInfo form(result.strFormPath);
    // Answers are queued by position, so one is added here only if the question will come; a spare
    // one would be taken by the next question. For VX36 none is queued.
    if (!form.absoluteDir().exists() && result.strFamily != QLatin1String("VX36"))
        ui.AnswerMessageBox(IDYES);
    if (QFileInfo::exists(result.strArchivePath))
        ui.AnswerMessageBox(request.bOverwrite ? IDYES : IDNO);
    // The pre-flight question, when there is one, comes after every check.
    ui.AnswerMessageBox(request.bStrict ? IDNO : IDYES);

    // The dialogs get absolute paths too. An empty image path stays empty, since that means no
    // image was chosen.
    OrderRequest absolute = request;
    absolute.strFormPath = result.strFormPath;
    for (QString& strImage : absolute.images)
        if (!strImage.isEmpty())
            strImage = QFileInfo(strImage).absoluteFilePath();

    // The handlers capture locals by reference, which is sound because DoModal returns before
    // these go out of scope.
    if (nDialogId != 0)
        ui.OnDialog(nDialogId, [&](DialogDriver& f) { FillFamilyDialog(ui, f, absolute, state); });
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) { FillMainDialog(ui, d, absolute, state); });
    OrderWizards wizards(words, &state.nWizardResult);
    CKestraDeskDlg main(wizards);
    const int nMainResult = main.DoModal();

    for (const QString& strLine : ui.Transcript())
        if (strLine.startsWith(QLatin1String("MessageBox ")))
            result.messages.append(MessageText(strLine));
    result.messages.append(state.notes);
    if (!state.strMessageLine.isEmpty())
        result.messages.append(state.strMessageLine);
    result.words = state.words;
    result.nExit = ExitOf(state, nMainResult, result.messages);
    for (const QString& strMessage : result.messages)
        result.warnings.append(WarningsOfPreflightQuestion(strMessage));
    // Turns any exit but OrderWritten into a refusal. A strict order stopped by the No to the
    // pre-flight question could otherwise end as 3, a failed write, and now ends as 1.
    if (request.bStrict && !result.warnings.isEmpty() && result.nExit != OrderWritten) {
        result.messages.append(QStringLiteral("Refused: the order has pre-flight warnings (--strict)."));
        result.nExit = OrderRefused;
    }
    return result;
}
