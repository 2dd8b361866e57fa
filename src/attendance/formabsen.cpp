#include "attendance/formabsen.h"

#include "attendance/gallerysnapshot.h"
#include "data/apperror.h"
#include "data/logcategories.h"
#include "data/utility.h"
#include "devices/imagefiles.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/windowplace.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kNoReader = QStringLiteral("FingerPrint Belum Terpasang !!!");
const QString kPlaceFinger = QStringLiteral("Letakan Jari Anda pada FingerPrint");
const QString kProcessing = QStringLiteral("Sidik Jari di-Process");
const QString kFingerFailed = QStringLiteral("FINGER GAGAL.. !!!");
const QString kReaderHot = QStringLiteral("FingerPrint Terlalu Panas, Tunggu Sebentar ...");
const QString kNotRecorded = QStringLiteral("ABSEN TIDAK TERCATAT: ");

// A label that lays out its own text; the text itself stays exactly what
// was set, only the drawing differs.
class DrawnLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    virtual void drawText(QPainter& p, const QRect& r) = 0;

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        drawText(p, contentsRect());
    }
};

// The greeting on at most two lines; a line too long for one breaks before
// "(ID : ...)", never inside it.
class GreetingLabel : public DrawnLabel {
public:
    using DrawnLabel::DrawnLabel;

protected:
    void drawText(QPainter& p, const QRect& r) override
    {
        const QString t = text();
        QStringList lines{t};
        const qsizetype id = t.lastIndexOf(QStringLiteral(" (ID : "));
        if (QFontMetrics(font()).horizontalAdvance(t) > r.width() && id > 0)
            lines = {t.left(id), t.mid(id + 1)};
        // A long name gets a smaller letter before it gets cut.
        QFont f = font();
        while (f.pointSize() > 9 && QFontMetrics(f).horizontalAdvance(lines.first()) > r.width())
            f.setPointSize(f.pointSize() - 1);
        p.setFont(f);
        const QFontMetrics fm(f);
        const int lineHeight = fm.lineSpacing();
        int y = r.top() + (r.height() - lineHeight * int(lines.size())) / 2;
        for (const QString& line : std::as_const(lines)) {
            p.drawText(QRect(r.left(), y, r.width(), lineHeight), Qt::AlignCenter,
                       fm.elidedText(line, Qt::ElideRight, r.width()));
            y += lineHeight;
        }
    }
};

// A message line: wraps inside its fixed row, and takes a smaller letter
// before it would run out of the row.
class MessageLabel : public DrawnLabel {
public:
    using DrawnLabel::DrawnLabel;

protected:
    void drawText(QPainter& p, const QRect& r) override
    {
        QFont f = font();
        int flags = int(alignment()) | Qt::TextWordWrap;
        auto fits = [&] {
            const QRect need = QFontMetrics(f).boundingRect(r, flags, text());
            return need.height() <= r.height() && need.width() <= r.width();
        };
        while (!fits() && f.pointSizeF() > 6.5)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        // A word longer than the row (a path, say) breaks where it must.
        if (!fits())
            flags = int(alignment()) | Qt::TextWrapAnywhere;
        p.setFont(f);
        p.drawText(r, flags, text());
    }
};

void setColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
} // namespace

formABSEN::formABSEN(QWidget* parent, FingerReader* reader) : QWidget(parent)
{
    setObjectName(QStringLiteral("formABSEN"));
    buildControls();
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE - Absen Finger ver. ") + gVERSILABEL);

    sPICTDIR = pictFOLDER();
    if (!QDir(sPICTDIR).exists())
        CreateNewDirectory(sPICTDIR);

    lblCABANG->setText(gNAMACABANG);
    Label1->setText(QStringLiteral("FingerPrint Sedang DiAktifkan ...."));

    // The clock shows what the last server reading says, advanced locally;
    // none of the display timers touches the database.
    Timer3->start();
    Timer1->start();
    Timer2->start();
    connect(Timer1, &QTimer::timeout, this, &formABSEN::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &formABSEN::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &formABSEN::Timer3_Timer);
    connect(tmrREARM, &QTimer::timeout, this, [this] {
        if (!m_touching)
            arm();
    });
    connect(cmdDAFTAR, &QPushButton::clicked, this, &formABSEN::cmdDAFTAR_Click);

    try {
        setUpReader(reader);
        cmdDAFTAR->hide();
        m_refresh = new GalleryRefresher(cnUSER, gKODECAB, this);
        connect(m_refresh, &GalleryRefresher::refreshed, this, &formABSEN::onGalleryRefreshed);
        connect(m_refresh, &GalleryRefresher::failed, this, &formABSEN::onGalleryFailed);
        bREADY = true;
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Informasi"), MsgBox::Information, MsgBox::OkOnly,
                     MsgBox::None);
    }
    if (bREADY) {
        openJournal();
        // The clock and the gallery come from the refresh, off this thread.
        arm();
    }
    Timer3_Timer();
    placeCentred(this);
}

