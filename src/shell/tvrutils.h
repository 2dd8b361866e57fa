#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

class tvrUTILS {
public:
    static tvrUTILS& instance();

    bool isSetUp() const;
    void reconnect();  // releases cnAR
    // Builds a date and time from the parts of sDate that sFormat locates
    // (yyyy, mm, dd, hh, nn, ss); absent parts are taken from now.
    QDateTime toDate(const QString& sDate, const QString& sFormat) const;
    QVariant getNonNull(const QVariant& pvVar, const QVariant& pvDefault) const;
    QString getExePath() const;
    QString quote2MSSQL(const QString& psArg) const;
};
