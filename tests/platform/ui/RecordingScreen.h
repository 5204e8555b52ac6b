#pragma once

#include "ui/ViewController.h"

#include <QString>
#include <QStringList>

// A screen that writes every lifecycle callback it receives into a shared log, as
// "<name>.<callback>", so tests can check order across screens.
class RecordingScreen : public ui::ViewController {
public:
    RecordingScreen(const QString &name, QStringList *log, QObject *parent = nullptr)
        : ui::ViewController(parent)
        , name_(name)
        , log_(log)
    {
        setTitle(name);
    }

    int loads = 0;

    void viewDidLoad() override
    {
        ++loads;
        record(QStringLiteral("didLoad"));
    }
    void viewWillAppear(bool) override { record(QStringLiteral("willAppear")); }
    void viewDidAppear(bool) override { record(QStringLiteral("didAppear")); }
    void viewWillDisappear(bool) override { record(QStringLiteral("willDisappear")); }
    void viewDidDisappear(bool) override { record(QStringLiteral("didDisappear")); }

private:
    void record(const QString &callback)
    {
        if (log_)
            log_->append(name_ + QLatin1Char('.') + callback);
    }

    QString name_;
    QStringList *log_;
};