formABSEN::~formABSEN()
{
    if (dev)
        dev->cancel();
}

void formABSEN::buildControls()
{
    auto label = [this](const char* name, const QString& text = {}) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto message = [this](const char* name, const QString& text = {}) {
        QLabel* l = new MessageLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    lblCABANG = label("lblCABANG", QStringLiteral("Label1"));
    lblJAM = label("lblJAM", QStringLiteral("Label4"));
    Picture1 = label("Picture1");
    Image1 = label("Image1");
    lblUSER = new GreetingLabel(this);
    lblUSER->setObjectName(QStringLiteral("lblUSER"));
    Label1 = message("Label1");
    Label2 = message("Label2");
    Label3 = message("Label3", QStringLiteral("Event"));
    cmdDAFTAR = new QPushButton(QStringLiteral("DAFTAR"), this);
    cmdDAFTAR->setObjectName(QStringLiteral("cmdDAFTAR"));

    for (QLabel* box : {Picture1, Image1})
        box->setFrameShape(QFrame::Box);
    // Every row keeps its height whatever it shows, and text never widens
    // the window: a touch changes what is written, not where.
    for (QLabel* l : {lblCABANG, lblJAM, lblUSER, Label1, Label2, Label3}) {
        QSizePolicy p(QSizePolicy::Ignored, QSizePolicy::Fixed);
        p.setRetainSizeWhenHidden(true);
        l->setSizePolicy(p);
    }
    QSizePolicy keep = cmdDAFTAR->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cmdDAFTAR->setSizePolicy(keep);
    setMinimumWidth(480);

    m_outer = new QVBoxLayout(this);
    m_outer->setSizeConstraint(QLayout::SetFixedSize);
    m_rows = new QGridLayout;
    // The stretches centre the rows on a screen larger than they are.
    m_outer->addStretch(1);
    m_outer->addLayout(m_rows);
    m_outer->addStretch(1);
    m_rows->addWidget(lblCABANG, 0, 0, 1, 2);
    m_rows->addWidget(lblJAM, 1, 0, 1, 2);
    m_rows->addWidget(Picture1, 2, 0, Qt::AlignCenter);
    m_rows->addWidget(Image1, 2, 1, Qt::AlignCenter);
    m_rows->addWidget(lblUSER, 3, 0, 1, 2);
    m_rows->addWidget(Label1, 4, 0, 1, 2);
    m_rows->addWidget(Label3, 5, 0, 1, 2);
    m_rows->addWidget(Label2, 6, 0, 1, 2);
    m_rows->addWidget(cmdDAFTAR, 7, 1, Qt::AlignRight);
    applyScale(1.0);

    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    Timer1 = timer("Timer1", 500);
    Timer2 = timer("Timer2", 500);
    Timer3 = timer("Timer3", 200);
    tmrREARM = timer("tmrREARM", kRearmMs);
    tmrREARM->setSingleShot(true);
}

// Letters, pictures and columns at s times their natural size.
void formABSEN::applyScale(double s)
{
    m_scale = s;
    auto points = [s](double natural) { return std::max(6, int(std::lround(natural * s))); };
    QFont big = lblJAM->font();
    big.setPointSize(points(28));
    big.setBold(true);
    lblJAM->setFont(big);
    QFont head = lblCABANG->font();
    head.setPointSize(points(14));
    head.setBold(true);
    for (QLabel* l : {lblCABANG, lblUSER, Label1, Label3})
        l->setFont(head);
    QFont plain = font();
    plain.setPointSize(points(plain.pointSize() > 0 ? plain.pointSize() : 9));
    Label2->setFont(plain);
    cmdDAFTAR->setFont(plain);
    const QSize picture(int(std::lround(160 * s)), int(std::lround(200 * s)));
    Picture1->setFixedSize(picture);
    Image1->setFixedSize(picture);
    // Two lines where a message may run long (the result line, the server's
    // state): it wraps, the row stays. The prompt's line takes a smaller letter.
    auto fixRow = [](QWidget* w, int lines) { w->setFixedHeight(lines * w->fontMetrics().lineSpacing() + 6); };
    for (QLabel* l : {lblCABANG, lblJAM, Label1})
        fixRow(l, 1);
    for (QLabel* l : {lblUSER, Label3, Label2})
        fixRow(l, 2);
    const int column = int(std::lround(230 * s));
    m_rows->setColumnMinimumWidth(0, column);
    m_rows->setColumnMinimumWidth(1, column);
    m_rows->invalidate();
    m_outer->invalidate();
}

void formABSEN::setFillsScreen(bool fill)
{
    if (fill == m_fillScreen)
        return;
    m_fillScreen = fill;
    applyScale(1.0);
    if (!fill) {
        m_outer->setSizeConstraint(QLayout::SetFixedSize);
        return;
    }
    m_naturalRows = m_rows->sizeHint();
    m_fittedTo = QSize();
    // The fixed size the layout gave the window goes with it.
    m_outer->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(480, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    fitRowsToWindow();
}

// The rows take the window's room left by the panels under them, as large as
// fits both ways.
void formABSEN::fitRowsToWindow()
{
    if (!m_fillScreen || m_naturalRows.isEmpty())
        return;
    const QMargins m = m_outer->contentsMargins();
    const int width = this->width() - m.left() - m.right();
    const int height = this->height() - (m_outer->sizeHint().height() - m_rows->sizeHint().height());
    // Once fitted to this room, the same room gives the same rows.
    if (QSize(width, height) == m_fittedTo)
        return;
    m_fittedTo = QSize(width, height);
    double s = std::min(double(width) / m_naturalRows.width(), double(height) / m_naturalRows.height());
    s = std::clamp(s, 0.5, 6.0);
    // Letters do not grow exactly in step: a little smaller until all fits.
    for (int i = 0; i < 10; ++i) {
        applyScale(s);
        const QSize need = m_rows->sizeHint();
        if ((need.width() <= width && need.height() <= height) || s <= 0.5)
            break;
        s = std::max(0.5, s * 0.96);
    }
}

void formABSEN::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fitRowsToWindow();
}

// A panel shown or hidden under the rows changes their room too.
bool formABSEN::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::LayoutRequest)
        fitRowsToWindow();
    return done;
}

