#pragma once

#include "library/model/MelodriftModel.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testfiles {

// A library store of its own in a temporary folder, with a main context over it.
class LibraryStore {
public:
    LibraryStore()
        : coordinator(std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create()))
    {
        store::Error error;
        EXPECT_TRUE(coordinator->addSQLiteStore(path(), &error)) << error.description().toStdString();
        context = std::make_unique<store::ManagedObjectContext>(coordinator);
    }

    std::unique_ptr<store::ManagedObjectContext> backgroundContext() const
    {
        return std::make_unique<store::ManagedObjectContext>(
            coordinator, store::ManagedObjectContext::ConcurrencyType::PrivateQueue);
    }

    // What the main context holds once every save so far has reached it.
    std::vector<store::ManagedObject *> fetch(const QString &entity, const store::Predicate &where = {},
                                              const QString &sortKey = QStringLiteral("name"))
    {
        context->mergePendingChanges();
        return context->executeFetchRequest(store::FetchRequest(entity, where, {{sortKey, true}}))
            .value_or(std::vector<store::ManagedObject *>{});
    }

    QString path() const { return dir.filePath("Melodrift.sqlite"); }

    QTemporaryDir dir;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    std::unique_ptr<store::ManagedObjectContext> context;
};

} // namespace testfiles
