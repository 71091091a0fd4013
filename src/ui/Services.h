#pragma once

#include "KestraUiExport.h"
#include "UiTypes.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class PopupMenu;

// A file dialog request. The filter is the classic "Name|*.a;*.b|Name|*.*||".
struct KESTRA_UI_EXPORT FileDialogRequest
{
    bool bOpen = true;              // false: save dialog
    QString strTitle;               // empty: the platform's own title
    QString strDefExt;              // save only: appended to a typed name without extension, e.g. "frm"
    QString strFileName;            // initial file name or full path
    QString strFilter;
    bool bOverwritePrompt = false;  // save only: ask before replacing a file
};

// One entry of a parsed filter string.
struct KESTRA_UI_EXPORT FileFilter
{
    QString strName;        // "Bin/ROM Files(*.bin;*.rom)"
    QStringList patterns;   // {"*.bin", "*.rom"}
};
KESTRA_UI_EXPORT std::vector<FileFilter> ParseFileFilter(const QString& strFilter);
// The entry as a name filter of a file dialog that reads its patterns from
// the parentheses: "Bin/ROM Files (*.bin *.rom)", "All Files (*)". A pattern
// list already in the name is not shown twice, and "*.*" means every file,
// as it does on Windows, not only names with a dot.
KESTRA_UI_EXPORT QString NameFilterText(const FileFilter& filter);

// What the platform shows outside a dialog. The Qt backend shows real windows;
// the headless backend answers from its script and writes a transcript.
class KESTRA_UI_EXPORT UiServices
{
public:
    virtual ~UiServices();

    // Returns IDOK, or IDYES / IDNO for a Yes/No box. An empty caption shows
    // the application's name.
    virtual int MessageBox(const QString& strText, const QString& strCaption = QString(),
                           MessageIcon icon = MessageIcon::None,
                           MessageButtons buttons = MessageButtons::Ok) = 0;
    // IDOK with the chosen full path in strPath, or IDCANCEL (strPath kept).
    virtual int FileDialog(const FileDialogRequest& request, QString& strPath) = 0;
    // Shows the menu with its top-left corner at a screen position and returns
    // the chosen command id, 0 when the menu was dismissed.
    virtual int TrackPopupMenu(const PopupMenu& menu, QPoint screenPos) = 0;
    // The mouse position in screen coordinates.
    virtual QPoint GetCursorPos() = 0;
    // Opens a folder in the desktop's file manager.
    virtual bool OpenFolder(const QString& strFolder) = 0;
};

// The services of the process's user interface platform.
KESTRA_UI_EXPORT UiServices& Services();
