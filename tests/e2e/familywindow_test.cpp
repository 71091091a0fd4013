// The five family dialogs on real widgets, driven from the keyboard as a
// person drives them: Tab walks the controls in reading order, Alt and a
// letter reaches the control its caption or label names, and a widened
// dialog gives its width to the form file path. Each dialog is saved as a
// screenshot, at its own width and widened.

#include "TemplateFamilyOrder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <vector>

namespace {

enum : int
{
    kFormOpen = 1126,
    kFormPath = 1127,
    kCustomerName = 1122,
    kCustomerCode = 1123,
    kDataFlash = 26017,
    kBase = 26054,
    kBack = 26026,
};

struct Mnemonic
{
    const char* pszKey;
    int nFocus;  // the control that has the focus after the key
};

// One family dialog: the request that opens it, its controls in reading
// order as Tab reaches them (data flash on), and its mnemonics.
struct FamilyWindow
{
    const char* pszName;
    const char* pszPart;
    quint32 dwConfig0;
    quint32 dwConfig1;
    int nDialogId;
    std::vector<int> tabOrder;
    std::vector<Mnemonic> mnemonics;
    int nRightButton;  // the button at the bottom right
};

const std::vector<FamilyWindow>& FamilyWindows()
{
    // Data flash on (bit 0 of Config0 clear) so its fields take part.
    static const std::vector<FamilyWindow> windows = {
        // One stop per radio group; the read-only words take the focus too.
        {"tq60", "TQ600A32", 0xFFFFFFFE, 0xFFF1F000, 26004,
         {kCustomerName, kCustomerCode, 26029, 26031, 26051, 26052, 26041, 26053, 26016, 26060, 26056, 26045,
          26047, 26049, kDataFlash, kBase, 26055, 26057, 26058, kFormOpen, kFormPath, kBack, IDOK},
         {{"Alt+C", kCustomerName}, {"Alt+U", kCustomerCode}, {"Alt+B", kBase}, {"Alt+6", 26033},
          {"Alt+Y", 26029}, {"Alt+Q", 26048}, {"Alt+P", 26060}, {"Alt+K", kBack}},
         IDOK},
        // The part list is never enabled.
        {"vx31", "VX31B32F", 0xFFFFFF7E, 0x00007000, 26002,
         {kCustomerName, kCustomerCode, 26004, 26005, 26001, 26025, 26007, 26000, kDataFlash, kBase, 26055,
          kFormOpen, kFormPath, kBack, IDOK, 26003},
         {{"Alt+T", 26003}, {"Alt+C", kCustomerName}, {"Alt+U", kCustomerCode}, {"Alt+V", 26001},
          {"Alt+H", 26025}, {"Alt+A", kBase}, {"Alt+O", kFormOpen}, {"Alt+B", kBack}},
         IDOK},
        {"vx43", "VX43F256C", 0xFFFFFFF6, 0x00030000, 26005,
         {kCustomerName, kCustomerCode, 26004, 26005, 26001, 26025, 26007, 26000, kDataFlash, kBase, 26055, 26062,
          26063, kFormOpen, kFormPath, kBack, IDOK, 26003},
         {{"Alt+W", 26062}, {"Alt+N", 26063}, {"Alt+V", 26001}, {"Alt+A", kBase}, {"Alt+B", kBack}},
         IDOK},
        {"vx48", "VX48G256", 0xFFFFFFFE, 0x00030000, 26003,
         {kCustomerName, kCustomerCode, 26018, 26023, 26016, kDataFlash, kBase, 26055, kFormOpen, kFormPath, kBack,
          IDOK, 26003},
         {{"Alt+T", 26003}, {"Alt+C", kCustomerName}, {"Alt+U", kCustomerCode}, {"Alt+A", kBase},
          {"Alt+O", kFormOpen}, {"Alt+B", kBack}},
         IDOK},
        // This chip's clock source list and clock filter box are never enabled.
        {"vx36", "VX36S32A", 0x80A000F6, 0, 26000,
         {kCustomerName, kCustomerCode, 1181, 1182, 1183, 1177, 1179, 1178, 1180, kFormPath, kFormOpen, IDOK,
          IDCANCEL},
         {{"Alt+C", kCustomerName}, {"Alt+U", kCustomerCode}, {"Alt+3", 1190}, {"Alt+W", 1177}, {"Alt+8", 1179},
          {"Alt+S", 1180}, {"Alt+O", kFormOpen}},
         IDCANCEL},
    };
    return windows;
}

QWidget* OpenDialog() { return QApplication::activeModalWidget(); }

QRect Geometry(int nID)
{
    QWidget* pWidget = OpenDialog() ? OpenDialog()->findChild<QWidget*>(QString::number(nID)) : nullptr;
    return pWidget ? pWidget->geometry() : QRect();
}

class FamilyWindowTest : public TemplateFamilyOrderTest
{
protected:
    FormInfo RequestOf(const FamilyWindow& w)
    {
        FormInfo info = Request(w.pszPart, w.dwConfig0, w.dwConfig1);
        if (w.nDialogId == 26000) {
            info.nConfigCount = 1;
            info.nMapCount = 2;
            info.dwMap[0] = 0x13;
        }
        info.strApromFile = MakeImage(QStringLiteral("%1.bin").arg(QLatin1String(w.pszName)), 0x1000, 3);
        return info;
    }

