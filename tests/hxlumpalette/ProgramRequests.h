#pragma once
/// \brief The two ends of the program that a palette plug-in's Copy and Print requests pass
/// through: the application's request signals and the main menu's print slots, connected to a
/// plug-in's root object by the program's own connection table.

#include <QObject>
#include <QPixmap>

namespace lumtest {

/// The application's side: it asks the palettes to copy or to hand over their print picture.
class ProgramRequests : public QObject {
    Q_OBJECT
signals:
    void copyToClipboard(QString strName);
    void getPrintPixmap(bool bPrintPreview);
};

/// The main menu's side: it prints or previews what a palette hands over.
class ProgramPrinting : public QObject {
    Q_OBJECT
public:
    QList<QPixmap> lstPrinted;
    QList<QPixmap> lstPreviewed;
public slots:
    void printResult(QPixmap oPixmap, bool) { lstPrinted << oPixmap; }
    void onSignalPrintPreview(QPixmap& oPixmap, bool) { lstPreviewed << oPixmap; }
};

} // namespace lumtest
