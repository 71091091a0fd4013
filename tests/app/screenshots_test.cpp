// The application's windows on real widgets, saved as screenshots in the
// test artefacts: the main dialog with and without its logo, with the
// cascade menu open, and the About box.

#include "AppFixture.h"

#include "AboutDlg.h"
#include "DialogDriver.h"
#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "Platform.h"
#include "qt/QtScriptedUi.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {
QString Artefact(const char* name) { return QStringLiteral(KESTRA_TEST_ARTEFACT_DIR "/") + name; }

// The application's dialogs are modal while their scripts run, so this finds the one in front, or
// null when none is open.
QWidget* MainWindow() { return QApplication::activeModalWidget(); }

// While the cascade menu shows, opens its first submenus and paints the
// dialog with the menus over it into one picture.
class CascadeCapture : public QObject
{
public:
    explicit CascadeCapture(QString strPng) : m_strPng(std::move(strPng)) {}
    bool bSaved = false;

protected:
    // Installed on the application, the filter sees the events of all objects and reacts only when
    // a menu without a parent widget shows, which is the root of the cascade. m_bBusy keeps menus
    // that show during the capture from starting another one. It returns false throughout, so the
    // menu still gets its event.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        auto* menu = qobject_cast<QMenu*>(pObject);
        if (pEvent->type() != QEvent::Show || !menu || m_bBusy || menu->parentWidget())
            return false;
        m_bBusy = true;
        Capture(menu);
        m_bBusy = false;
        return false;
    }

private:
    void Capture(QMenu* root)
    {
        QWidget* window = MainWindow();
        if (!window)
            return;
        // Pictures at global positions: the dialog, then each menu level.
        std::vector<std::pair<QPoint, QPixmap>> layers{{window->mapToGlobal(QPoint(0, 0)), window->grab()}};
        QMenu* menu = root;
        QPoint at = root->pos();
        // Down the branch that leads to the current chip.
        for (const char* pszGroup : {"VX31 Series", "VX31B"}) {
            QAction* pAction = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String(pszGroup))
                    pAction = a;
            // A missing group ends the descent, and the levels reached so far are still saved.
            if (!pAction || !pAction->menu())
                break;
            // The entry is made active before the grab, so the picture shows it highlighted.
            menu->setActiveAction(pAction);
            layers.emplace_back(at, menu->grab());
            const QRect r = menu->actionGeometry(pAction);
            // r is relative to the menu and at is global, so their sum places the submenu beside
            // its entry, 3 pixels higher. With at (100, 50), a right edge of 149 and a top of 23,
            // the next menu goes to (250, 70).
            at += QPoint(r.right() + 1, r.top() - 3);
            menu = pAction->menu();
            // The submenu gets its style and size first, because grab() takes it at its current
            // size.
            menu->ensurePolished();
            menu->adjustSize();
        }
        // The loop grabs a menu only when it goes one level deeper, so the last menu reached is
        // added here.
        layers.emplace_back(at, menu->grab());
        QRect bounds;
        for (const auto& [pos, pixmap] : layers)
            bounds |= QRect(pos, pixmap.size());
        // The picture covers the union of all layers. Where no layer reaches, the grey fill stays.
        QImage picture(bounds.size(), QImage::Format_RGB32);
        picture.fill(QColor(226, 226, 226));
        QPainter p(&picture);
        // Layers are drawn from the dialog to the deepest menu, so each one covers those before
        // it. Subtracting the top-left corner turns global positions into picture positions.
        for (const auto& [pos, pixmap] : layers)
            p.drawPixmap(pos - bounds.topLeft(), pixmap);
        p.end();
        bSaved = picture.save(m_strPng, "PNG");
    }

    QString m_strPng;
    bool m_bBusy = false;
};
}

