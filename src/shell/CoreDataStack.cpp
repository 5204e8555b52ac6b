#include "shell/CoreDataStack.h"

#include "library/model/MelodriftModel.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include "store/Error.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <optional>

namespace {

void logUnresolved(const store::Error &error)
{
    foundation::Log::write(QStringLiteral("Unresolved error %1, %2").arg(error.description(), error.userInfoDescription()));
}

QString asideName(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return path + QStringLiteral(".damaged-") + stamp;
}

// Keeps a store that cannot be opened beside the new one, under a name that says when it was put
// aside; its -wal and -shm files go with it so that the copy stays whole.
bool setAside(const QString &path)
{
    const QString aside = asideName(path);
    if (!QFile::rename(path, aside))
        return false;
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix); // a stale companion must not meet the new store
    }
    return true;
}


QString reasonOf(const store::Error &error)
{
    const QString reason = error.userInfo().value(QStringLiteral("reason")).toString();
    return reason.isEmpty() ? error.message() : reason;
}

} // namespace

// What the stack's own thread is asked to look at. Shared with the coordinator's damage handler,
// which any connection may call, also after the stack has gone.
struct CoreDataStack::DamageWatch {
    struct Report {
        store::Error damage;
        quint64 generation = 0; // of the store that the connection met it in
    };
    std::mutex mutex;
    std::condition_variable_any wake;
    bool checkAsked = false;
    std::optional<Report> reported;
    std::atomic<int> finishedChecks = 0;
    std::atomic<int> weighedReports = 0;
    std::function<void()> reportHook; // set before the first connection can report

    void report(const store::Error &damage, quint64 generation)
    {
        {
            const std::lock_guard lock(mutex);
            reported = Report{damage, generation};
        }
        wake.notify_all();
    }
};

CoreDataStack::CoreDataStack(QString path)
    : path_(std::move(path))
    , damageWatch_(std::make_shared<DamageWatch>())
{
}

CoreDataStack::~CoreDataStack()
{
    // The check and a replacement under way stop first; connections that outlive the stack (a
    // scan's) tell no one of damage any more.
    watcher_ = {};
    if (coordinator_)
        coordinator_->setDamageHandler({});
}

QString CoreDataStack::storePath()
{
    return foundation::Paths::documentsDirectory() + QStringLiteral("/Melodrift.sqlite");
}

const store::ManagedObjectModel *CoreDataStack::managedObjectModel()
{
    std::lock_guard lock(mutex_);
    if (!model_)
        model_ = MelodriftModel::create();
    return model_.get();
}

store::PersistentStoreCoordinator *CoreDataStack::persistentStoreCoordinator()
{
    return coordinator().get();
}

std::shared_ptr<store::PersistentStoreCoordinator> CoreDataStack::coordinator()
{
    std::lock_guard lock(mutex_);
    if (!coordinator_)
        coordinator_ = openCoordinator();
    return coordinator_;
}

std::shared_ptr<store::PersistentStoreCoordinator> CoreDataStack::openCoordinator()
{
    if (!model_)
        model_ = MelodriftModel::create();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model_);
    store::Error error;
    if (coordinator->addSQLiteStore(path_, &error)) {
        startWatching(coordinator);
        opened(Opening::Opened, {});
        return coordinator;
    }
    logUnresolved(error);
    // Setting aside fails where the folder cannot be written; the file then stays as it was.
    // A file that another connection holds for a moment is whole: it is never set aside.
    if (QFileInfo::exists(path_) && error.code() != store::Error::Code::Busy && setAside(path_)) {
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(model_);
        if (coordinator->addSQLiteStore(path_, &error)) {
            startWatching(coordinator);
            opened(Opening::Replaced, {});
            return coordinator;
        }
        logUnresolved(error);
    }
    usable_ = false;
    opened(Opening::Unusable, reasonOf(error));
    return coordinator; // without a store: fetches answer nothing, saves write nothing
}

