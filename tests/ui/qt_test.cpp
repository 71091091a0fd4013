// What only the Qt backend shows: real widgets placed in dialog units, named
// by their control ids, and a screenshot of the example dialog.

#include "DialogDriver.h"
#include "ExampleDialog.h"
#include "Platform.h"
#include "qt/QtPlatform.h"
#include "qt/QtScriptedUi.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {
// The script must call this while the dialog's modal loop runs, since the search starts from the
// active modal window. The object name it looks for is the id in decimal, so 130 is found as
// "130". Null means that no modal window is open or that no child has that name.
QWidget* ControlWidget(int nID)
{
    QWidget* window = QApplication::activeModalWidget();
    return window ? window->findChild<QWidget*>(QString::number(nID)) : nullptr;
}

// Dialog units to pixels, computed here independently of the backend.
int Px(int v, int base, int div) { return (v * base + div / 2) / div; }
QRect ToPixels(const QRect& du)
{
    DialogBaseUnits bu = GetDialogBaseUnits();
    // Position and size are scaled separately, and adding half the divisor rounds to the nearest
    // pixel. With cxChar 7, x = 30 gives (210 + 2) / 4 = 53; with cyChar 15, y = 122 gives (1830 +
    // 4) / 8 = 229.
    return QRect(Px(du.x(), bu.cxChar, 4), Px(du.y(), bu.cyChar, 8), Px(du.width(), bu.cxChar, 4),
                 Px(du.height(), bu.cyChar, 8));
}

// A logo larger than its window, so clipping shows.
QString WriteLogo(const QTemporaryDir& dir)
{
    QImage logo(240, 90, QImage::Format_ARGB32);
    logo.fill(QColor(255, 230, 160));
    QPainter p(&logo);
    p.setPen(QPen(QColor(0, 70, 160), 4));
    p.drawRect(2, 2, 235, 85);
    p.setFont(QFont("DejaVu Sans", 20, QFont::Bold));
    p.drawText(QRect(8, 6, 230, 40), Qt::AlignLeft, "LOGO");
    // Painting has to be finished before the image is saved.
    p.end();
    // The file goes away with the temporary folder, so the caller keeps dir alive until the dialog
    // has closed.
    QString strPath = dir.filePath("logo.png");
    logo.save(strPath, "PNG");
    return strPath;
}
}

TEST(QtBackend, WidgetsArePlacedInDialogUnitsAndNamedById)
{
    QtScriptedUi ui;
    ExampleDialog dlg;
    // The script is registered before DoModal because it runs inside that call, which returns
    // after the script has closed the dialog.
    ui.OnDialog(IDD_EXAMPLE, [](DialogDriver& d) {
        EXPECT_EQ(CurrentUiBackend(), UiBackend::Qt);
        DialogBaseUnits bu = GetDialogBaseUnits();
        // With base units of zero, ToPixels would return empty rectangles and the comparisons
        // below would prove little.
        ASSERT_GT(bu.cxChar, 3);
        ASSERT_GT(bu.cyChar, 8);
        struct Case { int id; QRect du; };
        for (const Case& c : {Case{IDC_PATH, QRect(30, 122, 224, 12)},
                              Case{IDOK, QRect(146, 152, 50, 14)},
                              Case{IDC_ENABLE, QRect(12, 16, 110, 10)}}) {
            QWidget* w = ControlWidget(c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_EQ(w->geometry(), ToPixels(c.du)) << c.id;
        }
        QWidget* window = QApplication::activeModalWidget();
        // The template is 262 by 172 units. The position is left out of the comparison, as it is
        // not given in the template's units.
        EXPECT_EQ(window->size(), ToPixels(QRect(0, 0, 262, 172)).size());
        // The cast gives null for a missing control and for one of another widget class, so the
        // next check covers both.
        auto* ok = qobject_cast<QPushButton*>(ControlWidget(IDOK));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(ControlWidget(IDC_SIZE))->isReadOnly());
        d.PressEsc();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(QtBackend, RunTimeControlsAndTheWindowMenuAreRealWidgets)
{
    QtScriptedUi ui;
    ExampleDialog dlg;
    ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
        // The control is added while the dialog is already on screen, so it must become visible
        // without a further call.
        ASSERT_TRUE(d.Dlg().CreateDlgItem(ControlKind::PushButton, 130, QRect(5, 152, 40, 14), "Late"));
        auto* late = qobject_cast<QPushButton*>(ControlWidget(130));
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->text(), "Late");
        EXPECT_EQ(late->geometry(), ToPixels(QRect(5, 152, 40, 14)));
        EXPECT_TRUE(late->isVisible());

        // A right click on the dialog's free area opens the window menu.
        QWidget* window = QApplication::activeModalWidget();
        // Queued before the click is sent, because sendEvent delivers it synchronously and the
        // check after it expects the menu to be finished. The callback runs from the event loop
        // that is active while the menu is open.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text() == "&About Example...")
                    a->trigger();
            // Closing the popup lets the click's handler return to the script.
            menu->close();
        });
        // The event carries the point twice, relative to the window and on the screen; both must
        // name the same spot.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), window->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(window, &click);
        EXPECT_EQ(dlg.m_nAboutCount, 1);
        d.PressEsc();
    });
    dlg.DoModal();
}

