#include "shell/filedialog.h"

#include <QFileDialog>

namespace {
bool scripted = false;
QStringList answers;
QList<FileDialog::Asked> asked;
} // namespace

namespace FileDialog {

QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (scripted) {
        asked.append({title, filter});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

void setScripted(bool on)
{
    scripted = on;
    answers.clear();
    asked.clear();
}

void queueAnswer(const QString& path)
{
    answers.append(path);
}

QList<Asked> takeAsked()
{
    QList<Asked> r = asked;
    asked.clear();
    return r;
}

} // namespace FileDialog