void CoreDataStack::startWatching(const std::shared_ptr<store::PersistentStoreCoordinator> &coordinator)
{
    std::weak_ptr<DamageWatch> watch = damageWatch_;
    coordinator->setDamageHandler([watch](const store::Error &damage, quint64 generation) {
        if (auto alive = watch.lock()) {
            if (alive->reportHook)
                alive->reportHook();
            alive->report(damage, generation);
        }
    });
    {
        const std::lock_guard lock(damageWatch_->mutex);
        damageWatch_->checkAsked = true;
    }
    watcher_ = std::jthread([this, coordinator](const std::stop_token &stop) { watchStore(stop, coordinator); });
}

// The stack's own thread: checks the store once it is open, and replaces it when the check or a
// connection finds it damaged.
void CoreDataStack::watchStore(const std::stop_token &stop, std::shared_ptr<store::PersistentStoreCoordinator> coordinator)
{
    DamageWatch &state = *damageWatch_;
    while (!stop.stop_requested()) {
        bool check = false;
        std::optional<DamageWatch::Report> reported;
        {
            std::unique_lock lock(state.mutex);
            if (!state.wake.wait(lock, stop, [&] { return state.checkAsked || state.reported.has_value(); }))
                return;
            check = std::exchange(state.checkAsked, false);
            reported = std::exchange(state.reported, std::nullopt);
        }
        store::Error damage;
        bool damaged = false;
        // What a connection met in a store replaced since is gone with it.
        if (reported && reported->generation == coordinator->storeGeneration()) {
            damage = reported->damage;
            damaged = true;
        } else if (check) {
            damaged = !coordinator->checkIntegrity(stop, &damage);
            if (!stop.stop_requested())
                ++state.finishedChecks;
        }
        if (damaged && !stop.stop_requested())
            replaceDamaged(*coordinator, damage);
        if (reported)
            ++state.weighedReports;
    }
}

void CoreDataStack::replaceDamaged(store::PersistentStoreCoordinator &coordinator, const store::Error &damage)
{
    logUnresolved(damage);
    if (beforeReplacing_)
        beforeReplacing_();
    store::Error error;
    if (!coordinator.replaceDamagedStore(asideName(path_), &error)) {
        logUnresolved(error);
        return;
    }
    // The main context takes the new store in at once, so the lists show it without waiting for a
    // save; then the observer hears of it, as after a store set aside at opening.
    foundation::Dispatch::toMain([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock())
            return;
        if (context_)
            context_->mergePendingChanges();
        opened(Opening::Replaced, {});
    });
}

int CoreDataStack::finishedCheckCount() const
{
    return damageWatch_->finishedChecks.load();
}

int CoreDataStack::weighedReportCount() const
{
    return damageWatch_->weighedReports.load();
}

void CoreDataStack::setDamageReportHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    damageWatch_->reportHook = std::move(hook);
}

void CoreDataStack::setBeforeReplacing(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    beforeReplacing_ = std::move(hook);
}

void CoreDataStack::opened(Opening opening, const QString &reason)
{
    if (openingObserver_)
        openingObserver_(opening, reason);
}

void CoreDataStack::setOpeningObserver(OpeningObserver observer)
{
    std::lock_guard lock(mutex_);
    openingObserver_ = std::move(observer);
}

bool CoreDataStack::isUsable()
{
    coordinator();
    std::lock_guard lock(mutex_);
    return usable_;
}

store::ManagedObjectContext *CoreDataStack::managedObjectContext()
{
    if (!context_)
        context_ = std::make_unique<store::ManagedObjectContext>(coordinator());
    return context_.get();
}

void CoreDataStack::saveContext()
{
    store::ManagedObjectContext *context = managedObjectContext();
    // Without a store the user has been told once; a log line per save would say nothing new.
    if (!context || !context->hasChanges() || !isUsable())
        return;
    store::Error error;
    if (!context->save(&error))
        logUnresolved(error); // the save has rolled back; the application goes on
}

std::unique_ptr<store::ManagedObjectContext> CoreDataStack::newBackgroundContext()
{
    return std::make_unique<store::ManagedObjectContext>(coordinator(),
                                                         store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
}
