#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QPushButton>
#include <QVector>

bool CHXSMessageBox::m_bCancelClicked = false;

CHXSMessageBox::CHXSMessageBox(QWidget* parent, bool bCanReject)
    : QMessageBox(parent), m_bCanReject(bCanReject)
{
}

CHXSMessageBox::CHXSMessageBox(Icon icon, const QString& title, const QString& text,
                               StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags,
                               bool bCanReject)
    : QMessageBox(icon, title, text, buttons, parent, flags), m_bCanReject(bCanReject)
{
}

CHXSMessageBox::~CHXSMessageBox() = default;

int CHXSMessageBox::exec()
{
    CHXUtilityFns::setCanClose(false);
    CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
    const int result = QMessageBox::exec();
    CHXUtilityFns::restoreCursor();
    CHXUtilityFns::setCanClose(true);
    return result;
}

void CHXSMessageBox::reject()
{
    if (m_bCanReject)
        QMessageBox::reject();
}

int CHXSMessageBox::showCodes(Icon icon, QWidget* parent, const QString& title, const QString& text,
                              int button0, int button1, int button2)
{
    CHXSMessageBox box(icon, title, text, NoButton, parent);
    const int codes[3] = {button0, button1, button2};
    for (int code : codes) {
        const int plain = code & ~(Default | Escape);
        if (plain == 0)
            continue;
        QAbstractButton* button = box.addButton(static_cast<StandardButton>(plain));
        if (!button)
            continue;
        if (code & Default)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        if (code & Escape)
            box.setEscapeButton(button);
    }
    return box.exec();
}

int CHXSMessageBox::showTexts(Icon icon, QWidget* parent, const QString& title, const QString& text,
                              const QString& button0Text, const QString& button1Text,
                              const QString& button2Text, int defaultButtonNumber,
                              int escapeButtonNumber)
{
    CHXSMessageBox box(icon, title, text, NoButton, parent);
    const QString texts[3] = {button0Text, button1Text, button2Text};
    QVector<QPushButton*> buttons(3, nullptr);
    for (int i = 0; i < 3; ++i) {
        if (!texts[i].isEmpty())
            buttons[i] = box.addButton(texts[i], ActionRole);
    }
    if (defaultButtonNumber >= 0 && defaultButtonNumber < 3 && buttons[defaultButtonNumber])
        box.setDefaultButton(buttons[defaultButtonNumber]);
    if (escapeButtonNumber >= 0 && escapeButtonNumber < 3 && buttons[escapeButtonNumber])
        box.setEscapeButton(buttons[escapeButtonNumber]);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < 3; ++i) {
        if (clicked && buttons[i] == clicked)
            return i;
    }
    return escapeButtonNumber;
}

int CHXSMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                int button0, int button1, int button2)
{
    return showCodes(Information, parent, title, text, button0, button1, button2);
}

int CHXSMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                const QString& button0Text, const QString& button1Text,
                                const QString& button2Text, int defaultButtonNumber,
                                int escapeButtonNumber)
{
    return showTexts(Information, parent, title, text, button0Text, button1Text, button2Text,
                     defaultButtonNumber, escapeButtonNumber);
}

int CHXSMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                             int button0, int button1, int button2)
{
    return showCodes(Question, parent, title, text, button0, button1, button2);
}

int CHXSMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                             const QString& button0Text, const QString& button1Text,
                             const QString& button2Text, int defaultButtonNumber,
                             int escapeButtonNumber)
{
    return showTexts(Question, parent, title, text, button0Text, button1Text, button2Text,
                     defaultButtonNumber, escapeButtonNumber);
}

int CHXSMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                            int button0, int button1, int button2)
{
    return showCodes(Warning, parent, title, text, button0, button1, button2);
}

int CHXSMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                            const QString& button0Text, const QString& button1Text,
                            const QString& button2Text, int defaultButtonNumber,
                            int escapeButtonNumber)
{
    return showTexts(Warning, parent, title, text, button0Text, button1Text, button2Text,
                     defaultButtonNumber, escapeButtonNumber);
}

int CHXSMessageBox::error(QWidget* parent, const QString& title, const QString& text, int button0,
                          int button1, int button2)
{
    return showCodes(Critical, parent, title, text, button0, button1, button2);
}

void CHXSMessageBox::setCancelClicked(bool clicked)
{
    m_bCancelClicked = clicked;
}

bool CHXSMessageBox::isCancelClicked()
{
    return m_bCancelClicked;
}
