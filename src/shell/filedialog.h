#pragma once
#include <QList>
#include <QString>

class QWidget;

// Every open-file dialog of the program goes through here. In tests a
// script answers and records each dialog, so no window blocks the run.
namespace FileDialog {
struct Asked {
    QString title;
    QString filter;
};

// Asks for an existing file; the chosen path, or "" when cancelled.
// filter: Qt's form, "JPEG File (*.jpeg);;All Files (*.*)".
QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter);

// Test scripting: once on, dialogs take their answer from the queue ("" when
// it is empty, as a cancel) and are recorded instead of shown.
void setScripted(bool on);
void queueAnswer(const QString& path);
QList<Asked> takeAsked();
} // namespace FileDialog
