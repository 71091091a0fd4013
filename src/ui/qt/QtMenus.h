#pragma once

#include <functional>

class PopupMenu;
class QAction;
class QMenu;

// Fills a Qt menu from a PopupMenu, cascades included; every command reports
// its id through onChosen. Each command's action carries its id as data.
void BuildQtMenu(QMenu& target, const PopupMenu& menu, const std::function<void(int)>& onChosen);
// The command action with this id anywhere in the cascade, or null.
QAction* FindQtMenuAction(QMenu& menu, int nID);
