#pragma once
#include <QObject>

class QLineEdit;
class QWidget;

// The keyboard conventions of the program's text boxes: Enter moves to the
// next control and is not typed; optionally letters turn upper case, only
// digits are accepted, the whole text is selected on entry.
namespace TextInput {
enum Option { EnterMovesOn = 1, UpperCase = 2, DigitsOnly = 4, SelectOnFocus = 8 };
void apply(QLineEdit* box, int options);
} // namespace TextInput

// The refusal of text that Windows-1252 cannot hold (it would be stored as
// "?"), naming the box and the first such character; empty when it can.
QString codePageRefusal(const QString& boxLabel, const QString& text);

// Digits and control keys pass; Enter moves the focus on from `from` and is
// consumed; anything else gives 0 (not typed).
int onlyNUMBER(int keyCode, QWidget* from = nullptr);
// Moves the focus on from `from` as a Tab keystroke would.
void sendTAB(QWidget* from);
