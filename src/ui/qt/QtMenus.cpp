/*
 * Copies a PopupMenu into Qt actions and later finds one of them by its command id, both by
 * recursing through the cascades.
 */
#include "QtMenus.h"

#include "../PopupMenu.h"

#include <QAction>
#include <QMenu>

void BuildQtMenu(QMenu& target, const PopupMenu& menu, const std::function<void(int)>& onChosen)
{
    for (const PopupMenu::Item& item : menu.Items()) {
        switch (item.kind) {
        case PopupMenu::Item::Separator:
            target.addSeparator();
            break;
        case PopupMenu::Item::SubMenu:
            BuildQtMenu(*target.addMenu(item.strText), *item.pSubMenu, onChosen);
            break;
        case PopupMenu::Item::Command: {
            QAction* a = target.addAction(item.strText);
            a->setData(item.nID);
            // Only a checked item becomes checkable, since Qt ignores setChecked on an action that
            // isn't.
            a->setCheckable(item.bChecked);
            a->setChecked(item.bChecked);
            a->setEnabled(item.bEnabled);
            // The id and the callback are captured by value, so the connection doesn't depend on
            // the PopupMenu item or the caller's function object.
            const int nID = item.nID;
            QObject::connect(a, &QAction::triggered, &target, [onChosen, nID] { onChosen(nID); });
            break;
        }
        }
    }
}

QAction* FindQtMenuAction(QMenu& menu, int nID)
{
    for (QAction* a : menu.actions()) {
        // A cascade's own entry is searched, never returned.
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindQtMenuAction(*sub, nID))
                return found;
        } else if (!a->isSeparator() && a->data().toInt() == nID) {
            return a;
        }
    }
    return nullptr;
}
