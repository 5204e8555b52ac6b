#include "store/PersistentStoreCoordinator.h"

#include "store/ContextChannel.h"
#include "store/LogCheckpointer.h"
#include "store/ManagedObjectModel.h"
#include "store/SqlNames.h"
#include "store/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace store {

namespace {
const QString kMetadataTable = QStringLiteral("store_metadata");
// How much the log holds before a save asks for it to be copied back into the file on a thread of
// the store's own, and before a save copies it back itself (the log keeps growing while a long run
// of saves outpaces the copying), whatever the page size.
constexpr qint64 kBackgroundCheckpointBytes = 8 * 1024 * 1024;
constexpr qint64 kCheckpointBytes = 32 * 1024 * 1024;

QString columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::Text: return QStringLiteral("TEXT");
    case AttributeType::Integer: return QStringLiteral("INTEGER");
    case AttributeType::Data: return QStringLiteral("BLOB");
    }
    return QString();
}

QString createTableSql(const EntityDescription &entity)
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const AttributeDescription &attribute : entity.attributes())
        columns << quoted(attribute.name) + QLatin1Char(' ') + columnType(attribute.type);
    for (const RelationshipDescription &relationship : entity.relationships()) {
        if (!relationship.toMany)
            columns << quoted(relationship.name) + QStringLiteral(" INTEGER");
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(entity.name()), columns.join(QStringLiteral(", ")));
}

// The indexes a table of the model has, by name: every index the model asks for, and an index of
// its own for each to-one column that none of those starts with. Links are followed both ways (the
// to-many side, and nullifying when an object goes), so each to-one column is indexed; a second
// index over the same column would only be one more tree for every insert to write into.
std::vector<std::pair<QString, QString>> modelIndexes(const EntityDescription &entity)
{
    std::vector<std::pair<QString, QString>> indexes; // name, statement
    auto add = [&](const QStringList &keys, const QString &suffix) {
        const QString name = entity.name() + QLatin1Char('_') + keys.join(QLatin1Char('_')) + suffix;
        QStringList columns;
        for (const QString &key : keys)
            columns << quoted(key);
        indexes.emplace_back(name, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                       .arg(quoted(name), quoted(entity.name()), columns.join(QStringLiteral(", "))));
    };
    for (const RelationshipDescription &relationship : entity.relationships()) {
        if (relationship.toMany)
            continue;
        const bool covered = std::any_of(entity.indexes().begin(), entity.indexes().end(),
                                         [&](const QStringList &keys) { return keys.value(0) == relationship.name; });
        if (!covered)
            add({relationship.name}, QStringLiteral("_link"));
    }
    for (const QStringList &keys : entity.indexes())
        add(keys, QString());
    return indexes;
}
} // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model))
{
}

PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

bool PersistentStoreCoordinator::addSQLiteStore(const QString &path, Error *error)
{
    if (hasStore()) {
        if (error)
            *error = Error(Error::Code::CannotOpen, QStringLiteral("The coordinator already has a store."),
                           {{QStringLiteral("path"), path}});
        return false;
    }
    const Error modelError = model_->validate();
    if (!modelError.isNull()) {
        if (error)
            *error = modelError;
        return false;
    }
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = Error(Error::Code::CannotOpen, QStringLiteral("The store path is a folder."),
                           {{QStringLiteral("path"), path}});
        return false;
    }
    auto database = SqliteDatabase::open(path, error);
    if (!database || !createSchema(*database, error))
        return false;
    path_ = path;
    checkpointer_ = std::make_unique<LogCheckpointer>([this] {
        auto connection = SqliteDatabase::open(path_, nullptr);
        // Its passes copy the log into the file as the file is at that moment.
        if (connection)
            connection->setDamageObserver([this](const Error &damage) { reportDamage(damage, storeGeneration()); });
        return connection;
    });
    return true;
}

