#pragma once
/// \brief The tool strip of a data-preview tab: copy to clipboard and export image.
///
/// A palette that attaches to a data-preview interface connects the two buttons' `clicked()` to
/// its own copy and export slots:
///
///     connect(pInterface->m_pToolBox->m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(CopyToClipboard()));
///     connect(pInterface->m_pToolBox->m_pExportGraphicsButton, SIGNAL(clicked()), this, SLOT(onClickExportGraphics()));
///
/// The tool box's own slots are reached only by name; of them only the export asks for a file
/// name, and it only remembers the chosen format as the user's preferred one.

#include "hxanalysis_export.h"

#include <QDialog>

#include <memory>

namespace Ui {
class AnalysisInterfaceToolBox;
}
class QToolButton;

class HXANALYSIS_EXPORT AnalysisInterfaceToolBox : public QDialog {
    Q_OBJECT

public:
    AnalysisInterfaceToolBox(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                             Qt::WindowFlags oFlags = Qt::WindowFlags());
    ~AnalysisInterfaceToolBox() override;

    void init();

    QToolButton* m_pCopyToClipboardButton = nullptr;
    QToolButton* m_pExportGraphicsButton = nullptr;

    /// The format recorded for a chosen export name: everything after the first "." of the file's
    /// own name (a dotted folder does not count); the whole name when it has none.
    static QString exportFormatOf(const QString& strFileName);

public slots:
    void onClickPrint();
    void onClickExportGraphics();
    void onClickCopyToClipboard();

protected:
    bool event(QEvent* pEvent) override;

private:
    std::unique_ptr<Ui::AnalysisInterfaceToolBox> m_pUi;
};
