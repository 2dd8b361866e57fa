#pragma once
#include "devices/fingergallery.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// What a caller gets back from one touch during identification.
struct IdentifyResult {
    enum Outcome { Match, NoMatch, PoorScan, Failed };
    Outcome outcome = Failed;
    int index = -1; // the gallery entry that matched (Match only)
    QImage picture; // the scan's picture, when the reader gives one
    QString error;  // Failed only
};

struct EnrollResult {
    bool ok = false;
    QByteArray templ; // the finished template (ok only)
    QString error;
};

// The one way the program reaches a fingerprint reader. Every operation is
// asynchronous: it returns at once and its answer comes as a signal on the
// thread that owns the reader (the user-interface thread).
class FingerReader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FingerReader() override = default;

    virtual bool isPlugged() const = 0;
    // Arms the reader for one touch, matched against gallery (stored
    // template bytes, in order: the first match wins). Ends with identified().
    void identify(const QList<QByteArray>& gallery) { identify(FingerGallery::fromStored(gallery)); }
    // The same against templates decoded once and kept between armings; the
    // answer's index is an index into this gallery.
    virtual void identify(const FingerGalleryPtr& gallery) = 0;
    // The score (0..100) a touch must reach against a stored print to match,
    // where the program does the matching itself (0: the calibrated default).
    virtual void setMatchThreshold(int score) { Q_UNUSED(score); }
    // Enrolls one finger over several touches: enrollProgress() per stage, then enrolled().
    virtual void enroll() = 0;
    // Captures the picture of one touch: captured() or failed().
    virtual void capture() = 0;
    // Ends whatever runs; no result signal follows for it.
    virtual void cancel() = 0;

signals:
    void plugged(const QString& serial);
    void unplugged(const QString& serial);
    void fingerTouching();
    void fingerLeaving();
    void identified(const IdentifyResult& result);
    void enrollProgress(int stage, int stages);
    void enrolled(const EnrollResult& result);
    void captured(const QImage& picture);
    void failed(const QString& error);
    // The reader has paused to cool down (true) or may be armed again (false).
    void overheated(bool hot);
};

Q_DECLARE_METATYPE(IdentifyResult)
Q_DECLARE_METATYPE(EnrollResult)

// Template text as stored in the database: upper-case hexadecimal, two digits a byte.
QString encodeFINGER(const QByteArray& bytes);
QByteArray decodeFINGER(const QString& text);
// Template text read strictly: an even number of hexadecimal digits, nothing
// else; false (and bytes empty) otherwise.
bool decodeTemplateText(QStringView text, QByteArray& bytes);
// The same, for text read as bytes (one a character).
bool decodeTemplateText(QByteArrayView text, QByteArray& bytes);
