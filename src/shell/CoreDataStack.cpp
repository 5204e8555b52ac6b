#include "shell/CoreDataStack.h"

#include "library/model/MelodriftModel.h"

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

namespace {

void logUnresolved(const store::Error &error)
{
    foundation::Log::write(QStringLiteral("Unresolved error %1, %2").arg(error.description(), error.userInfoDescription()));
}

// Keeps a store that cannot be opened beside the new one, under a name that says when it was put
// aside; its -wal and -shm files go with it so that the copy stays whole.
bool setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString aside = path + QStringLiteral(".damaged-") + stamp;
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

CoreDataStack::CoreDataStack(QString path)
    : path_(std::move(path))
{
}

CoreDataStack::~CoreDataStack() = default;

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
        opened(Opening::Opened, {});
        return coordinator;
    }
    logUnresolved(error);
    // Setting aside fails where the folder cannot be written; the file then stays as it was.
    // A file that another connection holds for a moment is whole: it is never set aside.
    if (QFileInfo::exists(path_) && error.code() != store::Error::Code::Busy && setAside(path_)) {
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(model_);
        if (coordinator->addSQLiteStore(path_, &error)) {
            opened(Opening::Replaced, {});
            return coordinator;
        }
        logUnresolved(error);
    }
    usable_ = false;
    opened(Opening::Unusable, reasonOf(error));
    return coordinator; // without a store: fetches answer nothing, saves write nothing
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
