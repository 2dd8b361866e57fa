/*
 * Sends each file request either to QFileDialog or, when scripting is on, to a queue of prepared
 * answers while recording the request. The scripted flag, the answer queue and the record are
 * file-wide state shared by both dialog functions. setScripted clears the queue and the record
 * each time it is called, so answers have to be queued after it.
 */
#include "shell/filedialog.h"

#include <QFileDialog>

namespace {
bool scripted = false;
QList<QString> answers;
QList<FileDialog::Asked> recorded;

QString answer(FileDialog::Kind kind, const QString& caption, const QString& proposed, const QString& filter)
{
    recorded.append({kind, caption, proposed, filter});
    // When the queue runs out, the answer is an empty string, which callers read as a cancel.
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
} // namespace

namespace FileDialog {

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)
{
    if (scripted)
        return answer(Save, caption, proposed, filter);
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (scripted)
        return answer(Open, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void setScripted(bool on)
{
    scripted = on;
    answers.clear();
    recorded.clear();
}
bool isScripted()
{
    return scripted;
}
void queueAnswer(const QString& path)
{
    answers.append(path);
}
QList<Asked> asked()
{
    return recorded;
}
QList<Asked> takeAsked()
{
    // The record is copied before it is cleared, so the caller gets everything recorded up to now.
    QList<Asked> r = recorded;
    recorded.clear();
    return r;
}

} // namespace FileDialog