void formABSEN::setUpReader(FingerReader* given)
{
    dev = given;
    if (!dev)
        throw AppError(QStringLiteral("No fingerprint reader of kind \"%1\" in this program.")
                           .arg(Installation::current().reader));
    if (!dev->parent())
        dev->setParent(this);
    connect(dev, &FingerReader::plugged, this, [this](const QString& name) {
        qCInfo(lcDevices).noquote() << "reader plugged:" << name;
        Label1->setText(kPlaceFinger);
        arm();
    });
    connect(dev, &FingerReader::unplugged, this, [this](const QString& name) {
        qCWarning(lcDevices).noquote() << "reader unplugged:" << name;
        Label1->setText(kNoReader);
        m_touching = false;
        dev->cancel();
    });
    connect(dev, &FingerReader::fingerTouching, this, [this] {
        m_touching = true;
        Label1->setText(kProcessing);
    });
    connect(dev, &FingerReader::fingerLeaving, this, [this] {
        m_touching = false;
        Label1->setText(kPlaceFinger);
    });
    connect(dev, &FingerReader::overheated, this, [this](bool hot) {
        m_hot = hot;
        // A reader that cooled after it was taken away is still away.
        Label1->setText(hot ? kReaderHot : dev->isPlugged() ? kPlaceFinger : kNoReader);
        if (!hot)
            arm();
    });
    connect(dev, &FingerReader::identified, this, &formABSEN::onIdentified);
    Label1->setText(dev->isPlugged() ? kPlaceFinger : kNoReader);
}

void formABSEN::addDevicePanel(QWidget* panel)
{
    panel->setParent(this);
    m_outer->addWidget(panel);
    fitRowsToWindow();
}

