#pragma once
/// \brief "Export Graphics Options" (`CHXSExportOptionDialog`): whether a sequence's images are
/// exported in one file or one file per image, and in which graphics format.
///
/// The sequence window runs it modally and reads both choices after OK. The format list starts
/// with the user's preferred format when one is stored.

#include "hxcore_export.h"

#include <QDialog>
#include <QString>

namespace Ui {
class CHXSExportOptionDialog;
}
class QComboBox;
class QRadioButton;

class HXCORE_EXPORT CHXSExportOptionDialog : public QDialog {
    Q_OBJECT

public:
    /// \a pszName is not used.
    explicit CHXSExportOptionDialog(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSExportOptionDialog() override;

    /// The format list in its fixed order, before the preference is applied.
    static QStringList formatList();
    /// True: the whole sequence in one file; false: one file per image.
    bool isEntireSequence() const;
    /// The current entry of the format list, for example "PNG Image (*.png)".
    QString selectedFormat() const;
    QRadioButton* entireSequenceButton() const;
    QRadioButton* oneFilePerImageButton() const;
    QComboBox* formatComboBox() const;

private:
    Ui::CHXSExportOptionDialog* m_pUi;
};
