/*
 * Serves canned catalogue answers for tests on top of a FakeHttpServer. The constructor routes the
 * four endpoint paths to answer(), which reads the matching fixture and then reshapes it by the
 * Variant set for that endpoint, and it serves one small PNG under five cover paths. answer()
 * reads variants_ and counts emptyAnswersLeft_ down, so setVariant and setEmptyAnswers take effect
 * for requests that arrive after they are called.
 */
#include "support/FakeCatalogueServer.h"

#include "catalogue/CatalogueSettings.h"
#include "foundation/Settings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

namespace {

QByteArray smallPicture()
{
    // A 4x4 solid image is enough for any cover decoder; it is encoded to PNG bytes in memory so
    // that no picture file is needed.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString fixtureName(FakeCatalogueServer::Endpoint endpoint, const FakeRequest &request)
{
    switch (endpoint) {
    case FakeCatalogueServer::Endpoint::SongSearch: return "songSearch.json";
    case FakeCatalogueServer::Endpoint::AlbumSearch: return "albumSearch.json";
    case FakeCatalogueServer::Endpoint::AlbumTracks: return "albumTracks.json";
    case FakeCatalogueServer::Endpoint::Charts:
        // Charts is one path for both kinds, so the query decides: any query containing the
        // substring "type=albums" gets the album chart, and every other query gets the song chart.
        return request.query.contains("type=albums") ? "albumChart.json" : "songChart.json";
    }
    return {};
}

// Result i loses its (i mod n)-th key; a number and a null join the results.
QByteArray withMissingKeys(const QByteArray &json)
{
    QJsonObject top = QJsonDocument::fromJson(json).object();
    QJsonArray results;
    const QJsonArray original = top.value("response").toArray();
    for (qsizetype i = 0; i < original.size(); ++i) {
        QJsonObject result = original[i].toObject();
        const QStringList keys = result.keys();
        // QJsonObject::keys() is sorted, so with three results result 0 loses its alphabetically
        // first key, result 1 its second and result 2 its third, wrapping round when a result has
        // fewer keys than its index.
        result.remove(keys[i % keys.size()]);
        results.append(result);
    }
    // The 42 goes in at position 1 and the null at the end, so results r0, r1, r2 come out as r0,
    // 42, r1, r2, null.
    results.insert(1, 42);
    results.append(QJsonValue::Null);
    top.insert("response", results);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace

FakeCatalogueServer::FakeCatalogueServer()
{
    // The lambda captures this, so the routes call answer() on this object and must not be served
    // after it is destroyed; its own http_ member satisfies that.
    for (Endpoint endpoint : {Endpoint::SongSearch, Endpoint::AlbumSearch, Endpoint::AlbumTracks, Endpoint::Charts})
        http_.route(pathOf(endpoint), [this, endpoint](const FakeRequest &request) { return answer(endpoint, request); });
    // The picture is encoded once, and each of the five cover paths serves a copy of the same
    // bytes.
    const QByteArray picture = smallPicture();
    for (const char *name : {"bookends", "bridge", "homogenic", "homogenic-small", "bookends-small"})
        http_.route(QStringLiteral("/covers/%1.png").arg(name), FakeResponse::text(picture, "image/png"));
}

QString FakeCatalogueServer::pathOf(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::SongSearch: return "/app/mp3Search.php";
    case Endpoint::AlbumSearch: return "/app/zEziroz.php";
    case Endpoint::AlbumTracks: return "/app/albumTracks.php";
    case Endpoint::Charts: return "/app/charts.php";
    }
    return {};
}

void FakeCatalogueServer::useAsCatalogue(foundation::Settings &settings) const
{
    settings.setString(CatalogueSettings::catalogueBaseURLKey, baseAddress());
    settings.setString(CatalogueSettings::albumSearchBaseURLKey, baseAddress());
}

QByteArray FakeCatalogueServer::fixture(const QString &name) const
{
    // MELODRIFT_TEST_DATA is pasted in as a string literal at compile time, and qFatal ends the
    // whole test run when the file cannot be opened.
    QFile file(QStringLiteral(MELODRIFT_TEST_DATA "/catalogue/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing catalogue fixture %s", qPrintable(name));
    return file.readAll().replace("@BASE@", baseAddress().toUtf8());
}

int FakeCatalogueServer::requestCount(Endpoint endpoint) const
{
    return http_.requestCount(pathOf(endpoint));
}

FakeResponse FakeCatalogueServer::answer(Endpoint endpoint, const FakeRequest &request)
{
    // Only the album search counts these down, and they are checked before any variant, so after
    // setEmptyAnswers(2) the first two album searches get the "empty" object and the third gets
    // its fixture in the set variant.
    if (endpoint == Endpoint::AlbumSearch && emptyAnswersLeft_ > 0) {
        --emptyAnswersLeft_;
        return FakeResponse::text(R"({"empty":"please ask again"})");
    }
    // The fixture is read even for the variants that ignore it, so a missing fixture aborts those
    // requests too.
    const QByteArray json = fixture(fixtureName(endpoint, request));
    switch (variants_.value(endpoint, Variant::Normal)) {
    case Variant::Normal: return FakeResponse::text(json);
    case Variant::WrongContentType: return FakeResponse::text(json, "application/json");
    case Variant::ServerError: return FakeResponse::text(json, "text/html", 500);
    case Variant::NotJson: return FakeResponse::text("<html><body>Database error</body></html>");
    case Variant::NotAnObject: return FakeResponse::text(R"([{"title":"a"}])");
    case Variant::ResponseNotAList: return FakeResponse::text(R"({"response":{"title":"a"}})");
    case Variant::EmptyResponse: return FakeResponse::text(R"({"response":[]})");
    case Variant::MissingKeys: return FakeResponse::text(withMissingKeys(json));
    }
    // Reached only for a Variant value outside the listed cases; it serves the fixture unchanged.
    return FakeResponse::text(json);
}

} // namespace testsupport
