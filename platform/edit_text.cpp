#include "platform/edit_text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScopedValueRollback>
#include <QValidator>

#include <functional>
#include <utility>

namespace qorv {
namespace {

// Undo and redo bring back what the field held before, a name that the
// program set among it, and are no input of new text.
bool RestoresHistory(const QKeyEvent& key) {
    return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

// The limit is the edit's validator, which Qt consults for every change of
// the text; it acts only on the changes that the edit's own input events
// make, which it runs itself so as to know where a change comes from.  Input
// that would pass the limit is refused whole, which leaves the edit's undo
// history as it was, and what fits of it is then inserted as the edit's own
// insertion: a text that Qt's validation cuts would start a new history, and
// the paste could not be undone.
class TypingLimit final : public QValidator {
  public:
    TypingLimit(QLineEdit* edit, int maxLength) : QValidator(edit), edit_(edit), maxLength_(maxLength) {
        edit->installEventFilter(this);
    }

    State validate(QString& input, int& position) const override {
        const qsizetype inserted = input.size() - keptLength_;
        // The text as it stands is asked about too (Enter asks whether it
        // is acceptable): what the program set is.
        if (!userInput_ || inserted <= 0 || input.size() <= maxLength_ || input == before_) return Acceptable;
        // The input ends at the cursor; its start fills what room is left.
        const qsizetype room = maxLength_ - keptLength_;
        if (room > 0 && position >= inserted && position <= input.size())
            fitting_ = input.mid(position - inserted, room);
        return Invalid;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || userInput_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::ContextMenu) {
            ShowContextMenu(*static_cast<QContextMenuEvent*>(event));
            return true;
        }
        if (type == QEvent::KeyPress && RestoresHistory(*static_cast<QKeyEvent*>(event))) return false;
        const bool replacesSelection = type == QEvent::KeyPress || type == QEvent::InputMethod;
        // A middle click pastes beside the selection; a drop moves or adds text.
        const bool adds = type == QEvent::MouseButtonRelease || type == QEvent::Drop;
        if (!replacesSelection && !adds) return false;
        RunInput([watched, event] { watched->event(event); }, replacesSelection);
        return true;  // delivered above
    }

  private:
    void RunInput(const std::function<void()>& input, bool replacesSelection) {
        before_ = edit_->text();
        keptLength_ = before_.size() - (replacesSelection ? edit_->selectedText().size() : 0);
        {
            const QScopedValueRollback<bool> user(userInput_, true);
            input();
        }
        // The refused input put the text, the selection and the cursor back.
        if (!fitting_.isEmpty()) edit_->insert(std::exchange(fitting_, QString()));
    }

    // The edit's own menu, whose Paste is the user's input as Ctrl+V is:
    // the menu stays open after the event, so its Paste comes later.
    void ShowContextMenu(const QContextMenuEvent& event) {
        QMenu* menu = edit_->createStandardContextMenu();
        if (menu == nullptr) return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The Paste item is the one that the edit's paste hangs on; Qt has
        // connected it by name or by member pointer, as its version goes.
        for (QAction* action : menu->actions()) {
            const bool byPointer = disconnect(action, &QAction::triggered, edit_, &QLineEdit::paste);
            const bool byName = disconnect(action, SIGNAL(triggered()), edit_, SLOT(paste()));
            if (byPointer || byName)
                connect(action, &QAction::triggered, this,
                        [this] { RunInput([this] { edit_->paste(); }, true); });
        }
        menu->popup(event.globalPos());
    }

    QLineEdit* edit_;
    int maxLength_;
    bool userInput_ = false;
    QString before_;            // the text before the input
    qsizetype keptLength_ = 0;  // of the text before the input, less what it replaces
    mutable QString fitting_;   // what fits of input that validate refused
};

}  // namespace

void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) {
        // setText would stay silent; report the setting all the same.
        edit->setText(text);
        emit edit->textChanged(text);
        return;
    }
    edit->setText(text);
}

void SetEditText(QPlainTextEdit* edit, const QString& text) {
    // Replacing the document's content always reports a change.
    edit->setPlainText(text);
}

void LimitTyping(QLineEdit* edit, int maxLength) {
    edit->setValidator(new TypingLimit(edit, maxLength));  // owned by the edit
}

}  // namespace qorv