// SetUp fills the test folder with the shipped chip data, a title and two images, but leaves the
// logo out. A test that wants it calls WithLogo before the dialog is created.
class Screenshots : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // QFile::copy does not overwrite, so a file already in place has to go first.
        QFile::remove(Path("ChipProperty.cfg"));
        ASSERT_TRUE(QFile::copy(KESTRA_BIN_DIR "/ChipProperty.cfg", Path("ChipProperty.cfg")));
        WriteKestraIni("[Kestra]\nAppConfig=AureloKestra\nVersion=1.0.0\nTitle=KestraDesk\n");
        ASSERT_TRUE(QFile::copy(KESTRA_SOURCE_DIR "/data/KestraDesk.png", Path("KestraDesk.png")));
        // The starting chip lies on the branch that CascadeCapture follows.
        Store().setValue("Kestra/LastSelectChip", "VX31B32F");
        ASSERT_TRUE(QDir().mkpath(Path("firmware")));
        aprom = WriteImage("firmware/blinky_v1.2.bin", 20480);
        ldrom = WriteImage("firmware/isp_loader.bin", 3000);  // over the chip's 2,048 bytes
    }
    void WithLogo()
    {
        ASSERT_TRUE(QFile::copy(KESTRA_SOURCE_DIR "/data/CorvaneLogo.png", Path("CorvaneLogo.png")));
    }
    // Ticks the images in as a user would.
    void ChooseImages(DialogDriver& d)
    {
        // Each file answer is queued just before the click that opens the file dialog.
        ui.AnswerFileDialog(aprom);
        d.Child(0).Click(IDC_SELECT_BROWSER);
        d.Child(0).Click(IDC_SELECT_ENABLE);
        ui.AnswerFileDialog(ldrom);
        d.Child(1).Click(IDC_SELECT_BROWSER);
        d.Child(1).Click(IDC_SELECT_ENABLE);
    }
    void Shoot(const char* name)
    {
        ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
            ChooseImages(d);
            // With the focus on IDC_CHIP, no path field is being edited, so the picture shows long
            // paths in their shortened form.
            d.Focus(IDC_CHIP);
            EXPECT_TRUE(QtScriptedUi::SaveScreenshot(d, Artefact(name)));
            // Visibility can be asked only while the dialog is open, so it is kept in a member for
            // the test to check later.
            bLogoShown = d.IsVisible(IDC_LOGO_WND);
            d.Click(IDCANCEL);
        });
        CKestraDeskDlg dlg(wizards);
        dlg.DoModal();
    }

    QtScriptedUi ui;
    FakeWizardSource wizards;
    QString aprom;
    QString ldrom;
    bool bLogoShown = false;
};

TEST_F(Screenshots, MainDialogWithLogo)
{
    WithLogo();
    Shoot("app_main_dialog.png");
    EXPECT_TRUE(bLogoShown);
    QImage shot(Artefact("app_main_dialog.png"));
    ASSERT_FALSE(shot.isNull());
    // The word mark's emblem, dark blue, at the logo area's top-left corner.
    const DialogBaseUnits bu = GetDialogBaseUnits();
    // Dialog units are quarters of cxChar across and eighths of cyChar down, so this is 7 units
    // right and 1 down, plus a few pixels into the emblem. With base units of 8 by 16 that is x =
    // 14 + 3 = 17 and y = 2 + 14 = 16.
    const QRgb emblem = shot.pixel(7 * bu.cxChar / 4 + 3, bu.cyChar / 8 + 14);
    EXPECT_LT(qRed(emblem), 60);
    EXPECT_GT(qBlue(emblem), 100);
}

TEST_F(Screenshots, MainDialogWithoutLogo)
{
    Shoot("app_main_dialog_no_logo.png");
    EXPECT_FALSE(bLogoShown);
    EXPECT_FALSE(QImage(Artefact("app_main_dialog_no_logo.png")).isNull());
}

TEST_F(Screenshots, MainDialogWithTheCascadeMenuOpen)
{
    WithLogo();
    CascadeCapture capture(Artefact("app_cascade_menu.png"));
    // The filter has to be in place before the script opens the menu, and it is removed below
    // because capture is a local object.
    qApp->installEventFilter(&capture);
    ui.AnswerMenu(0);
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
        ChooseImages(d);
        // The menu opens where the mouse is: over the menu button.
        QWidget* button = MainWindow()->findChild<QWidget*>(QString::number(IDC_MENU_BUTTON));
        ASSERT_NE(button, nullptr);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        d.Click(IDC_MENU_BUTTON);
        d.Click(IDCANCEL);
    });
    CKestraDeskDlg dlg(wizards);
    dlg.DoModal();
    qApp->removeEventFilter(&capture);
    EXPECT_TRUE(capture.bSaved);
    // The transcript nests submenus in braces and gives each chip its command number, which runs
    // on across the groups.
    EXPECT_TRUE(ui.TranscriptContains("VX31 Series {VX31A {VX31A64D=10243 VX31A128D=10244} VX31B {VX31B32F=10245}}"));
}

TEST_F(Screenshots, AboutBox)
{
    // Both scripts are registered before DoModal. The system command opens the About box from
    // within the main dialog's script, and IDOK closes it before the main dialog is cancelled.
    ui.OnDialog(IDD_ABOUTBOX, [](DialogDriver& a) {
        EXPECT_TRUE(QtScriptedUi::SaveScreenshot(a, Artefact("app_about_box.png")));
        a.Click(IDOK);
    });
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [](DialogDriver& d) {
        d.SystemCommand(IDM_ABOUTBOX);
        d.Click(IDCANCEL);
    });
    CKestraDeskDlg dlg(wizards);
    dlg.DoModal();
    EXPECT_FALSE(QImage(Artefact("app_about_box.png")).isNull());
}