TEST(QtBackend, ImageShowsAtNaturalSizeClippedAndUnreadableFilesShowNothing)
{
    QtScriptedUi ui;
    QTemporaryDir dir;
    ExampleDialog dlg;
    dlg.m_strImagePath = WriteLogo(dir);
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file begins with a valid PNG signature but no usable image data follows, so recognising
    // the format is not enough to accept it.
    bad.write("\x89PNG\r\n\x1a\n short");
    bad.close();
    ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
        auto* logo = qobject_cast<QLabel*>(ControlWidget(IDC_LOGO));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->pixmap().size(), QSize(240, 90)) << "not scaled";
        EXPECT_LT(logo->width(), 240) << "the window clips it";
        EXPECT_FALSE(d.Dlg().SetImageFile(IDC_LOGO, bad.fileName()));
        // A failed load also clears the picture shown before, rather than leaving the old logo in
        // place.
        EXPECT_TRUE(logo->pixmap().isNull());
        d.PressEsc();
    });
    dlg.DoModal();
}

TEST(QtBackend, ScreenshotOfTheExampleDialog)
{
    QtScriptedUi ui;
    QTemporaryDir dir;
    ExampleDialog dlg;
    dlg.m_strImagePath = WriteLogo(dir);
    dlg.m_strPath = "/orders/firmware/aprom.bin";
    dlg.m_childB.m_bUse = 1;
    const QString strPng = QString(KESTRA_TEST_ARTEFACT_DIR) + "/ui_example_dialog.png";
    // A picture left by an earlier run would otherwise satisfy the checks even if nothing was
    // saved now.
    QFile::remove(strPng);
    ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
        d.Dlg().SetDlgItemText(IDC_MESSAGE, "The message line in its own colour");
        // The picture is taken while the dialog is still open, hence before Esc.
        ASSERT_TRUE(QtScriptedUi::SaveScreenshot(d, strPng));
        d.PressEsc();
    });
    dlg.DoModal();
    QImage shot(strPng);
    ASSERT_FALSE(shot.isNull()) << qPrintable(strPng);
    DialogBaseUnits bu = GetDialogBaseUnits();
    // The same rounding as in Px, for a width of 262 units: with cxChar 7 this is (1834 + 2) / 4 =
    // 459 pixels.
    EXPECT_EQ(shot.width(), (262 * bu.cxChar + 2) / 4);
}

// Only an application that shows on a window system reaches the session bus
// ahead of Qt: an off-screen one that did would start a bus launcher for
// nothing, a windowed one that did not would wait for the bus at its first
// text.
TEST(QtBackend, TheSessionBusIsReachedAheadOnlyOnAWindowSystem)
{
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    // Kept beside the value so that a variable set to an empty text is not restored as an unset
    // one.
    const bool bWasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    struct Case
    {
        const char* pszVariable;  // null: not set
        std::vector<const char*> arguments;
        bool bWindowSystem;
    };
    // Options after a colon do not count, and in a list the first name decides: "wayland;xcb" is a
    // window system, "offscreen;xcb" is not. A platform argument, with one dash or two, overrides
    // the variable.
    const std::vector<Case> cases = {
        {nullptr, {}, true},
        {"xcb", {}, true},
        {"offscreen", {}, false},
        {"minimal", {}, false},
        {"offscreen:fontengine=freetype", {}, false},
        {"wayland;xcb", {}, true},
        {"offscreen;xcb", {}, false},
        {"xcb", {"-platform", "offscreen"}, false},
        {"offscreen", {"--platform", "xcb:nograb"}, true},
        {"offscreen", {"-platform"}, false},  // no name after it: the variable holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszVariable ? c.pszVariable : "(unset)") + " " + std::to_string(c.arguments.size()));
        if (c.pszVariable)
            qputenv("QT_QPA_PLATFORM", c.pszVariable);
        else
            qunsetenv("QT_QPA_PLATFORM");
        // The program's name takes index 0, as in main, so the case's arguments start at 1. The
        // pointers lead to string literals, which must not be written to.
        std::vector<char*> argv = {const_cast<char*>("KestraDesk")};
        for (const char* p : c.arguments)
            argv.push_back(const_cast<char*>(p));
        // EXPECT rather than ASSERT, so that a failing case does not leave the test before the
        // variable is restored.
        EXPECT_EQ(ShowsOnAWindowSystem(int(argv.size()), argv.data()), c.bWindowSystem);
    }
    if (bWasSet)
        qputenv("QT_QPA_PLATFORM", before);
    else
        qunsetenv("QT_QPA_PLATFORM");
}
