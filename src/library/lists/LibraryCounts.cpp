/*
 * Answers count questions about albums and songs, each as one count request on the caller's
 * context, and frames a number the way artist rows show it.
 */
#include "library/lists/LibraryCounts.h"

#include "library/model/Album.h"
#include "library/model/Artist.h"

#include "store/ManagedObjectContext.h"

namespace libraryCounts {

namespace {
qint64 count(store::ManagedObjectContext &context, const QString &entity, const store::Predicate &predicate)
{
    // A count that fails has no value and reads as 0, so callers never see an error.
    return context.countForFetchRequest(store::FetchRequest(entity, predicate)).value_or(0);
}
} // namespace

qint64 albumsWithSongs(store::ManagedObjectContext &context, const Artist *artist)
{
    return count(context, QStringLiteral("Album"),
                 store::Predicate::countNotEqual(QStringLiteral("songs"), 0)
                     && store::Predicate::equal(QStringLiteral("artist"), artist));
}

qint64 songsOfArtist(store::ManagedObjectContext &context, const Artist *artist)
{
    return count(context, QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("artist"), artist));
}

qint64 songsOfAlbum(store::ManagedObjectContext &context, const Album *album)
{
    return count(context, QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("album"), album));
}

QString framed(qint64 count)
{
    // framed(12) gives "\b12\b"; LibraryArtistCell removes the backspaces before drawing.
    return QChar(u'\b') + QString::number(count) + QChar(u'\b');
}

} // namespace libraryCounts
