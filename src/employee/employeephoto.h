#pragma once
#include "devices/camera.h"

#include <QGroupBox>
#include <functional>

class CaptureSession;
class QLabel;
class QLineEdit;
class QPushButton;

// The face photo of the employee window's record panel ("FOTO"): webcam
// capture through the capture workflow (START, SAVE PICT, STOP), upload
// from a picture file, and the stored photo shown again. The working copy
// is sFOLDER + NIP + ".jpg"; a save reads that file, never the live frame.
class EmployeePhoto : public QGroupBox {
    Q_OBJECT
public:
    // nip gives the NIP field's text; camera makes the webcam (the installation's by default).
    EmployeePhoto(std::function<QString()> nip, QWidget* parent = nullptr, CameraFactory camera = {});

    // The document folder the photo files go to.
    void setFolder(const QString& folder);
    // The photo file of a NIP; fails with a description for a NIP that is no plain name.
    QString photoFile(const QString& nip) const;

    // Empties the picture and forgets its file; a running capture ends.
    void clearPICT();
    // Ends a running capture; the picture goes back to the last one kept
    // (SAVE PICT, upload or the stored photo), or empty without one.
    void stopCapture();
    bool isCapturing() const;
    // Whether a photo is kept for the save: shown, and written to its file.
    bool holdsPhoto() const;
    // Shows the stored photo of the employee, through its file; nothing
    // (and no file written) when none is stored. Database failures go up.
    void showStored(const QString& nip);
    // The Upload button: picks a picture file, halves a wide one, shows it
    // and writes it as JPEG to the photo file. Cancelled or unreadable,
    // nothing changes.
    void upload();

    CaptureSession* capture() const { return m_cap; }

private:
    void keep(const QString& file);

    std::function<QString()> m_nip;
    CaptureSession* m_cap;
    QLabel* Image1;
    QPushButton* cmdSTART;
    QPushButton* cmdSAVE1;
    QPushButton* cmdSTOP;
    QPushButton* cmdLOAD;
    QLineEdit* txtFILELOCATION1;
    QString m_kept; // the file of the picture kept, "" when none
};
