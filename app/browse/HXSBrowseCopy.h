#pragma once
/// \brief The browse list's Copy text: a line of the visible column labels, then one line per
/// selected row (children only of expanded sequences), every field followed by a tab and every
/// line by a newline.

#include <QString>

class QTreeView;

QString browseCopyText(QTreeView* pView);
