#pragma once

// The four kinds of request the catalogue server answers (the chart in two forms).
enum class CatalogueRequest { SongSearch, AlbumSearch, AlbumTracks, SongChart, AlbumChart };
