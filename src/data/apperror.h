#pragma once
#include <QString>
#include <stdexcept>

// A failure that travels up to the handler of the event that caused it, which
// shows its description. Database, settings and file failures all use it.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    QString description() const { return m_description; }

private:
    QString m_description;
};
