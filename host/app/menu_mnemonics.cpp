#include "host/app/menu_mnemonics.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace qorv::studio {

namespace {

constexpr QChar kMarker = u'&';

// The position of the access key in a menu text, if it has one ("&&" is a
// literal ampersand).
std::optional<qsizetype> MnemonicAt(const QString& text) {
    for (qsizetype index = 0; index + 1 < text.size(); ++index) {
        if (text[index] != kMarker) continue;
        if (text[index + 1] != kMarker) return index + 1;
        ++index;
    }
    return std::nullopt;
}

// Where in the text a key may go: the letters that begin a word first,
// then every other letter.  Literal ampersands stay doubled.
std::optional<qsizetype> FreeLetter(const QString& text, const QString& taken) {
    const auto free = [&](qsizetype index) {
        return text[index].isLetterOrNumber() && !taken.contains(text[index].toLower());
    };
    for (qsizetype index = 0; index < text.size(); ++index)
        if ((index == 0 || !text[index - 1].isLetterOrNumber()) && free(index)) return index;
    for (qsizetype index = 0; index < text.size(); ++index)
        if (free(index)) return index;
    return std::nullopt;
}

}  // namespace

QString MenuText(const QString& name) {
    QString text = name;
    return text.replace(kMarker, QStringLiteral("&&"));
}

void GiveMnemonics(QMenu& menu) {
    QString taken;
    const QList<QAction*> actions = menu.actions();
    for (const QAction* action : actions)
        if (const std::optional<qsizetype> at = MnemonicAt(action->text()))
            taken += action->text()[*at].toLower();
    for (QAction* action : actions) {
        if (action->isSeparator() || MnemonicAt(action->text())) continue;
        QString text = action->text();
        const std::optional<qsizetype> at = FreeLetter(text, taken);
        if (!at) continue;
        taken += text[*at].toLower();
        text.insert(*at, kMarker);
        action->setText(text);
    }
}

}  // namespace qorv::studio
