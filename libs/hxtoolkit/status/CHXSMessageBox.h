#pragma once
/// \brief The message box every window, dialog and plug-in uses instead of a plain Qt box.
///
/// While a box is up the application may not close (the closing guard of CHXUtilityFns) and the
/// arrow cursor is shown, whatever a long operation had set; both come back afterwards. A box
/// built without the reject flag cannot be dismissed by its window's close button, nor by Escape
/// unless it has an escape button. The process-wide cancel flag lets a Cancel answered deep inside
/// one operation stop the operation that started it: the box never sets it, handlers do, and
/// every reader that finds it set clears it.

#include "hxtoolkit_export.h"

#include <QMessageBox>

class HXTOOLKIT_EXPORT CHXSMessageBox : public QMessageBox {
public:
    explicit CHXSMessageBox(QWidget* parent = nullptr, bool bCanReject = true);
    CHXSMessageBox(Icon icon, const QString& title, const QString& text,
                   StandardButtons buttons = NoButton, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint,
                   bool bCanReject = true);
    ~CHXSMessageBox() override;

    int exec() override;
    void reject() override;

    static int information(QWidget* parent, const QString& title, const QString& text, int button0,
                           int button1 = 0, int button2 = 0);
    static int information(QWidget* parent, const QString& title, const QString& text,
                           const QString& button0Text, const QString& button1Text = QString(),
                           const QString& button2Text = QString(), int defaultButtonNumber = 0,
                           int escapeButtonNumber = -1);
    static int question(QWidget* parent, const QString& title, const QString& text, int button0,
                        int button1 = 0, int button2 = 0);
    static int question(QWidget* parent, const QString& title, const QString& text,
                        const QString& button0Text, const QString& button1Text = QString(),
                        const QString& button2Text = QString(), int defaultButtonNumber = 0,
                        int escapeButtonNumber = -1);
    static int warning(QWidget* parent, const QString& title, const QString& text, int button0,
                       int button1 = 0, int button2 = 0);
    static int warning(QWidget* parent, const QString& title, const QString& text,
                       const QString& button0Text, const QString& button1Text = QString(),
                       const QString& button2Text = QString(), int defaultButtonNumber = 0,
                       int escapeButtonNumber = -1);
    static int error(QWidget* parent, const QString& title, const QString& text, int button0,
                     int button1 = 0, int button2 = 0);

    static void setCancelClicked(bool clicked);
    static bool isCancelClicked();

private:
    static int showCodes(Icon icon, QWidget* parent, const QString& title, const QString& text,
                         int button0, int button1, int button2);
    static int showTexts(Icon icon, QWidget* parent, const QString& title, const QString& text,
                         const QString& button0Text, const QString& button1Text,
                         const QString& button2Text, int defaultButtonNumber,
                         int escapeButtonNumber);

    bool m_bCanReject;
    static bool m_bCancelClicked;
};