const Gallery& formABSEN::gallery() const
{
    static const Gallery none;
    return m_gallery ? *m_gallery : none;
}

// Arms the reader for the next touch with the newest gallery, and has the
// gallery brought up to date off this thread for the touch after.
void formABSEN::arm()
{
    if (m_refresh)
        m_refresh->request();
    armNow();
}

void formABSEN::armNow()
{
    // While a window it opened has the reader, the station waits.
    if (!isEnabled())
        return;
    tmrREARM->start();
    if (!bREADY || !dev || !dev->isPlugged() || m_hot || !m_refresh->current())
        return;
    m_gallery = m_refresh->current();
    dev->identify(m_gallery->prints);
    emit armed();
}

// A new gallery is swapped in between touches: at once while nobody touches
// the reader, else when the touch has been answered.
void formABSEN::onGalleryRefreshed(bool changed)
{
    if (m_refresh->serverClock().isValid()) {
        m_clock.sync(m_refresh->serverClock());
        Timer3_Timer();
    }
    if (m_snapshotAt.isValid()) {
        m_snapshotAt = QDateTime();
        showSyncStatus();
    }
    if (!m_gallery || (changed && !m_touching))
        armNow();
}

void formABSEN::onIdentified(const IdentifyResult& r)
{
    m_touching = false;
    if (!bREADY)
        return;
    showPicture(Picture1, r.picture);
    bKARYAWAN2 = false;
    lblUSER->clear();
    forgetTouch();
    Label3->clear();
    Label1->setText(QStringLiteral("Proses Selesai !!!"));
    nTICKSHOW = 0;
    switch (r.outcome) {
    case IdentifyResult::PoorScan:
        Label3->setText(QStringLiteral("Hasil Scan Tidak Bagus"));
        break;
    case IdentifyResult::Failed:
        qCWarning(lcDevices).noquote() << "reader failed:" << r.error;
        Label3->setText(r.error);
        break;
    case IdentifyResult::Match:
    case IdentifyResult::NoMatch:
        identifyFINGER(r);
        break;
    }
    // Re-arm once this touch is on screen.
    QTimer::singleShot(0, this, &formABSEN::arm);
}

void formABSEN::identifyFINGER(const IdentifyResult& r)
{
    cmdDAFTAR->hide();
    nLEVEL = 9;
    clearPICT();
    m_employee = EmployeeRow();
    m_onScreen = 0;
    ++m_ticket;
    gUSERID.clear();
    bALLOWED = false;
    setColour(Label3, Qt::black);
    // The station's own clock: the server is not asked while a finger waits.
    const QDateTime server = m_clock.serverNow();
    if (r.outcome == IdentifyResult::Match && m_gallery && r.index >= 0 && r.index < m_gallery->size()) {
        m_employee = m_gallery->employeeOf(r.index);
        bKARYAWAN2 = m_employee.karyawan2;
        bALLOWED = server.isValid() && !m_gallery->isExpired(m_employee.nip, server.date());
    }
    if (!bALLOWED) {
        showFailure(kFingerFailed, kFailTicks);
        emit touchAnswered();
        return;
    }
    // The touch counts once it is in the station's journal; the server gets it from there.
    if (!m_writer) {
        showFailure(kNotRecorded + m_journalError, kErrorTicks);
        emit touchAnswered();
        return;
    }
    // Written off this thread: the greeting follows once the disk has it.
    m_touchAt = server;
    m_writer->append(m_ticket, m_employee, server, gINTERVAL, gKODECAB);
}

void formABSEN::onAppended(quint64 ticket, qint64 id, const QString& error)
{
    if (ticket != m_ticket) {
        // Another touch is on screen by now; this one only goes on to the server.
        if (id == 0)
            qCWarning(lcStation).noquote() << "a touch was not journaled:" << error;
        else if (m_sync)
            m_sync->kick(m_onScreen);
        return;
    }
    if (id == 0) {
        qCWarning(lcStation).noquote() << "touch of" << m_employee.nip << "not journaled:" << error;
        showFailure(kNotRecorded + error, kErrorTicks);
        emit touchAnswered();
        return;
    }
    m_onScreen = id;
    qCInfo(lcStation).noquote() << "touch of" << m_employee.nip << "journaled as" << m_onScreen;
    gUSERID = m_employee.userid;
    showFaceFile();
    lblUSER->setText(userLine(greetingFor(localTime(m_touchAt).time()), m_employee));
    Label1->setText(QStringLiteral("TERIMA KASIH !!!"));
    setColour(Label3, Qt::blue);
    nTICKSHOW = 0;
    if (m_sync)
        m_sync->kick(m_onScreen);
    emit touchAnswered();
}