bool PersistentStoreCoordinator::createSchema(SqliteDatabase &database, Error *error) const
{
    // Look before changing anything: a file that is not a store of this model is left as it was.
    bool empty = false;
    if (!checkTables(database, &empty, error))
        return false;
    // A save writes every page it changed whole into the log, and a connection reads whole pages.
    // Keys that arrive in no order (song names, file paths) change one index leaf per row, so with
    // large pages what a save of a few dozen songs writes and reads grows with the library until
    // each row has a leaf of its own (with 32 KB pages a scan's save took nearly twice as long at
    // 45,000 songs as at 10,000). Pages of 8 KB keep that small, while an album's pictures still
    // span about a dozen pages rather than the two dozen of the engine's default. The size can
    // only be chosen before the file's first table and before it turns to WAL; files made earlier
    // keep their own.
    if (empty && !database.exec(QStringLiteral("PRAGMA page_size=%1").arg(kNewStorePageSize), error,
                                Error::Code::CannotOpen))
        return false;
    {
        SqliteStatement journal = database.prepare(QStringLiteral("PRAGMA journal_mode=WAL"), nullptr);
        if (!journal.isValid() || journal.step() != SqliteStatement::Step::Row
            || journal.text(0).compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
            if (error)
                *error = database.lastError(Error::Code::CannotOpen, QStringLiteral("The store file could not be opened."));
            return false;
        }
    }
    if (!database.exec(QStringLiteral("BEGIN IMMEDIATE"), error, Error::Code::CannotOpen))
        return false;
    if (!createTables(database, empty, error)) {
        database.exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return database.exec(QStringLiteral("COMMIT"), error, Error::Code::CannotOpen);
}

bool PersistentStoreCoordinator::checkTables(SqliteDatabase &database, bool *empty, Error *error) const
{
    QSet<QString> tables;
    {
        // The first read of the file: a damaged file fails here.
        SqliteStatement list = database.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), nullptr);
        SqliteStatement::Step step = SqliteStatement::Step::Failed;
        if (list.isValid()) {
            while ((step = list.step()) == SqliteStatement::Step::Row)
                tables.insert(list.text(0));
        }
        if (step == SqliteStatement::Step::Failed) {
            if (error)
                *error = database.lastError(Error::Code::CannotOpen, QStringLiteral("The store file could not be read."));
            return false;
        }
    }
    *empty = tables.isEmpty();
    if (*empty)
        return true;
    QVariantMap details{{QStringLiteral("path"), database.path()}};
    if (!tables.contains(kMetadataTable)) {
        if (error) {
            details.insert(QStringLiteral("reason"), QStringLiteral("the file holds tables of another program"));
            *error = Error(Error::Code::IncompatibleModel, QStringLiteral("The file is not a store of this model."), details);
        }
        return false;
    }
    SqliteStatement version =
        database.prepare(QStringLiteral("SELECT value FROM store_metadata WHERE key = 'modelVersion'"), nullptr);
    const QString stored =
        version.isValid() && version.step() == SqliteStatement::Step::Row ? version.text(0) : QString();
    if (stored == model_->versionHash())
        return true;
    if (error) {
        details.insert(QStringLiteral("reason"), QStringLiteral("the store was written with another model"));
        *error = Error(Error::Code::IncompatibleModel,
                       QStringLiteral("The model used to open the store is incompatible with the one used to create it."),
                       details);
    }
    return false;
}

bool PersistentStoreCoordinator::createTables(SqliteDatabase &database, bool empty, Error *error) const
{
    if (empty) {
        if (!database.exec(QStringLiteral("CREATE TABLE store_metadata (key TEXT PRIMARY KEY, value TEXT)"), error,
                           Error::Code::CannotOpen))
            return false;
        SqliteStatement insert = database.prepare(
            QStringLiteral("INSERT INTO store_metadata (key, value) VALUES ('modelVersion', ?), ('modelName', ?)"), error);
        if (!insert.isValid())
            return false;
        insert.bindText(1, model_->versionHash());
        insert.bindText(2, model_->name());
        if (insert.step() != SqliteStatement::Step::Done) {
            if (error)
                *error = database.lastError(Error::Code::CannotOpen, QStringLiteral("The store could not be created."));
            return false;
        }
        for (const EntityDescription &entity : model_->entities()) {
            if (!database.exec(createTableSql(entity), error, Error::Code::CannotOpen))
                return false;
        }
    }
    return makeIndexes(database, error);
}

// The store's indexes follow the model: an index a store made earlier has and the model no longer
// asks for goes, in the same transaction, since every insert would go on writing into it.
bool PersistentStoreCoordinator::makeIndexes(SqliteDatabase &database, Error *error) const
{
    QSet<QString> wanted;
    QSet<QString> tables;
    for (const EntityDescription &entity : model_->entities()) {
        tables.insert(entity.name());
        for (const auto &[name, statement] : modelIndexes(entity)) {
            wanted.insert(name);
            if (!database.exec(statement, error, Error::Code::CannotOpen))
                return false;
        }
    }
    QStringList unwanted;
    {
        // Indexes that the engine makes itself (for keys and unique columns) have no statement.
        SqliteStatement existing = database.prepare(
            QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), error);
        if (!existing.isValid())
            return false;
        while (existing.step() == SqliteStatement::Step::Row) {
            if (tables.contains(existing.text(1)) && !wanted.contains(existing.text(0)))
                unwanted << existing.text(0);
        }
    }
    for (const QString &name : std::as_const(unwanted)) {
        if (!database.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(name)), error, Error::Code::CannotOpen))
            return false;
    }
    return true;
}

std::unique_ptr<SqliteDatabase> PersistentStoreCoordinator::openConnection(Error *error, StoreInUse storeInUse) const
{
    if (!hasStore()) {
        if (error)
            *error = Error(Error::Code::CannotOpen, QStringLiteral("The coordinator has no store."));
        return nullptr;
    }
    auto database = SqliteDatabase::open(path_, error);
    if (!database)
        return nullptr;
    database->setDamageObserver(
        [this, storeInUse = std::move(storeInUse)](const Error &damage) { reportDamage(damage, storeInUse()); });
    if (!database->exec(QStringLiteral("PRAGMA journal_mode=WAL"), error, Error::Code::CannotOpen))
        return nullptr;
    watchLog(*database);
    return database;
}

