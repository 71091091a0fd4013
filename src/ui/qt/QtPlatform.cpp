#include "QtPlatform.h"

#include "../PopupMenu.h"
#include "ExitWhenShown.h"
#include "QtHost.h"
#include "QtMenus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {
QMessageBox::Icon ToQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QStringList ToQtFilters(const QString& strFilter)
{
    QStringList filters;
    for (const FileFilter& f : ParseFileFilter(strFilter))
        filters.append(NameFilterText(f));
    return filters;
}

// A box as narrow as a short text would cut its own title to "Kes... esk":
// a spacer keeps it wide enough for the title and the window's buttons.
void KeepTitleReadable(QMessageBox& box, const QString& strTitle)
{
    // A box whose layout isn't a grid keeps its natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int nDecoration = 120;  // icon, close button and frame of a title bar
    // A title 100 pixels wide needs 220, so the minimum of 260 applies; one of 200 pixels gives
    // 320.
    const int nWidth = std::max(260, box.fontMetrics().horizontalAdvance(strTitle) + nDecoration);
    // The spacer goes in a new row below the last one and spans all columns. Its height is 0, so
    // it only adds width.
    grid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

std::unique_ptr<QApplication>& OwnedApplication()
{
    // Stays empty unless UiApplication creates the application itself.
    static std::unique_ptr<QApplication> app;
    return app;
}
}

std::unique_ptr<DialogHost> QtPlatform::CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                                   DialogHost* pParent)
{
    EnsureApplication();
    // The cast is unchecked: a parent must be null or a QtHost.
    return std::make_unique<QtHost>(*this, dlg, tmpl, static_cast<QtHost*>(pParent));
}

int QtPlatform::MessageBox(const QString& strText, const QString& strCaption, MessageIcon icon,
                           MessageButtons buttons)
{
    EnsureApplication();
    QString strTitle = strCaption.isEmpty() ? QCoreApplication::applicationName() : strCaption;
    QMessageBox box(ToQt(icon), strTitle, strText,
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                     : QMessageBox::Ok,
                    QApplication::activeWindow());
    KeepTitleReadable(box, strTitle);
    if (m_pScript) {
        // The script gets the caption as passed in, not the application name that replaces an
        // empty one in the title.
        int nAnswer = m_pScript->AnswerMessageBox(strText, strCaption, icon, buttons);
        QTimer::singleShot(0, &box, [&box, nAnswer] {
            box.button(nAnswer == IDYES ? QMessageBox::Yes
                       : nAnswer == IDNO ? QMessageBox::No : QMessageBox::Ok)->click();
        });
    }
    int nResult = box.exec();
    // An Ok box returns IDOK however it was closed. A Yes/No box counts anything but Yes as IDNO.
    if (buttons == MessageButtons::Ok)
        return IDOK;
    return nResult == QMessageBox::Yes ? IDYES : IDNO;
}

