/*
 * Line edits get the program's keyboard behaviour from an event filter, and for some options also
 * a validator or an edit handler. apply installs a Filter that keeps the options as a bit mask.
 * The filter reuses sendTAB and onlyNUMBER, which windows can also call directly, so both paths
 * follow one rule for Enter and digits.
 */
#include "shell/textinput.h"

#include "shell/scramble.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
class Filter : public QObject {
public:
    // The filter is parented to the box, so it is deleted with it.
    Filter(QLineEdit* box, int options) : QObject(box), m_options(options) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* box = static_cast<QLineEdit*>(obj);
        if (ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // Consuming the press keeps Enter from reaching the box itself, so it is neither typed
            // nor handled as return there.
            if (enter && (m_options & TextInput::EnterMovesOn)) {
                sendTAB(box);
                return true;
            }
            if ((m_options & TextInput::DigitsOnly) && !k->text().isEmpty()) {
                const int code = k->text().at(0).unicode();
                // Enter's text is code 13, which onlyNUMBER also turns into 0 here. So with
                // DigitsOnly but without EnterMovesOn, Enter is swallowed and the focus does not
                // move. Keys without text, such as the arrows, pass.
                if (onlyNUMBER(code, nullptr) == 0)
                    return true;
            }
        } else if (ev->type() == QEvent::FocusIn && (m_options & TextInput::SelectOnFocus)) {
            // The selection waits for the event loop, so it is made after the focus change and any
            // click that places the cursor have been handled.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        return false;
    }

private:
    int m_options;
};
} // namespace

namespace TextInput {
void apply(QLineEdit* box, int options)
{
    box->installEventFilter(new Filter(box, options));
    // The key filter sees key presses only; pasted or dropped text is checked here.
    if (options & DigitsOnly)
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    if (options & UpperCase) {
        // textEdited fires only for the user's edits, not for setText, so replacing the text here
        // does not call this again.
        QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
            const QString upper = text.toUpper();
            if (upper == text)
                return;
            const int pos = box->cursorPosition();
            box->setText(upper);
            // The cursor goes back to where the user left it instead of jumping to the end.
            box->setCursorPosition(pos);
        });
    }
}
} // namespace TextInput

QString codePageRefusal(const QString& boxLabel, const QString& text)
{
    const QString bad = firstOutsideCodePage(text);
    if (bad.isEmpty())
        return {};
    // Example: text containing a character outside Windows-1252 gives this message, with the box's
    // label and that character.
    return boxLabel + QStringLiteral(" tidak boleh berisi karakter \"") + bad +
           QStringLiteral("\". Gunakan huruf Latin, angka dan tanda baca saja.");
}

// Examples: '5' (53) gives 53, backspace (8) gives 8, 'a' (97) gives 0, and Enter (13) gives 0
// after sending the Tab when from is set.
int onlyNUMBER(int keyCode, QWidget* from)
{
    const bool digit = keyCode >= '0' && keyCode <= '9';
    if (digit || keyCode < 32) {
        if (keyCode == 13) {
            if (from)
                sendTAB(from);
            return 0;
        }
        return keyCode;
    }
    return 0;
}

void sendTAB(QWidget* from)
{
    // The same Tab keystroke a user would press, so the window's tab order holds.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers the event at once, so the event can live on the stack.
    QApplication::sendEvent(from, &tab);
}
