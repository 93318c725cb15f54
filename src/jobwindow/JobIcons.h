#pragma once
#include <QIcon>
#include <QString>

// The small pictures of the job window, drawn by code.
namespace JobIcons {

// Mark icons of the listing and the tree: 1 blank, 2 check, 3 grey check,
// 4 red tag, 5 grey red tag.
QIcon markIcon(int number);

} // namespace JobIcons
