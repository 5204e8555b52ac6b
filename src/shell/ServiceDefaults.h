#pragma once

#include <QString>

// The identifiers the application gives its backend and analytics services unless the settings
// name others (see services::BackendService and services::Analytics for the keys).
namespace serviceDefaults {
inline const QString backendApplicationId = QStringLiteral("pQ4mVb7LcR2nXw8KtH5jZs1YdF6gN3uE9aT0oWkB");
inline const QString backendBaseURL = QStringLiteral("https://backend.melodrift.example/parse/");
inline const QString backendClientKey = QStringLiteral("Rt8vLq2WmZ5cXn9BkP3sHd7JfG1yTe4UaQ6oVi0N");
inline QString analyticsTrackingId()
{
    return QStringLiteral("UA-") + QStringLiteral("30582047-2");
}
} // namespace serviceDefaults
