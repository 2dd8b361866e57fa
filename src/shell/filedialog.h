#pragma once
#include <QList>
#include <QString>

class QWidget;

// Every file dialog of the program goes through here. In tests a script
// answers and records each request, so no dialog blocks the run.
namespace FileDialog {
enum Kind { Save, Open };

struct Asked {
    Kind kind;
    QString caption;
    QString proposed; // the folder or file offered
    QString filter;
};

// Asks for a file to write; empty when the user cancels.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter);
// Asks for an existing file to read; empty when the user cancels.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

// Test scripting: once on, requests are answered from the queue (an empty
// answer, or an empty queue, is a cancel) and recorded instead of shown.
void setScripted(bool on);
bool isScripted();
void queueAnswer(const QString& path);
QList<Asked> asked();
// Takes and clears what was recorded.
QList<Asked> takeAsked();
} // namespace FileDialog
