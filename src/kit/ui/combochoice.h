#pragma once

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace mx {

// An editable list box whose text was set by the program keeps its list position elsewhere; an
// Enter over a selected text would then put that other item in the box. The position is brought
// to the text first (no handler runs), so an Enter with nothing chosen keeps what is shown.
class ComboChoiceKeeper : public QObject {
public:
    explicit ComboChoiceKeeper(QComboBox *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_box && event->type() == QEvent::KeyPress && m_box->isEditable()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QString shown = m_box->currentText();
                const int at = m_box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (at != m_box->currentIndex()) {
                    const QSignalBlocker block(m_box);
                    const QSignalBlocker blockEdit(m_box->lineEdit());
                    m_box->setCurrentIndex(at);
                    m_box->setEditText(shown);
                }
                // the list's own completion takes a selected text for a prefix still to be typed
                if (m_box->lineEdit())
                    m_box->lineEdit()->end(false);
            }
        }
        return false;
    }

private:
    QComboBox *m_box;
};

// Installs the keeper last, so that it runs before the window's own key handling.
inline void keepChoiceOnEnter(QComboBox *box) { new ComboChoiceKeeper(box); }

} // namespace mx
