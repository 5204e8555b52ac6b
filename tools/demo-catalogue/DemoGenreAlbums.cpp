#include "DemoGenreAlbums.h"

namespace {

QList<DemoTrack> longAlbumTracks()
{
    // Eleven titles, so tracks 10 and 11 carry two-digit numbers in file names and tags.
    const char *titles[] = {"Opening Bell", "Coastline", "Static Bloom", "Paper Kites", "Long Division",
                            "Second Wind", "Glass Rooms", "Low Sun",     "Undertow",    "Encore, Quietly",
                            "Last Train"};
    QList<DemoTrack> tracks;
    for (const char *title : titles)
        tracks.append({QString::fromUtf8(title), 12});
    return tracks;
}

} // namespace

QList<DemoAlbum> genreChartAlbums()
{
    // The release date's first four characters become the tag year, and the cover seed varies both
    // the drawn artwork and the generated tunes.
    return {
        {900106, "Parallel Rooms", "The Lantern Kids", "Alternative", "2016-06-10T07:00:00Z",
         QString::fromUtf8("℗ 2016 Hollow Tree Records"), 61, longAlbumTracks()},
        {900107, "Muddy Crossroads", "Delta Jones", "Blues", "2010-02-15T08:00:00Z",
         QString::fromUtf8("℗ 2010 Riverbend"), 67, {{"Long Way Down", 28}, {"Porch Light", 31}}},
        {900108, "Four Seasons Revisited", "Aurora Chamber Players", "Classical", "2009-10-05T07:00:00Z",
         QString::fromUtf8("℗ 2009 Meridian Classics"), 71, {{"Spring, Allegro", 35}, {"Winter, Largo", 33}}},
        {900109, "Gravel Roads", "Callie Mae Porter", "Country", "2013-07-22T07:00:00Z",
         QString::fromUtf8("℗ 2013 Big Sky Music"), 73, {{"Dust on the Dash", 27}, {"County Fair", 30}}},
        {900110, "Floor Fillers", "Prism Unit", "Dance", "2017-03-03T08:00:00Z",
         QString::fromUtf8("℗ 2017 Mirrorball"), 79, {{"Strobe Heart", 29}, {"Up All Night", 26}, {"Bassline", 31}}},
        {900111, "Cardio Mix Vol. 3", "Pacemakers", "Fitness", "2018-01-08T08:00:00Z",
         QString::fromUtf8("℗ 2018 Stride Audio"), 83, {{"Warm Up", 25}, {"Interval Run", 28}}},
        {900112, "Block Letters", "MC Verso", "Hip-Hop", "2015-04-24T07:00:00Z",
         QString::fromUtf8("℗ 2015 Corner Store Records"), 89, {{"Concrete Verses", 30}, {"Night Shift", 29}}},
        {900113, QString::fromUtf8("Corazón de Mar"), "Lucía Brisa", "Latino", "2014-08-29T07:00:00Z",
         QString::fromUtf8("℗ 2014 Marea"), 97, {{QString::fromUtf8("Sal y Limón"), 27}, {"Bailando Sola", 32}}},
        {900114, "Velvet Hours", "Simone Avery", "R&B", "2012-11-12T08:00:00Z",
         QString::fromUtf8("℗ 2012 Satin Sound"), 101, {{"Slow Burn", 33}, {"Honey & Smoke", 30}}},
        {900115, "Island Time", "Roots Harbour", "Raggae", "2011-09-19T07:00:00Z",
         QString::fromUtf8("℗ 2011 Tradewind"), 103, {{"One Love Street", 29}, {"Sunsplash", 31}}},
        {900116, "Morning Hymns", "Cathedral Hill Choir", "Religious", "2008-12-01T08:00:00Z",
         QString::fromUtf8("℗ 2008 Bell Tower"), 107, {{"Lantern Psalm", 34}, {"Evensong", 36}}},
    };
}
