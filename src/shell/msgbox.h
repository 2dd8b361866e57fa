#pragma once
#include <QList>
#include <QString>

class QWidget;

// Every message box of the program goes through here. In tests a script
// answers and records each box, so no window blocks the run.
namespace MsgBox {
enum Icon { NoIcon, Information, Exclamation, Critical, Question };
enum Buttons { OkOnly, OkCancel, YesNo, YesNoCancel };
enum Answer { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct Shown {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
    Answer defaultButton;
};

// Shows a box over parent (nullptr: over the active window) and returns the
// button pressed. An empty caption shows the program's title.
Answer show(QWidget* parent, const QString& text, const QString& caption = {}, Icon icon = NoIcon,
            Buttons buttons = OkOnly, Answer defaultButton = None);

// Test scripting: once on, boxes are answered from the queue (or by their
// default button when the queue is empty) and recorded instead of shown.
void setScripted(bool on);
bool isScripted();
void queueAnswer(Answer a);
QList<Shown> shown();
// Takes and clears what was recorded.
QList<Shown> takeShown();
}