// The server's answer for the touch on screen: its photo and the level that
// offers the registration button.
void formABSEN::onFacts(const TouchFacts& facts)
{
    // A touch kept while the server was away reaches it later: by then the
    // display has cleared and nobody it belongs to stands at the station.
    if (facts.id == 0 || facts.id != m_onScreen)
        return;
    showFace(facts.face);
    nLEVEL = facts.level;
    m_daftarUser = m_employee.userid;
    cmdDAFTAR->setVisible(nLEVEL <= 2);
}

// The touch on screen is over: its registration button goes, and nothing
// the server says of it later shows.
void formABSEN::forgetTouch()
{
    m_onScreen = 0;
    m_daftarUser.clear();
    nLEVEL = 9;
    cmdDAFTAR->hide();
}

// After a touch's lines, the reader's own state again.
void formABSEN::showRestingPrompt()
{
    if (m_touching)
        return;
    const QString shown = Label1->text();
    if (shown != QLatin1String("Proses Selesai !!!") && shown != QLatin1String("TERIMA KASIH !!!"))
        return;
    Label1->setText(!dev || !dev->isPlugged() ? kNoReader : m_hot ? kReaderHot : kPlaceFinger);
}

void formABSEN::openJournal()
{
    const QString file = StationJournal::defaultFile();
    try {
        m_journal = std::make_unique<StationJournal>(file, QStringLiteral("station-journal-screen"));
    } catch (const AppError& e) {
        m_journalError = e.description();
        qCWarning(lcStation).noquote() << "the station journal cannot be opened:" << e.description();
        Label2->setText(kNotRecorded + e.description());
        return;
    }
    if (!m_journal->movedAside().isEmpty())
        MsgBox::show(this,
                     QStringLiteral("Catatan absen di stasiun ini rusak. File lama disimpan sebagai %1; "
                                    "catatan baru dimulai.")
                         .arg(m_journal->movedAside()),
                     QStringLiteral("Informasi"), MsgBox::Information);
    m_refresh->keepSnapshot(file);
    m_writer = new JournalWriter(file, Installation::current().stationKeepDays, this);
    connect(m_writer, &JournalWriter::appended, this, &formABSEN::onAppended);
    m_sync = new StationSync(file, ServerLogin::program(), this);
    connect(m_sync, &StationSync::statusChanged, this, &formABSEN::showSyncStatus);
    connect(m_sync, &StationSync::factsRead, this, &formABSEN::onFacts);
}

// The server could not be read: a station without a gallery yet takes the
// one kept in its file, and says how old it is.
void formABSEN::onGalleryFailed()
{
    if (m_refresh->current() || !m_journal)
        return;
    GallerySnapshot kept;
    try {
        kept = loadGallerySnapshot(m_journal->connection());
    } catch (const AppError& e) {
        qCWarning(lcStation).noquote() << "the gallery kept on the station cannot be read:" << e.description();
        return;
    }
    if (!kept.gallery)
        return;
    m_refresh->seed(kept.gallery);
    m_snapshotAt = kept.serverClock;
    // No reading of the server since the start: this workstation's clock, set
    // right by the difference seen at the last reading.
    if (!m_clock.isSynced())
        m_clock.sync(QDateTime::currentDateTime().addMSecs(kept.clockOffsetMs));
    Timer3_Timer();
    showSyncStatus();
    armNow();
}

void formABSEN::showSyncStatus()
{
    const StationSync::Status st = m_sync ? m_sync->status() : StationSync::Status();
    if (st.online && Label2->text().contains(QStringLiteral("SERVER TIDAK TERHUBUNG")))
        qCInfo(lcStation).noquote() << "server back: the waiting touches were sent," << st.refused << "refused in all";
    QStringList parts;
    if (m_snapshotAt.isValid())
        parts << QStringLiteral("DATA JARI SALINAN %1").arg(m_snapshotAt.toString(QStringLiteral("dd-MM-yyyy HH:mm")));
    if (!st.online)
        parts << QStringLiteral("SERVER TIDAK TERHUBUNG - %1 ABSEN MENUNGGU DIKIRIM").arg(st.pending);
    if (st.refused > 0)
        parts << QStringLiteral("%1 ABSEN DITOLAK SERVER").arg(st.refused);
    Label2->setText(parts.join(QStringLiteral(" | ")));
}

