#include "platform/edit_text.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QValidator>

namespace qorv {
namespace {

// The limit is the edit's validator, which Qt consults for every change of
// the text; it acts only on the changes that the edit's own input events
// make, which it runs itself so as to know where a change comes from.
class TypingLimit final : public QValidator {
  public:
    TypingLimit(QLineEdit* edit, int maxLength) : QValidator(edit), edit_(edit), maxLength_(maxLength) {
        edit->installEventFilter(this);
    }

    State validate(QString& input, int& position) const override {
        const qsizetype inserted = input.size() - keptLength_;
        if (!userInput_ || inserted <= 0 || input.size() <= maxLength_) return Acceptable;
        // Nothing more fits, or the text is longer than the limit already.
        if (keptLength_ >= maxLength_) return Invalid;
        // The input ends at the cursor: what does not fit is cut from it.
        const qsizetype excess = input.size() - maxLength_;
        if (position < excess || position > input.size()) return Invalid;
        input.remove(position - excess, excess);
        position -= static_cast<int>(excess);
        return Acceptable;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || userInput_) return false;
        const QEvent::Type type = event->type();
        const bool replacesSelection =
            type == QEvent::KeyPress || type == QEvent::InputMethod || type == QEvent::ContextMenu;
        // A middle click pastes beside the selection; a drop moves or adds text.
        const bool adds = type == QEvent::MouseButtonRelease || type == QEvent::Drop;
        if (!replacesSelection && !adds) return false;
        keptLength_ = edit_->text().size() - (replacesSelection ? edit_->selectedText().size() : 0);
        const QScopedValueRollback<bool> input(userInput_, true);
        watched->event(event);
        return true;  // delivered above
    }

  private:
    QLineEdit* edit_;
    int maxLength_;
    bool userInput_ = false;
    qsizetype keptLength_ = 0;  // of the text before the input, less what it replaces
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
