/*
 * Maps Genre's name and its single related song onto the store's key-value calls, under the
 * model's key names.
 */
#include "library/model/Genre.h"

#include "library/model/Song.h"

QString Genre::name() const
{
    return textForKey(QStringLiteral("name"));
}

void Genre::setName(const QString &name)
{
    setValueForKey(name, QStringLiteral("name"));
}

Song *Genre::songs() const
{
    return relatedForKey<Song>(QStringLiteral("songs"));
}

void Genre::setSongs(Song *song)
{
    setObjectForKey(song, QStringLiteral("songs"));
}
