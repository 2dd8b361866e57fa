#pragma once
#include "devices/camera.h"

#include <QWidget>

class CaptureSession;
class QLabel;
class QLineEdit;
class QPushButton;

// The consumer-photo window: finds a consumer's DATACS row by contract
// number, shows the stored photo, takes a new one with the webcam and
// stores it in WAJAH.
class formCS : public QWidget {
    Q_OBJECT
public:
    explicit formCS(QWidget* parent = nullptr, CameraFactory camera = {});
    ~formCS() override;

    CaptureSession* capture() const { return m_capture; }
    // The document folder, recomputed each time the window becomes active.
    QString sFOLDER() const;

    // Every capture button and SAVE DATA off, the picture emptied.
    void commBUTTONOFF();
    // START and CANCEL on, SAVE PICT and STOP off.
    void onBUTTON();
    void clearPICT();
    // Back to an empty window: the boxes emptied, the number box enabled.
    void CLEAR_TEXT();

    // The button actions, as their clicks run them.
    void cmdSAVE_Click();
    void cmdCANCEL_Click();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Activate();
    void validateNOPK();
    void refuse(const QString& text, const QString& caption, int icon);
    QString photoFile(const QString& nopk) const;

    QLineEdit* txtNOPK;
    QLabel* lblNAMA;
    QLineEdit* txtKET;
    QLabel* Image1;
    QPushButton* cmdSTART1;
    QPushButton* cmdSAVE1;
    QPushButton* cmdSTOP1;
    QPushButton* cmdSAVE;
    QPushButton* cmdCANCEL;
    CaptureSession* m_capture;
    bool m_placed = false;
};
