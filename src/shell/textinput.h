#pragma once
#include <QObject>

class QLineEdit;

// The keyboard conventions of the program's text boxes: Enter moves to the
// next control and is not typed; optionally letters turn upper case, only
// digits are accepted, the whole text is selected on entry.
namespace TextInput {
enum Option { EnterMovesOn = 1, UpperCase = 2, DigitsOnly = 4, SelectOnFocus = 8 };
void apply(QLineEdit* box, int options);
}