    void RunOn(const FamilyWindow& w, const std::function<void(DialogDriver&)>& script)
    {
        FormInfo info = RequestOf(w);
        RunWizard(info, w.nDialogId, [&](DialogDriver& d) {
            script(d);
            d.CloseWindow();
        });
    }
};

} // namespace

TEST_F(FamilyWindowTest, TabWalksTheControlsInReadingOrder)
{
    for (const FamilyWindow& w : FamilyWindows()) {
        SCOPED_TRACE(w.pszName);
        RunOn(w, [&](DialogDriver& d) {
            d.Focus(w.tabOrder.front());
            std::vector<int> order = {d.FocusId()};
            for (size_t i = 0; i < w.tabOrder.size() + 2; ++i) {
                d.PressTab();
                if (d.FocusId() == order.front())
                    break;
                order.push_back(d.FocusId());
            }
            EXPECT_EQ(order, w.tabOrder);
        });
    }
}

// A button's mnemonic clicks it a moment later, as its press shows.
void LetTheClickLand()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Each key moves the focus to its control; a check box's key also toggles
// it and a radio button's chooses it. "Open"'s key opens the file dialog,
// and "Back"'s, the last of each template family, ends the dialog.
TEST_F(FamilyWindowTest, MnemonicsReachTheirControls)
{
    for (const FamilyWindow& w : FamilyWindows()) {
        SCOPED_TRACE(w.pszName);
        bool bOpenPressed = false;
        RunOn(w, [&](DialogDriver& d) {
            d.Focus(w.tabOrder.back());
            for (const Mnemonic& m : w.mnemonics) {
                SCOPED_TRACE(m.pszKey);
                const bool bWasChecked = d.IsChecked(m.nFocus);
                d.PressKey(QString::fromLatin1(m.pszKey));
                LetTheClickLand();
                if (m.nFocus == kBack) {
                    EXPECT_FALSE(d.IsOpen());
                    return;
                }
                if (m.nFocus == kFormOpen) {
                    bOpenPressed = true;
                    continue;
                }
                EXPECT_EQ(d.FocusId(), m.nFocus);
                if (m.nFocus == 1177 || m.nFocus == 26060)  // check boxes
                {
                    EXPECT_NE(d.IsChecked(m.nFocus), bWasChecked);
                }
                if (m.nFocus == 26033 || m.nFocus == 1190 || m.nFocus == 26029)  // radio buttons
                {
                    EXPECT_TRUE(d.IsChecked(m.nFocus));
                }
            }
        });
        EXPECT_EQ(m_transcript.filter(QStringLiteral("FileDialog")).size(), bOpenPressed ? 1 : 0)
            << Transcript().toStdString();
    }
}

// A widened dialog gives every gained pixel to the form file path; the
// buttons at the bottom right move along, the option fields stay, and the
// height stays. Screenshots: as opened, and widened with a long path.
TEST_F(FamilyWindowTest, WidenedDialogWidensItsPathField)
{
    const QString longPath = WorkPath(QStringLiteral("orders/customer-acme-industries/2026/q4/"
                                                     "second-batch/order-for-the-new-board.frm"));
    const int nGain = 240;
    for (const FamilyWindow& w : FamilyWindows()) {
        SCOPED_TRACE(w.pszName);
        RunOn(w, [&](DialogDriver& d) {
            SaveScreenshot(d, (std::string(w.pszName) + "_family_dialog").c_str());
            QWidget* pWindow = OpenDialog();
            ASSERT_NE(pWindow, nullptr);
            const QSize size = pWindow->size();
            const QRect path = Geometry(kFormPath);
            const QRect button = Geometry(w.nRightButton);
            const QRect customerCode = Geometry(kCustomerCode);
            const QRect base = Geometry(w.nDialogId == 26000 ? 1180 : kBase);
            ASSERT_FALSE(path.isNull());
            pWindow->resize(size.width() + nGain, size.height());
            QApplication::processEvents();
            EXPECT_EQ(pWindow->size(), QSize(size.width() + nGain, size.height()));
            EXPECT_EQ(Geometry(kFormPath), path.adjusted(0, 0, nGain, 0));
            EXPECT_EQ(Geometry(w.nRightButton), button.translated(nGain, 0));
            EXPECT_EQ(Geometry(w.nDialogId == 26000 ? 1180 : kBase), base);
            // Customer fields that end at the right edge grow with it.
            EXPECT_EQ(Geometry(kCustomerCode).left(), customerCode.left());
            d.Focus(kFormPath);
            d.SelectAll(kFormPath);
            d.Type(kFormPath, longPath);
            d.Focus(kCustomerName);
            EXPECT_EQ(d.Text(kFormPath), longPath);
            SaveScreenshot(d, (std::string(w.pszName) + "_family_dialog_widened").c_str());
            // Never narrower than the template.
            pWindow->resize(size.width() - 100, size.height());
            QApplication::processEvents();
            EXPECT_EQ(pWindow->width(), size.width());
        });
    }
}
