#pragma once
/// \brief The small progress widget at the right edge of the application's tool bar.
///
/// A message, a progress bar and an Abort button. The long-process bracket (CHXProcess) drives
/// it; the application places it, connects cancelClicked() to its abort handler and registers it
/// with CHXProcess::setProgressBar. The form's widgets are found by their object names
/// ("m_pLblMsg", "m_pProgress", "m_pCancel"); the generated form class stays inside this class.

#include "hxtoolkit_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStatusBar;
namespace Ui {
class CHXSStatusProgressBar;
}

class HXTOOLKIT_EXPORT CHXSStatusProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CHXSStatusProgressBar(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSStatusProgressBar() override;

    virtual void setStatusBar(QStatusBar* statusBar);
    virtual void show();
    virtual void hide();
    virtual void setCancelCaption(const QString& caption);
    virtual void setProgressMessage(const QString& message);
    virtual void setTotalSteps(int totalSteps);
    virtual void setProgress(int step);
    virtual void setProgress(int step, int totalSteps);
    virtual void startProgress(const QString& message, int totalSteps);
    virtual void setProgress(const QString& message, int step);
    virtual void setProgress(const QString& message, int step, int totalSteps);
    virtual void endProgress(const QString& message);
    virtual void endProgress(const QString& message, int delayMs);
    virtual void setCancelMessage(const QString& message);
    virtual void init();
    virtual bool inProgress() const;
    virtual int progressStep() const;
    virtual int totalSteps() const;
    virtual QString progressMessage() const;
    virtual QString cancelCaption() const;
    virtual void endProgress();
    virtual void setCanBeAborted(bool canBeAborted);
    virtual bool isAborted() const;
    virtual bool abort();

signals:
    void cancelClicked();

public slots:
    virtual void onClickCancel();
    virtual void languageChange();

private:
    void alignRight();
    /// Shows \a message and the steps \a setSteps puts on the bar, starting a process if none is.
    void showProgress(const QString& message, const std::function<void()>& setSteps);

    std::unique_ptr<Ui::CHXSStatusProgressBar> m_pUi;
    bool m_bInProgress = false;
    bool m_bCanBeAborted = false;
    bool m_bAborted = false;
    QPointer<QStatusBar> m_pStatusBar;
    QString m_strCancelMessage;
};
