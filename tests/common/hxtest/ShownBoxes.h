#pragma once
/// \brief Notes every message box the program shows while it lives, with its text and whether a
/// condition held when it came up (a step worked then, say).
///
/// Header only: it needs the widgets, which only the widget suites link. It answers nothing: a box
/// is left to whatever answers it (a hxtest::ModalBoxCloser), so that it sees each box as it
/// comes up, whoever answers it.

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace hxtest {

class ShownBoxes : public QObject {
public:
    struct Box {
        QString text;
        /// Whether the condition held when the box came up.
        bool condition;
    };

    explicit ShownBoxes(std::function<bool()> condition = [] { return false; })
        : m_condition(std::move(condition))
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~ShownBoxes() override { QApplication::instance()->removeEventFilter(this); }
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;

    const std::vector<Box>& boxes() const { return m_lstBoxes; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show)
            if (auto* pBox = qobject_cast<QMessageBox*>(pWatched))
                m_lstBoxes.push_back({pBox->text(), m_condition()});
        return false;
    }

private:
    std::function<bool()> m_condition;
    std::vector<Box> m_lstBoxes;
};

} // namespace hxtest
