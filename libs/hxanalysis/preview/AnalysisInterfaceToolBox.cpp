#include "AnalysisInterfaceToolBox.h"

#include "ui_AnalysisInterfaceToolBox.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QFileInfo>
#include <QKeyEvent>

AnalysisInterfaceToolBox::AnalysisInterfaceToolBox(QWidget* pParent, const char*, bool, Qt::WindowFlags oFlags)
    : QDialog(pParent, oFlags), m_pUi(std::make_unique<Ui::AnalysisInterfaceToolBox>())
{
    m_pUi->setupUi(this);
    m_pCopyToClipboardButton = m_pUi->m_pCopyToClipboardButton;
    m_pExportGraphicsButton = m_pUi->m_pExportGraphicsButton;
    init();
}

AnalysisInterfaceToolBox::~AnalysisInterfaceToolBox() = default;

void AnalysisInterfaceToolBox::init()
{
    // The form holds all the tool box has.
}

void AnalysisInterfaceToolBox::onClickPrint()
{
    // The tool box has no print button: printing is the attached palette's.
}

void AnalysisInterfaceToolBox::onClickCopyToClipboard()
{
    // The palette that attaches itself connects the copy button to its own copy slot.
}

QString AnalysisInterfaceToolBox::exportFormatOf(const QString& strFileName)
{
    // The suffix after the first dot of the file's own name, so that a dotted folder name does
    // not become the format.
    const QFileInfo oInfo(strFileName);
    const QString strSuffix = oInfo.completeSuffix();
    return strSuffix.isEmpty() ? strFileName : strSuffix;
}

void AnalysisInterfaceToolBox::onClickExportGraphics()
{
    QStringList lstFilters{QStringLiteral("Bitmap Image (*.bmp)"),
                           QStringLiteral("JPEG Image (*.jpg)"),
                           QStringLiteral("PNG Image (*.png)"),
                           QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                           QStringLiteral("Tagged Image File Format (*.tiff)"),
                           QStringLiteral("DICOM (*.dcm)")};
    CHXPreference::modifySaveFilterListByPreference(lstFilters);
    const QStringList lstExtensions{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                                    QStringLiteral("eps"), QStringLiteral("tiff"), QStringLiteral("dcm")};
    QString strName;
    const int nStatus =
        CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Graphics"), strName, lstFilters, lstExtensions);
    if (nStatus != 0 || strName.isEmpty())
        return;
    CHXPreference::setUsersPreferredFormat(exportFormatOf(strName));
}

bool AnalysisInterfaceToolBox::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}