// Copying the log back into the file waits for the disk twice, so a save that grows the log past a
// number of pages hands the copying to the checkpointer's thread, and copies back itself only
// what is left once the log grows much further; counted in bytes, so that smaller pages do not
// mean more copying. (A connection that cannot read its page size keeps the engine's own 1,000
// pages.)
void PersistentStoreCoordinator::watchLog(SqliteDatabase &database) const
{
    qint64 pageBytes = 0;
    {
        SqliteStatement pageSize = database.prepare(QStringLiteral("PRAGMA page_size"), nullptr);
        if (pageSize.isValid() && pageSize.step() == SqliteStatement::Step::Row)
            pageBytes = pageSize.int64(0);
    }
    if (pageBytes <= 0)
        return;
    database.setLogObserver([this, &database, pageBytes](int pages) {
        const qint64 logBytes = qint64(pages) * pageBytes;
        if (logBytes >= kCheckpointBytes) {
            // After the pass under way, which would otherwise turn this one away.
            const std::lock_guard pass(checkpointer_->passLock());
            database.checkpoint();
        } else if (logBytes >= kBackgroundCheckpointBytes) {
            checkpointer_->request();
        }
    });
}

void PersistentStoreCoordinator::setDamageHandler(DamageHandler handler)
{
    const std::lock_guard lock(damageMutex_);
    damageHandler_ = std::move(handler);
}

void PersistentStoreCoordinator::reportDamage(const Error &damage, quint64 generation) const
{
    DamageHandler handler;
    {
        const std::lock_guard lock(damageMutex_);
        handler = damageHandler_;
    }
    if (handler)
        handler(damage, generation);
}

bool PersistentStoreCoordinator::checkIntegrity(const std::stop_token &stop, Error *damage) const
{
    auto database = hasStore() && !stop.stop_requested() ? SqliteDatabase::open(path_, nullptr) : nullptr;
    if (!database)
        return true; // nothing to judge by
    Error failure;
    // The quick form reads every page and checks the structure of each table and index, but not
    // that each index holds exactly its table's rows: damaged pages are what it is for, at a
    // fraction of the full check's cost.
    const auto answer = database->collect(QStringLiteral("PRAGMA quick_check"), [&] { return stop.stop_requested(); },
                                          &failure);
    if (stop.stop_requested() || (answer && answer->size() == 1 && answer->front() == QLatin1String("ok")))
        return true;
    if (!answer && failure.code() != Error::Code::NotAStore)
        return true; // stopped, busy, or the disk failed to read: nothing is known of the pages
    if (damage) {
        const QString found = answer ? answer->mid(0, 5).join(QStringLiteral("; "))
                                     : failure.userInfo().value(QStringLiteral("reason")).toString();
        *damage = Error(Error::Code::NotAStore, QStringLiteral("The store file is damaged."),
                        {{QStringLiteral("path"), path_}, {QStringLiteral("reason"), found}});
    }
    return false;
}

bool PersistentStoreCoordinator::replaceDamagedStore(const QString &keepAs, Error *error)
{
    auto database = hasStore() ? SqliteDatabase::open(path_, error) : nullptr;
    if (!database)
        return false;
    // The copy is taken while no one else may write, and from then on any save that comes after
    // this one finds the store replaced and writes nothing.
    if (!database->exec(QStringLiteral("BEGIN IMMEDIATE"), error, Error::Code::SaveFailed))
        return false;
    ++generation_;
    {
        const std::lock_guard noCopyingBack(checkpointer_->passLock());
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(path_ + suffix))
                QFile::copy(path_ + suffix, keepAs + suffix); // what can be kept is kept; the store goes on regardless
        }
    }
    database->exec(QStringLiteral("COMMIT"), nullptr);
    // The engine's own way to empty a file whatever its pages hold.
    database->resetDatabase(true);
    const bool emptied = database->exec(QStringLiteral("VACUUM"), error, Error::Code::SaveFailed);
    database->resetDatabase(false);
    if (!emptied)
        return false;
    if (!createSchema(*database, error))
        return false;
    ++generation_; // for contexts that looked in between
    return true;
}

void PersistentStoreCoordinator::attach(const std::shared_ptr<ContextChannel> &channel)
{
    std::lock_guard lock(mutex_);
    std::erase_if(channels_, [](const std::weak_ptr<ContextChannel> &c) { return c.expired(); });
    channels_.push_back(channel);
}

void PersistentStoreCoordinator::broadcast(const ContextChannel *source, const ChangeSet &changes)
{
    std::vector<std::shared_ptr<ContextChannel>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto &weak : channels_) {
            if (auto channel = weak.lock(); channel && channel.get() != source)
                targets.push_back(std::move(channel));
        }
    }
    for (const auto &channel : targets) {
        {
            std::lock_guard lock(channel->mutex);
            channel->pending.push_back(changes);
        }
        if (channel->wake)
            channel->wake();
    }
}

} // namespace store
