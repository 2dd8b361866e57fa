#include "app/stationstart.h"

#include "attendance/formabsen.h"
#include "attendance/stationjournal.h"
#include "data/apperror.h"
#include "data/logcategories.h"
#include "shell/globals.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"

#include <QDebug>
#include <QScreen>
#include <QWidget>

namespace {
const QStringList kStationKeys = {QStringLiteral("KODECAB"), QStringLiteral("NAMACABANG"), QStringLiteral("INTERVAL"),
                                  QStringLiteral("NOCABANG")};
} // namespace

QWidget* MainStation(const std::function<QWidget*()>& makeStation)
{
    try {
        if (!readStartSettings(false))
            return nullptr;
        StationJournal station(StationJournal::defaultFile(), QStringLiteral("station-start"));
        try {
            if (!connectBranch())
                return nullptr;
            const QStringList values = {gKODECAB, gNAMACABANG, QString::number(gINTERVAL), gNOCABANG};
            for (int i = 0; i < kStationKeys.size(); ++i)
                station.setValue(kStationKeys.at(i), values.at(i));
        } catch (const AppError& e) {
            // The station goes on with what it kept; its worker connects when the server is back.
            cnAR.close();
            cnUSER.close();
            if (station.value(kStationKeys.first()).isEmpty())
                throw AppError(e.description() +
                               QStringLiteral("\r\nStasiun absen ini belum pernah terhubung ke server."));
            qCWarning(lcStation).noquote() << "starting without the server:" << e.description();
            gKODECAB = station.value(kStationKeys.at(0));
            gNAMACABANG = station.value(kStationKeys.at(1));
            gINTERVAL = qint16(station.value(kStationKeys.at(2)).toInt());
            gNOCABANG = station.value(kStationKeys.at(3));
        }
    } catch (const AppError& e) {
        MsgBox::show(nullptr, e.description(), QString(), MsgBox::NoIcon, MsgBox::OkOnly);
        return nullptr;
    }
    QWidget* w = makeStation();
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The kiosk covers the whole screen, its rows enlarged to it, and no
    // other window comes over it.
    if (auto* station = qobject_cast<formABSEN*>(w))
        station->setFillsScreen(true);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Where no window manager makes it full screen, its own size does.
    if (const QScreen* screen = w->screen())
        w->setGeometry(screen->geometry());
    w->showFullScreen();
    return w;
}
