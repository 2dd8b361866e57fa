/*
 * Every message box goes either to a real QMessageBox or, when scripted, to a recorder. Three
 * file-level values are shared: the scripted flag, the queue of answers and the list of recorded
 * boxes. setScripted resets all three together, and show reads them. A test turns scripting on and
 * queues answers in the order the boxes will appear. It then runs the code under test and reads or
 * drains the record.
 */
#include "shell/msgbox.h"

#include "shell/globals.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
bool scripted = false;
QList<MsgBox::Answer> answers;
QList<MsgBox::Shown> recorded;

// Only the four answers that are buttons are mapped; None and anything else give NoButton, so no
// default is set.
QMessageBox::StandardButton toStandard(MsgBox::Answer a)
{
    switch (a) {
    case MsgBox::Ok: return QMessageBox::Ok;
    case MsgBox::Cancel: return QMessageBox::Cancel;
    case MsgBox::Yes: return QMessageBox::Yes;
    case MsgBox::No: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// The button used when no default is given: Yes for the two Yes/No kinds, Ok for OkOnly and
// OkCancel.
MsgBox::Answer firstButton(MsgBox::Buttons b)
{
    return (b == MsgBox::YesNo || b == MsgBox::YesNoCancel) ? MsgBox::Yes : MsgBox::Ok;
}
} // namespace

namespace MsgBox {

Answer show(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons,
            Answer defaultButton)
{
    const QString title = caption.isEmpty() ? kProgramTitle : caption;
    if (scripted) {
        recorded.append({text, title, icon, buttons, defaultButton});
        // Queued answers are used one per box, in the order they were queued; with the queue
        // empty, the default button stands in for a press.
        if (!answers.isEmpty()) return answers.takeFirst();
        return defaultButton != None ? defaultButton : firstButton(buttons);
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Information: box.setIcon(QMessageBox::Information); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case NoIcon: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (buttons) {
    case OkOnly: box.setStandardButtons(QMessageBox::Ok); break;
    case OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    box.setDefaultButton(toStandard(defaultButton != None ? defaultButton : firstButton(buttons)));
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    // Closing the box or pressing Escape ends up here. It counts as Ok for OkOnly, No for YesNo
    // and Cancel for the other kinds.
    default: return buttons == OkOnly ? Ok : (buttons == YesNo ? No : Cancel);
    }
}

void setScripted(bool on)
{
    scripted = on;
    answers.clear();
    recorded.clear();
}
bool isScripted() { return scripted; }
void queueAnswer(Answer a) { answers.append(a); }
QList<Shown> shown() { return recorded; }
QList<Shown> takeShown()
{
    QList<Shown> r = recorded;
    recorded.clear();
    return r;
}

} // namespace MsgBox
