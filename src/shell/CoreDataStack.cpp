#include "shell/CoreDataStack.h"

#include "library/model/MelodriftModel.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include "store/Error.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDateTime>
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

bool worthSettingAside(const store::Error &error)
{
    return error.code() == store::Error::Code::NotAStore || error.code() == store::Error::Code::IncompatibleModel;
}

} // namespace

CoreDataStack::CoreDataStack() = default;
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
    const QString path = storePath();
    QDir().mkpath(foundation::Paths::documentsDirectory());
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model_);
    store::Error error;
    if (coordinator->addSQLiteStore(path, &error))
        return coordinator;
    logUnresolved(error);
    if (!worthSettingAside(error) || !setAside(path))
        return coordinator; // without a store: every fetch and save fails with the reason
    coordinator = std::make_shared<store::PersistentStoreCoordinator>(model_);
    if (!coordinator->addSQLiteStore(path, &error))
        logUnresolved(error);
    return coordinator;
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
    if (!context || !context->hasChanges())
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
