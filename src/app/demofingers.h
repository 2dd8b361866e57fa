#pragma once
#include "devices/fingergallery.h"
#include "devices/synthprint.h"

#include <QObject>
#include <QString>

#include <cstdint>

class FingerReader;

// What the demo's reader panel does to the reader it plays on. An employee's
// finger is named "nip:finger" (finger 1 or 2), as the enrolled templates are.
class DemoFingers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The fingers of this reader for the demo's installation (simulated, or
    // libfprint's virtual image reader); nullptr for any other reader.
    static DemoFingers* forReader(FingerReader* reader);

    // The identity to offer for a stored template of an employee's finger;
    // empty when this reader cannot play it.
    virtual QString identityOf(const FingerGallery::Entry& stored, const QString& nip, int finger) const = 0;
    // A finger of this identity touches the reader.
    virtual void touch(const QString& identity) = 0;
    // A finger nobody enrolled touches the reader.
    virtual void touchUnknown() = 0;
    // A touch the reader cannot read enough of.
    virtual void touchPoor() = 0;
    // Whether the reader can be plugged by hand (a simulated one), or only
    // unplugged and found again by the program's rescan.
    virtual bool canPlug() const { return false; }
    virtual void plug() {}
    virtual void unplug() = 0;
    virtual bool isPlugged() const = 0;

signals:
    // The reader was plugged or unplugged.
    void plugChanged();
    // The reader paused to cool down (true) or works again (false).
    void paused(bool hot);
};

// Synthetic fingers of the demo on libfprint's virtual image reader: every
// identity is a synthetic finger of a fixed seed, every touch a fresh
// impression of it (moved, turned, partial).
namespace DemoPrints {
// The synthetic finger's seed of an identity ("nip:finger"); stable across runs.
std::uint64_t seedOf(const QString& identity);
// The n-th impression of a finger (0..4 make the enrolled print).
SynthPrint::Picture impression(const QString& identity, int n);
// A touch of the fingertip's edge only: too few minutiae to tell anyone apart.
SynthPrint::Picture poorTouch(const QString& identity);
// Touches libfprint's image readers ask for to enroll one finger.
constexpr int kEnrollTouches = 5;
} // namespace DemoPrints
