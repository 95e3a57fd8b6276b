#pragma once
// Helpers shared by the program's tests: the suite's support root, the program's windows made
// once, answering modal boxes and generated acquisitions.

#include <QByteArray>
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <ostream>

class CHXSImageView;
class CHXSImageWindow;
class CHXSSequenceWindow;
class QComboBox;
class QWidget;

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace apptest {

/// The suite's own application-support root (the common test main's).
QString suiteSupportRoot();

/// Makes the main window, the main menu, the workspace and the tool bars once, as the start-up
/// does, and gives every later test the same ones. No user is asked for.
void ensureProgramWindows();

/// Closes every data window and forgets the loaded data.
void closeAllDataWindows();

/// Runs \a action on the next modal widget that comes up (polled every 10 ms for at most 5 s).
void whenModalShown(std::function<void(QWidget*)> action);
/// Presses the standard button \a nStandard (else the first button) of the next message box and
/// records the box's text in \a pText.
void answerNextMessageBox(int nStandard, QString* pText = nullptr);

/// Logs the active user out through the program's own log-out (which saves the user's
/// preferences) and, at the log-in prompt that follows, chooses the known user \a strNext; whether
/// the prompt came up.
bool logOutAndChoose(const QString& strNext);

/// Writes a generated acquisition of \a nSize x \a nSize pixels into \a strParent and opens it
/// through File > Open's dispatch, shown or not. Fails the running test when the load fails;
/// the acquisition's image window, or null.
CHXSImageWindow* openGeneratedAcquisition(const QString& strParent, const QString& strClick, int nSize, bool bShow);

/// Writes a generated 16 x 16 acquisition \a strClick into \a strParent, builds a sequence of it
/// through the main menu and makes the sequence's window the active one; null when that failed.
CHXSSequenceWindow* openGeneratedSequence(const QString& strParent, const QString& strClick);

/// Writes a sequence \a strName of generated acquisitions \a lstClicks (\a nSize pixels square)
/// into \a strParent and opens its record as File > Open does; the sequence's window, or null.
CHXSSequenceWindow* openGeneratedSequenceRecord(const QString& strParent, const QString& strName,
                                                const QStringList& lstClicks, int nSize);

/// Adds the line \a line after the line \a after of the record file \a strRecord (lines end in
/// CR LF, given without it); false when the record cannot be read or written or has no such line.
bool addRecordLine(const QString& strRecord, const QByteArray& after, const QByteArray& line);

/// Expects \a pBox to show each of its texts whole in its edit field when it is chosen (more than
/// one entry expected).
void expectEveryTextWhole(QComboBox* pBox);

/// Picks the entry \a strText of \a pBox as a click in its list does (it becomes current and the
/// box reports the activation); false when the box has no such entry.
bool chooseEntry(QComboBox* pBox, const QString& strText);

/// The widget point of the image view \a pView that shows the point (\a dX, \a dY) of the view's
/// own units (ROIs live in them; y grows upwards), through its zoom and image rectangle.
QPoint viewPointToWidget(CHXSImageView* pView, double dX, double dY);
/// The widget point that shows the image pixel position (\a dX, \a dY) (y grows downwards).
QPoint imagePointToWidget(CHXSImageView* pView, double dX, double dY);
/// Sends one mouse event of \a eType at \a at with \a buttons held, as a real mouse does (a move
/// carries no button of its own).
void sendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& at, Qt::MouseButtons buttons);

/// Processes events until \a condition holds or \a nTimeoutMs passed; whether it held.
bool waitFor(const std::function<bool()>& condition, int nTimeoutMs = 5000);

/// While it lives, the main window \a pMain (the menu bar and the tool bars) is \a nMore pixels
/// taller, as a second row of tool bars, a larger font or the taller title bar of another desktop
/// makes it: its frame then reaches further down the screen. Back at its own height afterwards.
class TallerMainWindow {
public:
    TallerMainWindow(QWidget* pMain, int nMore);
    ~TallerMainWindow();
    TallerMainWindow(const TallerMainWindow&) = delete;
    TallerMainWindow& operator=(const TallerMainWindow&) = delete;

    /// Whether the main window's frame reaches as far down as asked.
    bool isReady() const { return m_bReady; }

private:
    QWidget* m_pMain;
    int m_nMinimum;
    int m_nMaximum;
    int m_nHeight;
    bool m_bReady = false;
};

/// Points the support root at a fresh folder for the life of the object, then back.
class ScopedSupportRoot {
public:
    ScopedSupportRoot();
    ~ScopedSupportRoot();
    QString path() const { return m_strPath; }

private:
    QString m_strPath;
};

/// A logged-in user \a strID with its ROI folder, in a support root of its own, for the life of
/// the object (the measurements take their columns from the user's lists).
class ScopedActiveUser {
public:
    explicit ScopedActiveUser(const QString& strID);
    ~ScopedActiveUser();

private:
    ScopedSupportRoot m_oRoot;
};

/// Runs the activity log for the life of the object and keeps the messages it writes (posted
/// entries are written when events are processed: call messages() after processing them).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    /// Every message written so far, after delivering the posted entries.
    QStringList messages();
    /// The messages of entries of the type text \a strLevel ("Information", "Warning", "Error").
    QStringList messages(const QString& strLevel);

private:
    QList<QPair<QString, QString>> m_lstEntries;
};

} // namespace apptest
