/*
 * Tests GRImportViewController, the import form: its media-kind action sheet, the editable field
 * rows each kind shows, field text set before and after the view loads, the cover picker, and the
 * alerts and status bar style around an import. Dialogs are seen and answered through the
 * DialogHook singleton instead of real windows. Section 1 holds the kind row, section 2 the field
 * rows and section 3 the cover row. One test also checks ImageData's image scaling on its own.
 */
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "graphics/ImageData.h"
#include "library/GREditableImportTableViewCell.h"
#include "library/GRImportViewController.h"
#include "ui/DialogHook.h"
#include "ui/ImagePickerController.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class ImportForm : public LaunchFixture {
protected:
    void SetUp() override
    {
        launch();
        // Clears dialogs left by earlier tests, so last() sees only what this test raised.
        ui::DialogHook::instance().clear();
        form.setImportDict({{"path", "/music/a.mp3"}, {"mediaKind", "song"}, {"metadata", QVariantMap{}}});
        // Going through view() loads the form's view, so the table below has rows to ask for.
        form.view()->resize(320, 568);
    }

    ui::TableView &table() { return *form.tableView(); }

    // Scrolls the field row into view before asking for its cell; the cast gives null if that
    // row's cell is not an editable import cell.
    GREditableImportTableViewCell *fieldCell(int row)
    {
        table().scrollToRowAtIndexPath({2, row}, ui::TableViewScrollPosition::Middle, false);
        return dynamic_cast<GREditableImportTableViewCell *>(table().cellForRowAtIndexPath({2, row}));
    }

    void chooseKind(int buttonIndex)
    {
        // Selecting section 1, row 0 raises the kind sheet; the chosen button index then answers
        // it.
        form.didSelectRow(table(), {1, 0});
        ASSERT_TRUE(ui::DialogHook::instance().pressButton(buttonIndex));
    }

    GRImportViewController form;
};

TEST_F(ImportForm, theKindSheetOffersTheKindsInAFixedOrderAndSetsThePickedOne)
{
    form.didSelectRow(table(), {1, 0});
    const auto sheet = ui::DialogHook::instance().last();
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->kind, ui::DialogHook::Kind::ActionSheet);
    EXPECT_EQ(sheet->tag, GRImportViewController::kindSheetTag);
    EXPECT_EQ(sheet->buttonTitles,
              (QStringList{"Song", "Music Video", "Podcast", "Video Podcast", "TV Episode", "Movie", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex, 6);

    // Button 4 is "TV Episode", which gives five field rows.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(4));
    EXPECT_EQ(form.mediaKind(), "tv-episode");
    EXPECT_EQ(table().numberOfRowsInSection(2), 5);

    // Cancel leaves the kind already chosen.
    chooseKind(6); // Cancel
    EXPECT_EQ(form.mediaKind(), "tv-episode");
    chooseKind(5);
    EXPECT_EQ(form.mediaKind(), "feature-movie");
    EXPECT_EQ(table().numberOfRowsInSection(2), 2);
}

TEST_F(ImportForm, eachKindShowsItsFieldsAndSharedKindsShareWhatWasTyped)
{
    // numberRows lists the rows whose text field has a validator, meaning digits only.
    const struct {
        const char *kind;
        QStringList labels;
        QList<int> numberRows;
    } cases[] = {
        {"song", {"Title", "Artist", "Album", "Genre", "Year"}, {4}},
        {"music-video", {"Title", "Artist", "Album", "Genre", "Year"}, {4}},
        {"podcast", {"Title", "Name", "Episode", "Genre", "Year"}, {2, 4}},
        {"videoPodcast", {"Title", "Name", "Episode", "Genre", "Year"}, {2, 4}},
        {"tv-episode", {"Title", "Series", "Season", "Episode", "Year"}, {2, 3, 4}},
        {"feature-movie", {"Title", "Year"}, {1}},
    };
    for (const auto &c : cases) {
        QVariantMap request = form.importDict();
        request["mediaKind"] = c.kind;
        form.setImportDict(request);
        ASSERT_EQ(table().numberOfRowsInSection(2), c.labels.size()) << c.kind;
        for (int row = 0; row < c.labels.size(); ++row) {
            GREditableImportTableViewCell *cell = fieldCell(row);
            ASSERT_NE(cell, nullptr) << c.kind << " row " << row;
            EXPECT_EQ(cell->keyLabel()->text(), c.labels[row]) << c.kind;
            const bool digitsOnly = cell->textField()->validator() != nullptr;
            EXPECT_EQ(digitsOnly, c.numberRows.contains(row)) << c.kind << " row " << row;
        }
    }

    form.setImportDict({{"mediaKind", "song"}});
    EXPECT_EQ(form.fieldText("title"), "Song") << "a song's title starts filled in";
    QLineEdit *artist = fieldCell(1)->textField();
    artist->setText("Typed Artist");
    // setText does not emit textEdited, so the signal is raised by hand to make the form treat the
    // text as typed.
    emit artist->textEdited(artist->text());
    form.setImportDict({{"mediaKind", "music-video"}});
    EXPECT_EQ(fieldCell(1)->textField()->text(), "Typed Artist") << "a music video shares the song's fields";
    form.setImportDict({{"mediaKind", "podcast"}});
    // A podcast keeps its own field values, so the artist text typed for the song does not carry
    // over.
    EXPECT_TRUE(fieldCell(1)->textField()->text().isEmpty());
    EXPECT_EQ(fieldCell(2)->textField()->placeholderText(), "1");
}

TEST_F(ImportForm, aFieldFilledBeforeTheFormLoadsKeepsItsTextAndShowsIt)
{
    // Created without launch's view setup: text set before the view loads is kept and must appear
    // once the cells exist.
    GRImportViewController early;
    early.setImportDict({{"path", "/music/b.mp3"}, {"mediaKind", "song"}, {"metadata", QVariantMap{}}});
    early.setFieldText("artist", "Given Artist");
    early.setFieldText("year", "1999");
    ASSERT_FALSE(early.isViewLoaded());
    EXPECT_EQ(early.fieldText("artist"), "Given Artist");
    // Fields never set keep their starting text; a song's title starts as "Song".
    EXPECT_EQ(early.fieldText("title"), "Song") << "the other fields start as they do";

    early.view()->resize(320, 568);
    ui::TableView &shown = *early.tableView();
    const auto fieldAt = [&](int row) {
        shown.scrollToRowAtIndexPath({2, row}, ui::TableViewScrollPosition::Middle, false);
        return dynamic_cast<GREditableImportTableViewCell *>(shown.cellForRowAtIndexPath({2, row}));
    };
    ASSERT_NE(fieldAt(1), nullptr);
    EXPECT_EQ(fieldAt(1)->textField()->text(), "Given Artist");
    EXPECT_EQ(fieldAt(4)->textField()->text(), "1999");
    EXPECT_EQ(fieldAt(0)->textField()->text(), "Song");

    early.setFieldText("album", "Set While Shown");
    // Text set while the view is shown updates the visible cell as well.
    EXPECT_EQ(fieldAt(2)->textField()->text(), "Set While Shown");
}

TEST_F(ImportForm, theCoverIsThePickedPictureUneditedAsJpegShownAt72Points)
{
    QTemporaryDir pictures;
    const QString picture = pictures.filePath("wide.png");
    // A 120×60 picture, so any cropping to a square would show in the stored size.
    ASSERT_TRUE(testsupport::Mp3Fixture::artworkImage(60, 9).scaled(120, 60).save(picture));

    // Selecting the cover row opens an image picker inside the form's view.
    form.didSelectRow(table(), {3, 0});
    auto *picker = form.view()->findChild<ui::ImagePickerController *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->fileDialog(), nullptr);
    picker->fileDialog()->selectFile(picture);
    static_cast<QDialog *>(picker->fileDialog())->accept();
    const auto storedCover = [&] {
        return form.importDict().value("metadata").toMap().value("imageData").toByteArray();
    };
    // The cover may be stored after accept returns, so the test polls until the metadata holds
    // bytes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !storedCover().isEmpty(); }));
    EXPECT_TRUE(storedCover().startsWith("\xFF\xD8\xFF")) << "JPEG bytes";
    EXPECT_EQ(QImage::fromData(storedCover()).size(), QSize(120, 60)) << "not cropped";

    table().scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Middle, false);
    ui::TableViewCell *cell = table().cellForRowAtIndexPath({3, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "Cover Art");
    EXPECT_EQ(cell->detailTextLabel()->text(), "Tap to change.");
    // Dividing by the device pixel ratio gives the image's size in points.
    EXPECT_EQ(cell->imageView()->image().size() / cell->imageView()->image().devicePixelRatio(), QSize(72, 72));
}

