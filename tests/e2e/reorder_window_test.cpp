// A re-order in the window on the Qt backend, driven as a person drives it:
// "Open previous order…" answered with a form the order tool made, a new
// APROM image, "Next", the family dialog's form path typed, OK. The real
// wizard library and archiver write the order; it must equal the tool's
// re-order of the same previous order byte for byte.

#include "../order/OrderCases.h"

#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "qt/QtScriptedUi.h"

#include <QRegularExpression>

#include <array>

namespace {

enum { APROM, LDROM, DATAF, SPIF };
enum : int { kCustomerName = 1122, kCustomerCode = 1123, kFormPath = 1127 };

const char* const kImageFlags[] = {"--aprom", "--ldrom", "--dataflash", "--spiflash"};
const char* const kOrderFiles[] = {"order.frm", "order.7z", "order_Readme.txt"};

struct WindowReorder
{
    const char* pszChip;
    int nDialogId;
    int nConfig0Text;       // the family dialog's Config0 field
    int sizes[4];           // APROM, LDROM, data flash, SPI flash; 0: none
    const char* pszOptions; // the previous order's options file lines
    bool bTypeAprom;        // the new APROM typed with Enter; else chosen with "Browser", then "Next"
};

void PrintTo(const WindowReorder& c, std::ostream* os) { *os << c.pszChip; }

using OrderBytes = std::array<QByteArray, 3>;

} // namespace

class ReorderWindow : public OrderToolTest
{
protected:
    // The previous order, made by the tool in folder "old".
    QString MakePrevious(const WindowReorder& c)
    {
        QStringList args = {"make", "--chip", c.pszChip, "--form", Work("old/order.frm"), "--customer", "Acme Ltd",
                            "--code", "0042", "--options", Work("options.ini")};
        for (int i = 0; i < 4; ++i)
            if (c.sizes[i] != 0)
                args << kImageFlags[i] << MakeImage(ImageName(i), c.sizes[i], i + 3);
        EXPECT_TRUE(WriteTestFile(Work("options.ini"), QByteArray("[GenformWizard]\n") + c.pszOptions));
        EXPECT_TRUE(QDir().mkpath(Work("old")));
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        return Work("old/order.frm");
    }
    static QString ImageName(int nMemory) { return QStringLiteral("image%1.bin").arg(nMemory); }

    // The old image files after the order: changed, so that only the old
    // archive still holds the bytes the chip maker has.
    void ChangeOldImages()
    {
        for (int i = 0; i < 4; ++i)
            if (QFile::exists(Work(ImageName(i)))) {
                ASSERT_TRUE(WriteTestFile(Work(ImageName(i)), "changed after the order"));
            }
    }

    OrderBytes ReadOrder(const QString& folder) const
    {
        OrderBytes bytes;
        for (int i = 0; i < 3; ++i)
            bytes[size_t(i)] = Read(folder + "/" + kOrderFiles[i]);
        return bytes;
    }
    // The three files of folder moved into folder "to".
    void MoveOrder(const QString& folder, const QString& to)
    {
        ASSERT_TRUE(QDir().mkpath(to));
        for (const char* file : kOrderFiles)
            ASSERT_TRUE(QFile::rename(folder + "/" + file, to + "/" + file)) << file;
    }

    // The main window with the real wizard library, and a script for it.
    int RunWindow(const std::function<void(DialogDriver&)>& script)
    {
        ui.OnDialog(IDD_KESTRADESK_DIALOG, script);
        WizardLibrary wizards(QStringLiteral(KESTRA_BIN_DIR "/libAureloKestra.so"));
        CKestraDeskDlg dlg(wizards);
        return dlg.DoModal();
    }
    // Replaces a field's text the way a person does.
    static void Retype(DialogDriver& d, int nID, const QString& text)
    {
        d.SelectAll(nID);
        d.Backspace(nID);
        d.Type(nID, text);
    }
    QString Transcript() const { return ui.Transcript().join('\n'); }

    // Each selector as the user sees it: tick, whole path, information line.
    static QStringList Selectors(DialogDriver& d)
    {
        QStringList state;
        for (int i = 0; i < d.ChildCount(); ++i)
            state << QStringLiteral("%1|%2|%3")
                         .arg(d.Child(i).IsChecked(IDC_SELECT_ENABLE))
                         .arg(d.Child(i).HoverToolTip(IDC_SELECT_PATH), d.Child(i).Text(IDC_SELECT_INFO));
        return state;
    }

