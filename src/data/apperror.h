#pragma once
#include <QString>
#include <stdexcept>

// A failure that travels up to the handler of the event that caused it, which
// shows its description. Database, settings and file failures all use it.
class AppError : public std::runtime_error {
public:
    // Transient: the database could not be reached or was busy (connection
    // gone, timeout, lock); the same work may succeed when tried again.
    enum Kind { Refused, Transient };
    explicit AppError(const QString& description, Kind kind = Refused)
        : std::runtime_error(description.toStdString()), m_description(description), m_kind(kind)
    {}
    QString description() const { return m_description; }
    bool isTransient() const { return m_kind == Transient; }

private:
    QString m_description;
    Kind m_kind;
};