TEST(ImageScale, drawsIntoTheAskedSizeAtTheScreenRatio)
{
    const QImage wide = testsupport::Mp3Fixture::solidImage(50, Qt::red).scaled(200, 100);
    const QImage scaled = graphics::ImageData::imageWithImage(wide, QSizeF(72, 36));
    const qreal ratio = qGuiApp->devicePixelRatio();
    // The result is sized in pixels as points times the screen ratio and carries that ratio.
    EXPECT_EQ(scaled.size(), (QSizeF(72, 36) * ratio).toSize());
    EXPECT_EQ(scaled.devicePixelRatio(), ratio);
    EXPECT_TRUE(scaled.hasAlphaChannel());
    EXPECT_EQ(QColor(scaled.pixel(scaled.width() / 2, scaled.height() / 2)), QColor(Qt::red));
    // A null source image still yields a canvas of the asked size, left fully transparent.
    EXPECT_TRUE(graphics::ImageData::imageWithImage(QImage(), QSizeF(10, 10)).pixelColor(5, 5).alpha() == 0)
        << "nothing drawn stays transparent";
}

TEST_F(ImportForm, aFailedImportSaysSoAndASuccessfulOneSaysNothing)
{
    // A successful import must raise no dialog.
    form.gremlinImportWasSuccessful({{"path", "/music/a.mp3"}});
    EXPECT_FALSE(ui::DialogHook::instance().last().has_value());

    form.gremlinImportDidFailWithError(nullptr, "The library is full.");
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Import Failed");
    EXPECT_EQ(alert->message, "The library is full.");
    EXPECT_EQ(alert->buttonTitles, QStringList{"Dismiss"});
}

TEST_F(ImportForm, theDefaultStatusBarShowsWhileTheFormIsOnScreen)
{
    // A non-default style is set first, so the test sees the form switch to Default while shown
    // and restore the earlier style once hidden.
    application->setStatusBarStyle(ui::Application::StatusBarStyle::LightContent);
    form.beginAppearanceTransition(true, false);
    form.endAppearanceTransition();
    EXPECT_EQ(application->statusBarStyle(), ui::Application::StatusBarStyle::Default);
    form.beginAppearanceTransition(false, false);
    form.endAppearanceTransition();
    EXPECT_EQ(application->statusBarStyle(), ui::Application::StatusBarStyle::LightContent);
}

} // namespace