int QtPlatform::FileDialog(const FileDialogRequest& request, QString& strPath)
{
    EnsureApplication();
    QFileDialog dlg(QApplication::activeWindow(), request.strTitle);
    dlg.setAcceptMode(request.bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // ExistingFile would make the dialog refuse a scripted name that isn't on disk, so scripted
    // runs accept any name.
    dlg.setFileMode(request.bOpen && !m_pScript ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setNameFilters(ToQtFilters(request.strFilter));
    if (!request.bOpen)
        dlg.setDefaultSuffix(request.strDefExt);
    // Room for the names and sizes of a firmware folder.
    dlg.resize(dlg.sizeHint().expandedTo(QSize(760, 460)));
    QFileDialog::Options options = QFileDialog::DontResolveSymlinks;
    if (!request.bOverwritePrompt || m_pScript)  // the script's answer is its confirmation
        options |= QFileDialog::DontConfirmOverwrite;
    // The timer below works through the dialog's own selectFile and accept, so scripted runs stay
    // with Qt's widget dialog.
    if (m_pScript)
        options |= QFileDialog::DontUseNativeDialog;
    dlg.setOptions(options);
    if (!request.strFileName.isEmpty())
        dlg.selectFile(request.strFileName);
    if (m_pScript) {
        std::optional<QString> answer = m_pScript->AnswerFileDialog(request);
        QTimer::singleShot(0, &dlg, [&dlg, answer] {
            if (answer) {
                dlg.selectFile(*answer);
                // accept() is protected in QFileDialog, so it is invoked by name as a slot.
                QMetaObject::invokeMethod(&dlg, "accept");
            } else {
                dlg.reject();
            }
        });
    }
    // Cancelling returns before strPath is written, so the caller's value stays as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return IDCANCEL;
    strPath = ApplyDefaultExtension(request, dlg.selectedFiles().constFirst());
    return IDOK;
}

int QtPlatform::TrackPopupMenu(const PopupMenu& menu, QPoint screenPos)
{
    EnsureApplication();
    QMenu root;
    // Zero means nothing was chosen, which is also the result when the menu is dismissed.
    int nChosen = 0;
    BuildQtMenu(root, menu, [&root, &nChosen](int nID) {
        nChosen = nID;
        // Triggering an action from code doesn't close the menu, so without this a scripted choice
        // would leave exec() running.
        root.close();
    });
    if (m_pScript) {
        int nAnswer = m_pScript->AnswerMenu(menu, screenPos);
        // An answer of 0, or an id that isn't in the menu, closes it without a choice.
        QTimer::singleShot(0, &root, [&root, nAnswer] {
            if (QAction* a = nAnswer ? FindQtMenuAction(root, nAnswer) : nullptr)
                a->trigger();
            else
                root.close();
        });
    }
    root.exec(screenPos);
    return nChosen;
}

QPoint QtPlatform::GetCursorPos() { return QCursor::pos(); }

bool QtPlatform::OpenFolder(const QString& strFolder)
{
    // With a script, the request is only noted and the script's flag decides the result; no folder
    // window opens.
    if (m_pScript) {
        m_pScript->Note(QStringLiteral("OpenFolder ") + strFolder
                        + (m_pScript->bOpenFolderFails ? QStringLiteral(" (failed)") : QString()));
        return !m_pScript->bOpenFolderFails;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(strFolder));
}

QFont QtPlatform::DialogFont()
{
    // A fixed face and size, so layouts and screenshots are the same everywhere.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogBaseUnits QtPlatform::BaseUnits()
{
    // Measured once on first use and kept, so later calls return the same units.
    static DialogBaseUnits units = [] {
        // Font metrics need a running application, and this may be the first Qt call.
        EnsureApplication();
        QFontMetrics fm(DialogFont());
        // The classic average: the width of the 52 letters, halved and rounded.
        int nWidth = fm.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Dividing by 26 gives twice the average width; adding 1 before halving rounds up. A total
        // of 338 pixels gives 13, then 14 / 2 = 7.
        return DialogBaseUnits{(nWidth / 26 + 1) / 2, fm.height()};
    }();
    return units;
}

void QtPlatform::EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its whole life, so these must be static.
    static int argc = 1;
    static char name[] = "KestraUi";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: destroying it from an exit handler would
    // run after Qt's own globals are gone.
    new QApplication(argc, argv);
}

DialogBaseUnits GetDialogBaseUnits() { return QtPlatform::BaseUnits(); }

// --- the application ------------------------------------------------------------

namespace {
QtPlatform& ProductionPlatform()
{
    static QtPlatform platform;
    return platform;
}
UiPlatform* g_pBeforeApplication = nullptr;
}

bool ShowsOnAWindowSystem(int argc, char** argv)
{
    // Qt takes "-platform" before the variable; the first name of a list,
    // before its options, is the one tried first.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    const QByteArray name = platform.split(';').constFirst().split(':').constFirst();
    return name != "offscreen" && name != "minimal";
}

std::thread StartBesideTheApplication(std::function<void()> work)
{
    QThread::currentThread();
    return std::thread(std::move(work));
}

UiApplication::UiApplication(int& argc, char** argv, const QString& strApplicationName,
                             const std::function<void()>& besideConnection)
{
    if (!QCoreApplication::instance()) {
        // The first text measured pays for reading the font configuration
        // (some fifty files, then the font caches); it needs nothing of Qt's,
        // so it runs beside the connection to the window system rather than
        // after it. Qt then finds the configuration already loaded. On a
        // window system the first text set on a control reaches the
        // accessibility bridge, which waits for the session bus (a socket
        // handshake, or a failed attempt to launch one where there is none);
        // Qt keeps that connection, so it is made here too. The caller's work
        // follows them (it reads with Qt's file classes): the connection
        // takes far longer.
        const bool bSessionBus = ShowsOnAWindowSystem(argc, argv);
        std::thread fontConfiguration = StartBesideTheApplication([&besideConnection, bSessionBus] {
            FcInit();
            if (bSessionBus)
                QDBusConnection::sessionBus();
            if (besideConnection)
                besideConnection();
        });
        OwnedApplication() = std::make_unique<QApplication>(argc, argv);
        fontConfiguration.join();
    } else if (besideConnection) {
        besideConnection();
    }
    QCoreApplication::setApplicationName(strApplicationName);
    if (auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ExitWhenShown::InstallIfAsked(*pApp);
    g_pBeforeApplication = InstallPlatform(&ProductionPlatform());
}

UiApplication::~UiApplication()
{
    // The earlier platform is put back before the application goes, so the Qt platform is no
    // longer installed without one.
    InstallPlatform(g_pBeforeApplication);
    OwnedApplication().reset();
}