void formABSEN::showFailure(const QString& text, int holdTicks)
{
    Label1->hide();
    Label3->show();
    Label3->setText(text);
    setColour(Label3, Qt::red);
    nTICKFAIL = 0;
    m_failClearAt = holdTicks;
}

void formABSEN::clearPICT()
{
    Image1->clear();
}

// The stored photo goes through its file in the photo folder, which other
// windows read again; a photo that cannot be written or read only leaves
// the picture empty.
void formABSEN::showFace(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    QString path;
    try {
        path = pictureFilePath(sPICTDIR, m_employee.nip + QStringLiteral(".jpg"));
    } catch (const AppError& e) {
        qCWarning(lcStation).noquote() << e.description();
        return;
    }
    if (!showSTOREDIMAGE(bytes, path, nullptr)) {
        qCWarning(lcStation).noquote() << "cannot write" << path;
        return;
    }
    QFile f(path);
    const QImage img = f.open(QIODevice::ReadOnly) ? decodePicture(f.readAll()) : QImage();
    if (img.isNull())
        qCWarning(lcStation).noquote() << "cannot show" << path;
    showPicture(Image1, img);
}

// The photo kept in the station's folder from an earlier touch: shown at
// once, whether or not the server can be reached.
void formABSEN::showFaceFile()
{
    QString path;
    try {
        path = pictureFilePath(sPICTDIR, m_employee.nip + QStringLiteral(".jpg"));
    } catch (const AppError&) {
        return;
    }
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        showPicture(Image1, decodePicture(f.readAll()));
}

void formABSEN::showPicture(QLabel* box, const QImage& img)
{
    if (img.isNull()) {
        box->clear();
        return;
    }
    box->setPixmap(QPixmap::fromImage(img.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void formABSEN::cmdDAFTAR_Click()
{
    // Only for the touch on screen; a click that comes as the display clears opens nothing.
    if (m_onScreen == 0 || m_daftarUser.isEmpty() || cmdDAFTAR->isHidden())
        return;
    gUSERID = m_daftarUser;
    mdiUTAMA* main = mdiUTAMA::instance();
    // The list acts for the employee whose touch offered it.
    QWidget* w = main ? main->window(QStringLiteral("formKARYAWAN"), {dev, m_employee.userid}) : nullptr;
    if (!w) {
        MsgBox::show(this, QStringLiteral("Modul DATA KARYAWAN belum tersedia pada program ini."),
                     QStringLiteral("Informasi"), MsgBox::Information);
        return;
    }
    // The employee windows borrow the reader until they close.
    tmrREARM->stop();
    if (dev)
        dev->cancel();
    setEnabled(false);
    connect(w, &QObject::destroyed, this, [this] {
        setEnabled(true);
        arm(); // the gallery afresh: a finger enrolled meanwhile counts at the next touch
    });
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

void formABSEN::Timer1_Timer()
{
    Label3->show();
    if (++nTICKSHOW >= kShowTicks) {
        Picture1->clear();
        Image1->clear();
        lblUSER->clear();
        forgetTouch();
        // A result line goes with the display; a failure keeps its own time (Timer2).
        if (nTICKFAIL >= m_failClearAt)
            Label3->clear();
        showRestingPrompt();
        nTICKSHOW = 0;
    }
}

void formABSEN::Timer2_Timer()
{
    // Counts on until the next failure, without running over.
    if (nTICKFAIL < 1000)
        ++nTICKFAIL;
    if (nTICKFAIL == m_failClearAt) {
        Label1->show();
        Label3->hide();
        Label3->clear();
        Picture1->clear();
    }
}

void formABSEN::Timer3_Timer()
{
    const QDateTime now = m_clock.serverNow();
    lblJAM->setText(now.isValid() ? localTime(now).toString(QStringLiteral("HH:mm:ss")) : QString());
}

void formABSEN::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    tmrREARM->stop();
    if (dev)
        dev->cancel();
    e->accept();
}
