/*
 * Fills the form's format combo box from a fixed list adjusted by the stored preference, and
 * answers the getters straight from the widgets, so a caller must read the choices before the
 * dialog is destroyed.
 */
#include "hxcore/dialogs/HXSExportOptionDialog.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "ui_CHXSExportOptionDialog.h"

CHXSExportOptionDialog::CHXSExportOptionDialog(QWidget* pParent, const char*)
    : QDialog(pParent)
    , m_pUi(new Ui::CHXSExportOptionDialog)
{
    m_pUi->setupUi(this);
    setMaximumSize(460, 195);
    QStringList lstFormats = formatList();
    // Changes the list in place, so it has to run before addItems hands the strings to the combo
    // box.
    CHXPreference::modifySaveFilterListByPreference(lstFormats);
    m_pUi->m_pExportFormats->clear();
    m_pUi->m_pExportFormats->addItems(lstFormats);
    m_pUi->m_pExportFormats->setCurrentIndex(0);
}

CHXSExportOptionDialog::~CHXSExportOptionDialog()
{
    // Frees the form object only; the widgets it points to are children of the dialog, which Qt
    // deletes with it.
    delete m_pUi;
}

QStringList CHXSExportOptionDialog::formatList()
{
    return {tr("Bitmap Image (*.bmp)"),
            tr("JPEG Image (*.jpg)"),
            tr("PNG Image (*.png)"),
            tr("Windows Metafile Format (*.wmf)"),
            tr("Enhanced Metafile Format (*.emf)"),
            tr("Postscript Enhanced Metafile (*.eps)"),
            tr("Tagged Image File Format (*.tif)")};
}

bool CHXSExportOptionDialog::isEntireSequence() const
{
    return m_pUi->m_pEntireSequence->isChecked();
}

QString CHXSExportOptionDialog::selectedFormat() const
{
    return m_pUi->m_pExportFormats->currentText();
}

QRadioButton* CHXSExportOptionDialog::entireSequenceButton() const
{
    return m_pUi->m_pEntireSequence;
}

QRadioButton* CHXSExportOptionDialog::oneFilePerImageButton() const
{
    return m_pUi->m_pOneFilePerImage;
}

QComboBox* CHXSExportOptionDialog::formatComboBox() const
{
    return m_pUi->m_pExportFormats;
}