    QtScriptedUi ui;
};

class ReorderWindowTest : public ReorderWindow, public ::testing::WithParamInterface<WindowReorder>
{
};

const WindowReorder kReorders[] = {
    {"TQ600A16", 26004, 26057, {0x1234, 0x700, 0, 0}, "SecurityLock=1\nBodEnable=1\n", false},
    {"VX36S32A", 26000, 1192, {0x2000, 0, 0, 0x1000}, "SecurityLock=1\nVDIndex=0\n", true},
};

TEST_P(ReorderWindowTest, ANewApromThroughTheWindowEqualsTheToolsReorderByteForByte)
{
    const WindowReorder& c = GetParam();
    const QString old = MakePrevious(c);
    const QJsonObject oldVerdict = ToolJson({"verify", old, "--json"}, 0);
    const OrderBytes oldOrder = ReadOrder(Work("old"));
    ChangeOldImages();
    const QString aprom = MakeImage("new-app.bin", c.sizes[APROM] - 0x10, 9);
    const QString newForm = Work("new/order.frm");
    ASSERT_TRUE(QDir().mkpath(Work("new")));

    ui.AnswerFileDialog(old);
    if (!c.bTypeAprom)
        ui.AnswerFileDialog(aprom);
    bool bFamilyDialog = false;
    ui.OnDialog(c.nDialogId, [&](DialogDriver& f) {
        bFamilyDialog = true;
        // The old words and customer fields, as after "Back".
        EXPECT_EQ(f.Text(kCustomerName), "Acme Ltd");
        EXPECT_EQ(f.Text(kCustomerCode), "0042");
        EXPECT_EQ(f.Text(c.nConfig0Text).toUpper().remove("0X"),
                  oldVerdict["words"].toArray().at(0).toString().toUpper().remove("0X"));
        Retype(f, kFormPath, newForm);
        f.Click(IDOK);
    });
    const int nResult = RunWindow([&](DialogDriver& d) {
        d.Click(IDC_OPEN_PREVIOUS);
        EXPECT_EQ(d.Text(IDC_CHIP), c.pszChip);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            DialogDriver& s = d.Child(i);
            EXPECT_EQ(s.IsChecked(IDC_SELECT_ENABLE), c.sizes[i] != 0);
            if (c.sizes[i] == 0)
                continue;
            EXPECT_TRUE(s.Text(IDC_SELECT_INFO).startsWith("From the previous order: ")) << s.Text(IDC_SELECT_INFO).toStdString();
            // The tooltip names the whole path: the copy of the archive's bytes.
            EXPECT_EQ(Read(s.HoverToolTip(IDC_SELECT_PATH)), Pattern(c.sizes[i], i + 3));
        }
        // Passing through a path field leaves what it shows as it was.
        for (int i = LDROM; i < 4; ++i)
            if (c.sizes[i] != 0) {
                d.Child(i).Focus(IDC_SELECT_PATH);
                d.Child(i).PressTab();
            }
        DialogDriver& a = d.Child(APROM);
        if (c.bTypeAprom) {
            Retype(a, IDC_SELECT_PATH, aprom);
            a.PressEnter();
        } else {
            a.Click(IDC_SELECT_BROWSER);
            EXPECT_FALSE(a.Text(IDC_SELECT_INFO).contains("previous order")) << a.Text(IDC_SELECT_INFO).toStdString();
            // The other memories keep the previous order's images.
            for (int i = LDROM; i < 4; ++i)
                if (c.sizes[i] != 0) {
                    SCOPED_TRACE(i);
                    EXPECT_TRUE(d.Child(i).Text(IDC_SELECT_INFO).startsWith("From the previous order: "));
                    EXPECT_EQ(Read(d.Child(i).HoverToolTip(IDC_SELECT_PATH)), Pattern(c.sizes[i], i + 3));
                }
            d.Click(IDOK);
        }
    });
    SCOPED_TRACE(Transcript().toStdString());
    EXPECT_TRUE(bFamilyDialog);
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(ReadOrder(Work("old")), oldOrder) << "the previous order changed";
    EXPECT_EQ(Entries(m_temp.path()), QStringList()) << "the private copies stayed behind";
    // The private copies go with the session: the next start gets the new
    // APROM image and, for the others, what the selectors held before.
    const QSettings store("Corvane", "KestraDesk");
    EXPECT_EQ(store.value("Kestra/APROMLastAccess").toString(), aprom);
    for (const char* name : {"LDROM", "DATAF", "SPI Flash"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store.value("Kestra/" + QString(name) + "LastAccess").toString(), QString());
        EXPECT_EQ(store.value("Kestra/" + QString(name) + "Enable").toInt(), 0);
    }

    // The tool's re-order into the same path: the same three files.
    MoveOrder(Work("new"), Work("window"));
    const ToolRun tool = Tool({"make", "--from", old, "--aprom", aprom, "--form", newForm});
    ASSERT_EQ(tool.nExit, 0) << tool.err.toStdString();
    const OrderBytes window = ReadOrder(Work("window"));
    const OrderBytes made = ReadOrder(Work("new"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kOrderFiles[i]);
        EXPECT_FALSE(window[size_t(i)].isEmpty());
        EXPECT_EQ(window[size_t(i)].toStdString(), made[size_t(i)].toStdString());
    }
    const ToolRun diff = Tool({"diff", old, newForm});
    EXPECT_EQ(diff.nExit, 1);
    EXPECT_TRUE(diff.out.startsWith("image APROM: ") && diff.out.endsWith("\n1 difference(s).\n"))
        << diff.out.toStdString();
    const QJsonObject newVerdict = ToolJson({"verify", newForm, "--json"}, 0);
    EXPECT_EQ(newVerdict["words"], oldVerdict["words"]);
}

