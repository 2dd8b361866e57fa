#pragma once
#include "reports/recaptable.h"

#include <QByteArray>
#include <QRectF>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Writes a recap table to CSV or to paper (PDF or a printer). A file is
// written through SafeFile, so a failed export (a folder at the name, folder
// not writable, disk full) leaves the older file and no half-written one;
// the failure is thrown as an AppError with its reason for the user.
namespace Recap {

// One CSV field: quoted when it holds a comma, a quote or a line break; a
// leading apostrophe when it begins with =, +, -, @, a tab or a carriage
// return, so a spreadsheet shows it as text instead of running it.
QString csvField(const QString& text);
// The whole file: UTF-8 with a byte-order mark (spreadsheets then read it as
// UTF-8), the header row, then one line per row, CRLF line ends.
QByteArray csvBytes(const Table& t);
void writeCsv(const Table& t, const QString& path);

// Draws extra content (the month's charts) into a rectangle of a page of its own.
using PagePainter = std::function<void(QPainter& painter, const QRectF& area)>;

// Lays the table out on A4 portrait pages of the device: title, branch and
// period at the top of every page, the summary on the first, the column
// headers repeated on each page, long texts wrapped inside their column, and
// "Halaman i dari n" at the foot. `extra`, when given, gets the last page.
// Returns the number of pages.
int paintTable(QPagedPaintDevice* device, const Table& t, const PagePainter& extra = {});
// The same into a PDF file; returns the number of pages.
int writePdf(const Table& t, const QString& path, const PagePainter& extra = {});

} // namespace Recap
