#pragma once
#include "devices/camera.h"
#include "documents/bpkbrelease.h"

#include <QWidget>
#include <array>

class CaptureSession;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The BPKB release window: accepts a paid-off contract, shows what is
// stored for it and offers the stage its data allows: the request (slots
// 1-4, posko, Simpan) or the collection (slot 5, SAVE DATA).
class formBPKB : public QWidget {
    Q_OBJECT
    // The user the login admitted to this window, recorded with every save.
    Q_PROPERTY(QString admittedUser READ admittedUser WRITE setAdmittedUser)
public:
    explicit formBPKB(QWidget* parent = nullptr, CameraFactory camera = {});
    ~formBPKB() override;

    CaptureSession* capture() const { return m_capture; }
    // The document folder, recomputed each time the window becomes active.
    QString sFOLDER() const;
    QString admittedUser() const { return m_user; }
    void setAdmittedUser(const QString& user) { m_user = user; }
    // The stage the last accepted contract was offered in.
    BpkbRelease::Stage stage() const { return m_stage; }

    // All fifteen slot buttons and SAVE DATA off, the five slot pictures emptied.
    void commBUTTONOFF();
    // START of slots 1-4 on, their SAVE PICT and STOP off.
    void onBUTTON();
    void clearPICT();
    // The consumer's face emptied.
    void clearPICT2();
    // Name, posko, paid-off date emptied; the posko box enabled.
    void CLEAR_TEXT();

    // The button actions, as their clicks run them.
    void cmdSIMPAN_Click();
    void cmdSAVEDATA_Click();
    void cmdCLEAR_Click();
    // A double click on a picture (0: Image1 ... 5: Image6).
    void showPicture(int index);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Activate();
    void validateNOPK();
    void refuse(const QString& text);
    void backToEmpty();
    void loadFOTOKONS(const QString& nopk, const BpkbRelease::Contract& c);
    void loadGAMBAR(const QString& nopk, const BpkbRelease::Contract& c);
    void poskoEnter();
    void poskoLeft();
    void setLunas(const std::optional<QDate>& d);
    std::optional<QDate> lunas() const;
    QString photoFile(const QString& nopk, const QString& suffix) const;
    void showFailure(const QString& description);

    QLineEdit* txtNOPK;
    QLabel* lblNAMA;
    QLineEdit* txtPOSKO;
    QLabel* lblPOSKO;
    QLabel* lblLUNAS;
    QDateEdit* dtpLUNAS;
    std::array<QLabel*, 6> Image{}; // Image1 ... Image6
    std::array<QPushButton*, 5> cmdSTART{}, cmdSAVE{}, cmdSTOP{};
    QPushButton* cmdSIMPAN;
    QPushButton* cmdSAVEDATA;
    QPushButton* cmdCLEAR;
    CaptureSession* m_capture;
    QString m_nama; // the consumer's name, stored with the request
    QString m_user; // who was admitted; a later login elsewhere does not change it
    BpkbRelease::Stage m_stage = BpkbRelease::Stage::NewRequest;
    bool m_placed = false;
};
