#pragma once

#include "DemoLibrary.h"

#include <QList>

// One more made-up album for each chart genre the first albums leave empty, so that every genre
// segment of the charts shows something; one of them is long enough for two-digit track numbers.
QList<DemoAlbum> genreChartAlbums();