TEST_F(ReorderWindow, AnOrderThatDoesNotVerifyIsRefusedWithWhatFailedAndNothingChanges)
{
    MakePrevious(kReorders[0]);
    const QString chosen = MakeImage("chosen.bin", 0x100, 5);
    QSettings("Corvane", "KestraDesk").setValue("Kestra/LastSelectChip", "VX48G256");
    for (const Damage& damage : kDamages) {
        if (damage.applies == Damage::VX36Only)
            continue;
        SCOPED_TRACE(damage.pszName);
        const QString folder = Work("damaged");
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        for (const char* file : kOrderFiles)
            ASSERT_TRUE(QFile::copy(Work("old/") + file, folder + "/" + file));
        ASSERT_TRUE(damage.damage(folder));
        const QStringList files = Entries(folder);
        const OrderBytes bytes = ReadOrder(folder);

        ui.ClearTranscript();
        ui.AnswerFileDialog(chosen);
        ui.AnswerFileDialog(folder + "/order.frm");
        RunWindow([&](DialogDriver& d) {
            d.Child(APROM).Click(IDC_SELECT_BROWSER);
            const QString chip = d.Text(IDC_CHIP);
            const QStringList selectors = Selectors(d);
            d.Click(IDC_OPEN_PREVIOUS);
            EXPECT_EQ(d.Text(IDC_CHIP), chip);
            EXPECT_EQ(Selectors(d), selectors);
            d.Click(IDCANCEL);
        });
        const QString transcript = Transcript();
        EXPECT_TRUE(transcript.contains("The order " + folder + "/order.frm cannot be ordered again:\n"))
            << transcript.toStdString();
        // One line a failed check: "check: text".
        const QRegularExpression line("\n" + QRegularExpression::escape(damage.pszTemplateCheck) + "[^\n]*: [^\n]*"
                                      + QRegularExpression::escape(damage.pszText));
        EXPECT_TRUE(line.match(transcript).hasMatch()) << transcript.toStdString();
        EXPECT_EQ(Entries(folder), files);
        EXPECT_EQ(ReadOrder(folder), bytes);
        EXPECT_EQ(Entries(m_temp.path()), QStringList()) << "a private folder stayed behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ReorderWindowTest, ::testing::ValuesIn(kReorders),
                         [](const ::testing::TestParamInfo<WindowReorder>& info) {
                             return std::string(info.param.pszChip);
                         });
