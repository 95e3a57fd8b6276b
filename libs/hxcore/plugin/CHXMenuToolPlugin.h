#pragma once
/// \brief The common part of the tool plug-ins' root classes (`CHXMenuToolPlugin`): one menu item
/// placed by the program, its action made once on first request, and the hand-over of the
/// tool's widgets and validity to the program.
///
/// A root class derives from this class instead of `CHXToolPluginBase` directly and still declares
/// `Q_INTERFACES(CHXToolPluginBase)` and its own `Q_PLUGIN_METADATA`; it gives its menu entry to
/// the constructor and writes only what its tool does (`createObject` and the notices it follows,
/// `init` and `show` where the tool has no one window of its own).

#include "hxcore/plugin/CHXToolPluginBase.h"

#include <QPointer>
#include <QWidget>

class CHXSChildWindow;

class HXCORE_EXPORT CHXMenuToolPlugin : public CHXToolPluginBase {
    Q_OBJECT

public:
    /// How the action behaves, combined with |.
    enum EActionFlag : unsigned {
        Checkable = 1u,        ///< the action is checkable and starts unchecked
        EnabledWhenMade = 2u,  ///< the action reports itself enabled, with no sequence text, when made
        NoSequenceText = 4u    ///< the item's validity never takes the sequence's menu text
    };

    ~CHXMenuToolPlugin() override;

    /// Forgets the tool window and clears the visible flag.
    void init() override;
    /// Brings the tool window, when there is one, up normal at (0, 70).
    void show() override;
    int pluginMenu() override;
    /// The action, made on the first call (none for a menu of its own, code 5); its parent is the
    /// root object.
    QAction* pluginAction() override;
    QIcon pluginIcon() override;
    QString PluginMenuItem() override;
    QString MenuItemBefore() override;
    bool isVisible() override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void signalUpdateToolPluginValidity(QAction* pAction, bool bEnabled, bool bSequenceText) override;

protected:
    /// \a nMenu is the menu code (as `pluginMenu`), \a strItem the item text (`PluginMenuItem`,
    /// "Menu:Item" or the item alone), \a strBefore `MenuItemBefore`, \a strAction the action's text
    /// and object name (the item text when empty), \a nFlags of `EActionFlag`.
    CHXMenuToolPlugin(int nMenu, QString strItem, QString strBefore, QString strAction = QString(),
                      unsigned nFlags = 0);

    /// The sequence a data window shows: its own for a sequence window, else its dataset's; null
    /// when it shows none.
    static CHXSSequenceDataset* sequenceOf(CHXSChildWindow* pWindow);
    /// True, after telling the user that the tool \a strTool must wait, while \a pSequence still
    /// loads.
    static bool refuseWhileLoading(CHXSSequenceDataset* pSequence, const QString& strTool);
    /// True, after the warning, when fewer than two images of \a pSequence are loaded: the tool
    /// \a strTool combines two. The warning's parent is \a pWarningParent.
    static bool refuseSingleImage(CHXSSequenceDataset* pSequence, const QString& strTool,
                                  QWidget* pWarningParent = nullptr);
    /// The sequence of the active data window on which the tool \a strTool, which combines two of
    /// its images, may open its window. Null when it may not, with \a bAnswer what `createObject`
    /// then answers: false with no active window or after a refusal, true when the window shows no
    /// sequence. \a pWarningParent is the parent of the one-image warning.
    static CHXSSequenceDataset* sequenceForTwoImageTool(const QString& strTool, bool& bAnswer,
                                                        QWidget* pWarningParent = nullptr);

    /// The tool's one window, the root's type \a T of it.
    template <class T>
    T* toolWindow() const
    {
        return static_cast<T*>(m_pToolWindow.data());
    }

    bool m_bVisible = false;
    QAction* m_pAction = nullptr;
    /// The tool's one window, when the tool has one: deleted with the root.
    QPointer<QWidget> m_pToolWindow;

private:
    const int m_nMenu;
    const QString m_strItem;
    const QString m_strBefore;
    const QString m_strAction;
    const unsigned m_nFlags;
};
